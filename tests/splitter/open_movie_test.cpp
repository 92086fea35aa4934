// Opening movies through the real window: facts, first frame, whole selection, and refusals.
#include "source/open_movie.h"

#include <QFile>
#include <QFileInfo>

#include "source/snapshots.h"
#include "source/time_text.h"
#include "window_fixture.h"

namespace {

struct OpenCase {
    TestMovie movie;
    const char* streams;
    const char* video_stream;
    const char* fps;
    bool has_audio;
};

}  // namespace

TEST_F(SplitterWindowTest, OpensEachMovieAndSelectsAllOfIt) {
    const OpenCase cases[] = {
        {TestMovie::Avi, "2", "1", "25", true},
        {TestMovie::VideoOnly, "1", "1", "25", false},
        {TestMovie::AudioFirst, "2", "2", "25", true},
        {TestMovie::Mpeg, "2", "1", "25", true},
        {TestMovie::Ntsc, "1", "1", "29.97", false},
        {TestMovie::MpegStartOffset, "2", "2", "25", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TestMovieName(c.movie));
        SetUp();
        prompts.messages.clear();
        Open(c.movie);
        frmSplitter& f = *window;
        const MovieFacts& facts = TestMovieFacts(c.movie);
        ASSERT_TRUE(f.bFileLoaded);
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(f.lblStreamsValue->text(), c.streams);
        EXPECT_EQ(f.lblVideoStreamValue->text(), c.video_stream);
        EXPECT_EQ(f.lblFPSValue->text(), c.fps);
        EXPECT_EQ(f.bHasAudio, c.has_audio);
        EXPECT_EQ(f.lFrameCount, facts.frames);
        EXPECT_EQ(f.lblFrameCount->text(), QString::number(f.lFrameCount));

        ExpectSelection(0, f.lFrameCount);
        EXPECT_EQ(f.txtStart->text(), "0");
        EXPECT_EQ(f.txtEnd->text(), QString::number(f.lFrameCount));
        EXPECT_EQ(f.ctrlSlider->value(), 0);
        EXPECT_EQ(f.ctrlSlider->maximum(), f.lFrameCount);
        EXPECT_TRUE(f.bSnapshotPending);
        EXPECT_EQ(f.lblStopTimeValue->text(), FrameTimeText(f.lFrameCount, f.dFrameRate));

        EXPECT_EQ(ShownFrame(f.picPreview), 0);
        EXPECT_EQ(ShownFrame(f.imgPreviewStart), 0);
        EXPECT_EQ(ShownFrame(f.imgPreviewStop), facts.frames - 1);

        const QString source = QString::fromStdString(TestMoviePath(c.movie));
        EXPECT_EQ(f.sSourceFile, source);
        EXPECT_EQ(f.lblWriteFileName->text(), source.left(source.size() - 4) + "_0.avi");
        EXPECT_TRUE(f.PositionBar->isVisible());
        EXPECT_TRUE(f.mnuSaveAs->isEnabled());
    }
}

TEST_F(SplitterWindowTest, DescribesTheWholeClip) {
    Open(TestMovie::Avi);  // 75 frames at 25 fps: three seconds
    frmSplitter& f = *window;
    EXPECT_EQ(f.lblStopTimeValue->text(), "3");
    EXPECT_EQ(f.lblStopTimeValue->toolTip(), "Total time = 0 hours , 0 minutes , 3 seconds.");
    EXPECT_EQ(f.Label9->text(), "0 hours , 0 minutes , 3 seconds.");
    EXPECT_EQ(f.lblStartTimeValue->toolTip(), "Start time = 0 hours , 0 minutes , 0 seconds.");
    EXPECT_EQ(f.lblNet->text(), "Trimmed clip: 0 hours , 0 minutes , 3 seconds.");
    EXPECT_EQ(f.Command1->toolTip(), "Set the Start Frame to frame number 0.");
    EXPECT_TRUE(f.ToolButton("PreviewFromDisk")->toolTip().startsWith("Preview "));
}

TEST_F(SplitterWindowTest, RefusesAnEmptyFileWithItsMessage) {
    const QString empty = QString::fromStdString(TestMoviePath(TestMovie::Empty));
    OpenPath(empty);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "The file " + empty + " is empty.");
    EXPECT_EQ(prompts.messages[0].icon, PromptIcon::None);
    EXPECT_EQ(prompts.messages[0].title, "QvSplitter");
    EXPECT_FALSE(window->bFileLoaded);
    EXPECT_TRUE(window->lblReadFileName->text().isEmpty());

    OpenPath(temp.path() + "/missing.avi");
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_TRUE(prompts.messages[1].text.endsWith("missing.avi is empty."));
}

TEST_F(SplitterWindowTest, CancelledDialogChangesNothing) {
    OpenPath("");
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_FALSE(window->bFileLoaded);
    EXPECT_FALSE(window->bOpenFailed);
}

TEST_F(SplitterWindowTest, FileWithoutVideoKeepsThePreviousMovie) {
    Open(TestMovie::VideoOnly);
    frmSplitter& f = *window;
    const int frames = f.lFrameCount;
    const QString source = f.sSourceFile;
    for (TestMovie bad : {TestMovie::AudioOnly, TestMovie::Truncated, TestMovie::RandomBytes}) {
        SCOPED_TRACE(TestMovieName(bad));
        prompts.messages.clear();
        const QString path = QString::fromStdString(TestMoviePath(bad));
        OpenPath(path);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text,
                  "The Selected File does not contain an editable video stream.");
        EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Warning);
        EXPECT_TRUE(f.bOpenFailed);
        EXPECT_EQ(f.bHasAudio, bad == TestMovie::AudioOnly);
        EXPECT_EQ(f.lFrameCount, frames);
        EXPECT_EQ(f.sSourceFile, source);
        EXPECT_EQ(f.lblReadFileName->text(), path);
        ExpectSelection(0, frames);
        EXPECT_EQ(ShownFrame(f.imgPreviewStop), frames - 1);
    }
    // The kept detector still grabs the previous movie's frames.
    f.ctrlSlider->SetValue(10);
    GrabFrame(f, CurrentFrameTime(f));
    EXPECT_EQ(ShownFrame(f.picPreview), 10);
}

TEST_F(SplitterWindowTest, RefreshFollowsTheSliderOncePending) {
    frmSplitter& f = *window;
    RefreshSelectedFrame(f);  // nothing open: no snapshot file, nothing happens
    EXPECT_FALSE(QFileInfo::exists(SnapshotPath(f)));

    Open(TestMovie::Avi);
    f.ctrlSlider->setValue(40);  // as the user moves it: labels follow at once
    EXPECT_EQ(f.lblCurrentFrameValue->text(), "40");
    EXPECT_EQ(f.lblCurrentTimeValue->text(), "1.6");
    EXPECT_EQ(ShownFrame(f.picPreview), 0);
    EXPECT_TRUE(f.bSnapshotPending);

    f.bAutoButton = true;  // a step is running: the tick waits
    RefreshSelectedFrame(f);
    EXPECT_EQ(ShownFrame(f.picPreview), 0);
    f.bAutoButton = false;
    RefreshSelectedFrame(f);
    EXPECT_FALSE(f.bSnapshotPending);
    EXPECT_EQ(ShownFrame(f.picPreview), 40);
    EXPECT_EQ(f.ToolButton("Play")->toolTip(), "Play the most recently saved file.");
}

TEST_F(SplitterWindowTest, GrabSizeRoundsHalvesToEven) {
    Open(TestMovie::VideoOnly);
    frmSplitter& f = *window;
    for (auto [width_twips, width_px] : {std::pair{2992.5, 200}, {3007.5, 200}, {2990.0, 199}}) {
        f.picPreview->SetGeometryTwips(135, 0, width_twips, 2655);
        ASSERT_TRUE(GrabFrame(f, 0));
        auto bitmap = ReadBmp(SnapshotPath(f).toStdString());
        ASSERT_TRUE(bitmap.has_value());
        EXPECT_EQ(bitmap->width, width_px) << width_twips;
        EXPECT_EQ(bitmap->height, 177);
        EXPECT_EQ(bitmap->bits_per_pixel, 24);
    }
}
