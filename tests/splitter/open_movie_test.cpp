// Opening movies through the real window: facts, first frame, whole selection, and refusals.
#include "source/open_movie.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include "render-recipe/rounding.h"
#include "source/selection_editing.h"
#include "source/snapshots.h"
#include "source/time_text.h"
#include "window_fixture.h"

namespace {

// The expected values are label texts, so the rate is compared as shown, such as 29.97. Stream
// numbers count from 1: in the audio-first movie the video is stream 2. The frame count is taken
// from the movie's facts instead.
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
        {TestMovie::MpegUntimedEnd, "2", "2", "25", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TestMovieName(c.movie));
        // SetUp has already run once for the test and runs again for each movie. The messages are
        // cleared too, so the check for none below speaks of this movie alone.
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

        // The end of a whole selection is the frame count itself, one past the last frame. For 75
        // frames it is 0 to 75, yet the end panel shows frame 74, as checked below.
        ExpectSelection(0, f.lFrameCount);
        EXPECT_EQ(f.txtStart->text(), "0");
        EXPECT_EQ(f.txtEnd->text(), QString::number(f.lFrameCount));
        EXPECT_EQ(f.ctrlSlider->value(), 0);
        EXPECT_EQ(f.ctrlSlider->maximum(), f.lFrameCount);
        // The open leaves a refresh pending, though the first frame is already shown. The next
        // refresh takes it up and clears the flag.
        EXPECT_TRUE(f.bSnapshotPending);
        EXPECT_EQ(f.lblStopTimeValue->text(), FrameTimeText(f.lFrameCount, f.dFrameRate));

        EXPECT_EQ(ShownFrame(f.picPreview), 0);
        EXPECT_EQ(ShownFrame(f.imgPreviewStart), 0);
        EXPECT_EQ(ShownFrame(f.imgPreviewStop), facts.frames - 1);

        const QString source = QString::fromStdString(TestMoviePath(c.movie));
        EXPECT_EQ(f.sSourceFile, source);
        // The proposed name drops the last four characters, a dot and three letters, and ends in
        // .avi whatever the source was: clip.mpg gives clip_0.avi.
        EXPECT_EQ(f.lblWriteFileName->text(), source.left(source.size() - 4) + "_0.avi");
        EXPECT_TRUE(f.PositionBar->isVisible());
        EXPECT_TRUE(f.mnuSave->isEnabled());
    }
}

TEST_F(SplitterWindowTest, DescribesTheWholeClip) {
    Open(TestMovie::Avi);  // 75 frames at 25 fps: three seconds
    frmSplitter& f = *window;
    // 75 frames / 25 fps = 3 seconds. The time counts the frames up to the end, while the trimmed
    // clip text names the last frame included, 74.
    EXPECT_EQ(f.lblStopTimeValue->text(), "3");
    EXPECT_EQ(f.lblStopTimeValue->toolTip(), "Total time = 0 hours , 0 minutes , 3 seconds.");
    EXPECT_EQ(f.Label9->text(), "0 hours , 0 minutes , 3 seconds.");
    EXPECT_EQ(f.lblStartTimeValue->toolTip(), "Start time = 0 hours , 0 minutes , 0 seconds.");
    EXPECT_EQ(f.lblNet->text(),
              "Trimmed clip: 0 hours , 0 minutes , 3 seconds.  Frames 0 to 74 (75 frames).");
    EXPECT_EQ(f.Command1->toolTip(), "Set the Start Frame to frame number 0.");
    const QString name =
        QFileInfo(QString::fromStdString(TestMoviePath(TestMovie::Avi))).fileName();
    EXPECT_EQ(f.ToolButton("PreviewFromDisk")->toolTip(), "Preview " + name);
}

TEST_F(SplitterWindowTest, RefusesAnEmptyFileWithItsMessage) {
    const QString empty = QString::fromStdString(TestMoviePath(TestMovie::Empty));
    OpenPath(empty);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "The file " + empty + " is empty.");
    EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Warning);
    EXPECT_EQ(prompts.messages[0].title, "QvSplitter");
    EXPECT_FALSE(window->bFileLoaded);
    // An empty file is turned down before its name reaches the read label. A file that opens but
    // has no video does get its name shown there.
    EXPECT_TRUE(window->lblReadFileName->text().isEmpty());

    OpenPath(temp.path() + "/missing.avi");
    // The messages were not cleared after the empty file, so the missing one adds the second.
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_TRUE(prompts.messages[1].text.endsWith("missing.avi cannot be found."));
}

TEST_F(SplitterWindowTest, CancelledDialogChangesNothing) {
    // An empty answer stands for a cancelled dialog. That is neither an error nor a failed open,
    // so there is no message and bOpenFailed stays off.
    OpenPath("");
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_FALSE(window->bFileLoaded);
    EXPECT_FALSE(window->bOpenFailed);
}

TEST_F(SplitterWindowTest, CancelledDialogKeepsTheOpenMovie) {
    Open(TestMovie::Avi);
    frmSplitter& f = *window;
    // A selection inside the movie is made first, because the default 0 to 75 could not show
    // whether the cancel had reset it.
    Select(10, 60);
    const QString source = f.sSourceFile;
    const QString target = f.lblWriteFileName->text();
    OpenPath("");
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(f.bFileLoaded);
    EXPECT_FALSE(f.bOpenFailed);
    EXPECT_EQ(f.sSourceFile, source);
    EXPECT_EQ(f.lblReadFileName->text(), source);
    EXPECT_EQ(f.lblWriteFileName->text(), target);
    EXPECT_EQ(f.lFrameCount, 75);
    ExpectSelection(10, 60);
    EXPECT_EQ(ShownFrame(f.imgPreviewStart), 10);
    EXPECT_EQ(ShownFrame(f.imgPreviewStop), 60);
    f.ctrlSlider->SetValue(30);
    // A fresh grab at frame 30 shows that the movie is still open for reading, not just that its
    // labels were kept.
    GrabFrame(f, CurrentFrameTime(f));
    EXPECT_EQ(ShownFrame(f.picPreview), 30);
}

// The open pumps events while it sets the window up; a second Open arriving then (here from a
// queued call, as a click or a shortcut would) must not mix its movie into the first.
TEST_F(SplitterWindowTest, SecondOpenDuringTheFirstIsRefused) {
    frmSplitter& f = *window;
    const QString first = QString::fromStdString(TestMoviePath(TestMovie::Avi));
    const QString second = QString::fromStdString(TestMoviePath(TestMovie::VideoOnly));
    bool second_started = false;
    // A zero timer fires at the first chance the event loop gets, which here comes while OpenMovie
    // below is pumping events.
    QTimer::singleShot(0, &f, [&] {
        second_started = true;
        f.mnuNew->trigger();
    });
    // Both answers are queued, so a second Open that got as far as the dialog would have a movie
    // to load. One answer left over proves that it was refused earlier.
    prompts.open_answers = {first, second};
    OpenMovie(f);
    // Without this the test could pass with the second Open never having been tried.
    ASSERT_TRUE(second_started);

    EXPECT_EQ(prompts.open_answers.size(), 1u);  // the second Open showed no dialog
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(f.sSourceFile, first);
    EXPECT_EQ(f.lblReadFileName->text(), first);
    EXPECT_EQ(f.lblStreamsValue->text(), "2");
    EXPECT_TRUE(f.bHasAudio);
    EXPECT_EQ(f.lFrameCount, 75);
    EXPECT_EQ(f.lblFrameCount->text(), "75");
    EXPECT_EQ(f.ctrlSlider->maximum(), 75);
    ExpectSelection(0, 75);
    EXPECT_EQ(ShownFrame(f.imgPreviewStop), 74);
    f.ctrlSlider->SetValue(60);  // past the second movie's end: only the first has frame 60
    GrabFrame(f, CurrentFrameTime(f));
    EXPECT_EQ(ShownFrame(f.picPreview), 60);

    // Once the first has finished, Open works again.
    OpenPath(second);
    // The refusal lasts only while an open is running, so the same second movie now replaces the
    // first, with its 50 frames.
    EXPECT_EQ(f.sSourceFile, second);
    EXPECT_EQ(f.lFrameCount, 50);
}

// A still picture is a video stream whose frame rate reads 0: every frame number is 0.
TEST_F(SplitterWindowTest, MovieWithoutFrameRateReplacesThePreviousOne) {
    // The number is drawn into the picture and read back by ShownFrame. As no test movie has such
    // a frame, a panel still showing the previous movie cannot pass for the still.
    constexpr int kStillIndex = 3000;  // not a frame of any test movie
    QImage picture(160, 120, QImage::Format_RGB888);
    DrawFramePicture(kStillIndex, picture.bits(), picture.width(), picture.height(),
                     int(picture.bytesPerLine()));
    frmSplitter& f = *window;
    const QString path = temp.path() + "/still.png";
    ASSERT_TRUE(picture.save(path));
    Open(TestMovie::Avi);
    Select(10, 60);
    f.ctrlSlider->setValue(40);
    // Frame 40 / 25 fps = 1.6 seconds. The slider, selection and time are all moved off zero
    // first, so that the zeros expected after the still cannot be leftovers.
    ASSERT_EQ(f.lblCurrentTimeValue->text(), "1.6");

    OpenPath(path);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(f.sSourceFile, path);
    // With a rate of 0 no time can be worked out by dividing by it, so each time label must read
    // 0, not infinity or a leftover. The selection shrinks to 0 to 0, but the panels still show
    // the picture.
    EXPECT_EQ(f.dFrameRate, 0.0);
    EXPECT_EQ(f.lFrameCount, 0);
    EXPECT_EQ(f.lblFPSValue->text(), "0");
    ExpectSelection(0, 0);
    EXPECT_EQ(f.lblCurrentFrameValue->text(), "0");
    for (StateLabel* time : {f.lblCurrentTimeValue, f.lblStartTimeValue, f.lblStopTimeValue})
        EXPECT_EQ(time->text(), "0");
    for (const QLabel* panel : {f.picPreview, f.imgPreviewStart, f.imgPreviewStop})
        EXPECT_EQ(ShownFrame(panel), kStillIndex);
}

// A press anywhere on the slider, handle or groove, holds the one-second refresh until the
// button comes up again.
TEST_F(SplitterWindowTest, PressOnTheSliderHoldsTheRefresh) {
    Open(TestMovie::Avi);
    frmSplitter& f = *window;
    SelectionSlider* slider = f.ctrlSlider;
    // QSlider's own way to fill this option is protected, so the test sets the fields itself. The
    // style then tells where it draws the handle and the groove, whatever the platform's look.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    option.subControls = QStyle::SC_All;
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                         QStyle::SC_SliderHandle, slider);
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                         QStyle::SC_SliderGroove, slider);
    // At value 0 the handle is at the left end, so the second point, near the groove's right end,
    // is clear of it and tests a press on the bare groove.
    ASSERT_EQ(slider->value(), 0);
    const struct {
        const char* where;
        QPoint point;
    } presses[] = {{"handle", handle.center()},
                   {"groove", QPoint(groove.right() - 2, groove.center().y())}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.where);
        // The timer is started by hand so that its stopping can only come from the press. It is
        // stopped again after each round, which lets the next one begin from the same state.
        f.tmrTimer->start();
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, press.point);
        EXPECT_FALSE(f.tmrTimer->isActive());
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, press.point);
        EXPECT_TRUE(f.tmrTimer->isActive());
        f.tmrTimer->stop();
    }
}

TEST_F(SplitterWindowTest, FileWithoutVideoKeepsThePreviousMovie) {
    Open(TestMovie::VideoOnly);
    frmSplitter& f = *window;
    const int frames = f.lFrameCount;
    const QString source = f.sSourceFile;
    // The three files fail in different ways: sound without video, a cut-off movie and bytes that
    // are no movie. All must give the same message and leave the open movie in place.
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
        // The audio flag and the read label follow the refused file, while the source name, frame
        // count, selection and pictures stay those of the movie kept.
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
    // A refresh grabs a picture only when a movie is open, a snapshot is pending and no step is
    // running. The test removes these hindrances one after another.
    RefreshSelectedFrame(f);  // nothing open: no snapshot file, nothing happens
    EXPECT_FALSE(QFileInfo::exists(SnapshotPath(f)));

    Open(TestMovie::Avi);
    f.ctrlSlider->setValue(40);  // as the user moves it: labels follow at once
    EXPECT_EQ(f.lblCurrentFrameValue->text(), "40");
    EXPECT_EQ(f.lblCurrentTimeValue->text(), "1.6");
    // Moving the slider changes the labels only. The picture waits for the refresh, so a quick
    // drag need not grab every frame it passes.
    EXPECT_EQ(ShownFrame(f.picPreview), 0);
    EXPECT_TRUE(f.bSnapshotPending);

    f.bAutoButton = true;  // a step is running: the tick waits
    RefreshSelectedFrame(f);
    EXPECT_EQ(ShownFrame(f.picPreview), 0);
    f.bAutoButton = false;
    RefreshSelectedFrame(f);
    // The flag is cleared once the picture has been taken, so later ticks have nothing to do until
    // it is set again.
    EXPECT_FALSE(f.bSnapshotPending);
    EXPECT_EQ(ShownFrame(f.picPreview), 40);
    EXPECT_EQ(f.ToolButton("Play")->toolTip(), "Play the most recently saved file.");
}

// The grab fills the panel's inside in the movie's own shape (4:3 here), at the panel's size
// as placed (twips rounded, halves to even).
TEST_F(SplitterWindowTest, GrabTakesThePanelsWidthInTheMoviesShape) {
    Open(TestMovie::VideoOnly);
    frmSplitter& f = *window;
    // The first two widths lie halfway between pixels: 2992.5 / 15 = 199.5 and 3007.5 / 15 = 200.5
    // both go to the even 200, where plain rounding up would make the second 201. 2990 / 15 =
    // 199.33 gives 199.
    for (auto [width_twips, width_px] : {std::pair{2992.5, 200}, {3007.5, 200}, {2990.0, 199}}) {
        f.picPreview->SetGeometryTwips(135, 0, width_twips, 3315);
        ASSERT_EQ(f.picPreview->width(), width_px) << width_twips;
        ASSERT_TRUE(GrabFrame(f, 0));
        auto bitmap = ReadBmp(SnapshotPath(f).toStdString());
        ASSERT_TRUE(bitmap.has_value());
        // The picture fills the space within the panel's frame, so the contents rectangle counts
        // and not the full width. The height is three quarters of it, also with halves to even:
        // 198 would give 148.5 and so 148.
        const int inside = f.picPreview->contentsRect().width();
        EXPECT_EQ(bitmap->width, inside) << width_twips;
        EXPECT_EQ(bitmap->height, RoundHalfEven(inside * 3 / 4.0)) << width_twips;
        EXPECT_EQ(bitmap->bits_per_pixel, 24);
    }
}

// A movie dropped from a file manager opens as if chosen in the Open dialog; a drop without a
// local file is not taken.
TEST_F(SplitterWindowTest, OpensAMovieDroppedOnTheWindow) {
    frmSplitter& f = *window;
    const QString path = QString::fromStdString(TestMoviePath(TestMovie::VideoOnly));
    const QPoint inside(f.width() / 2, f.height() / 2);
    // Stands in for a file manager: the drop is sent only if the window accepted the drag, as Qt
    // itself does. Events are processed afterwards so that work queued by the drop is finished
    // before the checks.
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f, &enter);
        QDropEvent dropped(QPointF(inside), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        if (enter.isAccepted()) QApplication::sendEvent(&f, &dropped);
        QCoreApplication::processEvents();
        return enter.isAccepted() && dropped.isAccepted();
    };

    EXPECT_FALSE(drop({QUrl("https://example.com/movie.avi")}));
    EXPECT_FALSE(f.bFileLoaded);
    // The web address comes first in the list and is passed over for the local file behind it.
    // Alone, as above, it makes the window refuse the drag.
    ASSERT_TRUE(drop({QUrl("https://example.com/a.avi"), QUrl::fromLocalFile(path)}));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(f.bFileLoaded);
    EXPECT_EQ(f.sSourceFile, path);
    EXPECT_EQ(f.lFrameCount, 50);
    ExpectSelection(0, 50);

    // While a save runs, the commands are off and a drop is not taken either.
    f.mnuNew->setEnabled(false);
    EXPECT_FALSE(
        drop({QUrl::fromLocalFile(QString::fromStdString(TestMoviePath(TestMovie::Avi)))}));
    EXPECT_EQ(f.sSourceFile, path);
}

// The name given on the command line opens without any dialog.
TEST_F(SplitterWindowTest, OpensAMovieByItsName) {
    const QString path = QString::fromStdString(TestMoviePath(TestMovie::Avi));
    // The path goes straight to the opening step that follows the dialog, so no answer is queued,
    // and the result must match an open by menu: the whole movie selected, 0 to 75.
    OpenMovieFile(*window, path);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(window->sSourceFile, path);
    EXPECT_EQ(window->lblReadFileName->text(), path);
    ExpectSelection(0, 75);
}
