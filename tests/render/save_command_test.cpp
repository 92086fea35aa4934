// The Save command through the real window: the saved files hold exactly the marked frames,
// the replace question, the busy state, and cancelling.
#include "render/save_command.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "render/render_trimmed_clip.h"
#include "save_fixture.h"
#include "saved_file.h"
#include "source/open_movie.h"

namespace {

using render_test::FrameRun;
using render_test::ReadSavedFile;

// Checks that a save has given the window back, however it ended; the finished, cancelled and
// stopped saves all run it. Qt keeps override cursors on a stack, so a null cursor means each busy
// cursor that was set has also been restored. isHidden() reads the bar's own flag and does not
// depend on its parents being shown.
void ExpectIdleAfterSave(frmSplitter& f) {
    EXPECT_FALSE(f.ToolButton("Stop")->isVisible());
    EXPECT_TRUE(f.ProgressBar1->isHidden());
    for (const char* key : {"SaveAs", "FileOpen", "Play", "Exit"})
        EXPECT_TRUE(f.ToolButton(key)->isEnabled()) << key;
    for (QAction* entry : {f.mnuSave, f.mnuPlay, f.mnuNew}) EXPECT_TRUE(entry->isEnabled());
    for (QWidget* control : {static_cast<QWidget*>(f.ctrlSlider), static_cast<QWidget*>(f.txtStart),
                             static_cast<QWidget*>(f.cmdSetStop)})
        EXPECT_TRUE(control->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SaveTest, UncompressedAndCompressedFilesHoldExactlyTheMarkedFrames) {
    Open(TestMovie::Avi);
    Select(10, 40);
    const QString plain = Target("plain.avi"), packed = Target("packed.avi");

    // Scripts are used up in order, one per codec dialog, so each is queued just before the SaveAs
    // that opens its dialog.
    prompts.dialog_scripts.push_back(ClickOk);  // nothing selected: no compression
    SaveAs(plain);
    prompts.dialog_scripts.push_back(ChooseCodecs("avenc_msmpeg4", "lamemp3enc"));
    SaveAs(packed);

    // The text after << is evaluated only when the check fails, and then messages[0] exists.
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].text.toStdString();
    EXPECT_EQ(window->lSaveCount, 2);
    // The playback name follows the latest save, so the second file replaces the first one here.
    EXPECT_EQ(window->lblPlaybackFileName->text(), packed);
    ExpectIdleAfterSave(*window);
    const MovieFacts& facts = TestMovieFacts(TestMovie::Avi);
    for (const QString& path : {plain, packed}) {
        SCOPED_TRACE(path.toStdString());
        auto file = ReadSavedFile(path.toStdString());
        EXPECT_EQ(file.width, facts.width);
        EXPECT_EQ(file.height, facts.height);
        EXPECT_EQ(file.frame_rate, "25/1");
        // The end mark is exclusive: marks 10 and 40 give 40 - 10 = 30 frames, numbered 10 to 39.
        EXPECT_EQ(file.frames, FrameRun(10, 30));
        // 30 frames at 25 a second last 1.2 s. Sound comes in packets that need not end on a frame
        // boundary, so one frame (0.04 s) of difference is allowed.
        EXPECT_NEAR(file.audio_length_s, 30 / 25.0, 1 / 25.0);
        EXPECT_NEAR(file.audio_start_s, file.video_start_s, 1 / 25.0);
    }
    EXPECT_EQ(ReadSavedFile(plain.toStdString()).video_codec, "rawvideo");
    EXPECT_EQ(ReadSavedFile(plain.toStdString()).audio_codec, "pcm_s16le");
    // ffprobe names the stored format and not the encoder element: avenc_msmpeg4 reads back as
    // msmpeg4v3, and lamemp3enc as mp3.
    EXPECT_EQ(ReadSavedFile(packed.toStdString()).video_codec, "msmpeg4v3");
    EXPECT_EQ(ReadSavedFile(packed.toStdString()).audio_codec, "mp3");
}

// start and end are the marks set in the window, while first_frame and frames say which source
// pictures must come out. The two pairs differ only when rate overrides the opened rate.
struct RangeCase {
    const char* name;
    TestMovie movie;
    int start, end;
    double rate;  // the window's frame rate, as opened when negative
    int first_frame, frames;
    // Whether the saved file must have a sound stream.
    bool audio;
};

class SaveRangeTest : public SaveTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SaveRangeTest, SavedFileHoldsTheRange) {
    const RangeCase& c = GetParam();
    Open(c.movie);
    Select(c.start, c.end);
    // Set after Select, so the marks are placed under the opened rate and the changed rate is
    // there only for the save.
    if (c.rate >= 0) window->dFrameRate = c.rate;
    prompts.dialog_scripts.push_back(ClickOk);
    SaveAs(Target("range.avi"));
    EXPECT_TRUE(prompts.messages.empty());
    auto file = ReadSavedFile(Target("range.avi").toStdString());
    std::vector<int> shown;  // a dropped frame shows the one before, as in the panels
    for (int k = c.first_frame; k < c.first_frame + c.frames; ++k)
        shown.push_back(TestMovieFacts(c.movie).PictureOf(k));
    EXPECT_EQ(file.frames, shown);
    // ReadSavedFile leaves the codec name empty when the file has no sound stream.
    EXPECT_EQ(file.audio_codec.empty(), !c.audio);
    ExpectIdleAfterSave(*window);
}

// In RateZero the marks 15 and 30 at 15 frames a second mean 1 s to 2 s. The source runs at 25 a
// second, so its frames 25 to 49 are expected: first_frame 25, frames 25. AtTheEnd stops at 75,
// the full length of a 3 s movie at 25 a second.
INSTANTIATE_TEST_SUITE_P(
    Ranges, SaveRangeTest,
    ::testing::Values(
        RangeCase{"VideoOnly", TestMovie::VideoOnly, 5, 20, -1, 5, 15, false},
        RangeCase{"AtTheEnd", TestMovie::Avi, 45, 75, -1, 45, 30, true},
        // Program streams: timestamps start 0.5 s in, frames share packets, and
        // the last two frames of one carry no timestamp of their own.
        RangeCase{"ProgramStream", TestMovie::MpegStartOffset, 20, 80, -1, 20, 60, true},
        RangeCase{"ProgramStreamEnd", TestMovie::MpegStartOffset, 140, 150, -1, 140, 10, true},
        RangeCase{"UntimedEnd", TestMovie::MpegUntimedEnd, 140, 150, -1, 140, 10, true},
        RangeCase{"DroppedFrames", TestMovie::DroppedFrames, 0, 40, -1, 0, 40, false},
        // A rate of 0 is taken as 15: frames 15..29 are 1 s to 2 s of the source.
        RangeCase{"RateZero", TestMovie::VideoOnly, 15, 30, 0, 25, 25, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTest, ZeroLengthSelectionIsReportedAsInvalidTimes) {
    Open(TestMovie::Avi);
    Select(30, 30);
    // RenderTrimmedClip is called without the menu command before it, so the test supplies the
    // target name and clears the cancel flag itself.
    window->lblWriteFileName->setText(Target("zero.avi"));
    window->bCancel = false;
    RenderTrimmedClip(*window);  // the timeline's own times: 0 to 0, media 1.2 s to 2.2 s
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kInvalidTimesMessage);
    EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Warning);
    // The times are refused before the codec dialog opens.
    EXPECT_EQ(prompts.dialogs_shown, 0);
    EXPECT_TRUE(window->mnuSave->isEnabled());
    EXPECT_TRUE(window->ProgressBar1->isHidden());
}

TEST_F(SaveTest, ExistingTargetIsReplacedOnYesAndKeptOnNo) {
    Open(TestMovie::VideoOnly);
    Select(0, 10);
    const QString target = Target("old.avi");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    // Closing flushes the three bytes to disk, so the size check after the No answer has a real
    // file to measure.
    old.close();

    prompts.message_answers = {PromptAnswer::No};
    SaveAs(target);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              "A file named " + target + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(prompts.messages[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Question);
    EXPECT_EQ(QFileInfo(target).size(), 3);
    EXPECT_EQ(window->lSaveCount, 0);
    // The chosen name reaches the playback label even though the answer was No and nothing was
    // saved.
    EXPECT_EQ(window->lblPlaybackFileName->text(), target);

    prompts.message_answers = {PromptAnswer::Yes};
    prompts.dialog_scripts.push_back(ClickOk);
    SaveAs(target);
    // The list was not cleared, so 2 means the same question once more and no message after the
    // save.
    EXPECT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(window->lSaveCount, 1);
    EXPECT_EQ(ReadSavedFile(target.toStdString()).frames, FrameRun(0, 10));
}

TEST_F(SaveTest, FolderAtTheTargetIsRefusedBeforeAnyQuestion) {
    Open(TestMovie::VideoOnly);
    Select(0, 10);
    const QString target = Target("busy.avi");
    // Creates busy.avi itself as a folder with something in it, which must survive the refusal.
    ASSERT_TRUE(QDir().mkpath(target + "/inside"));
    SaveAs(target);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, target + " is a folder.\nPlease choose another name.");
    EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Critical);
    EXPECT_EQ(window->lSaveCount, 0);
    EXPECT_EQ(prompts.dialogs_shown, 0);
    EXPECT_TRUE(QFileInfo::exists(target + "/inside"));
}

TEST_F(SaveTest, ProposedNamesAndCancelInTheSaveDialog) {
    Open(TestMovie::VideoOnly);
    Select(0, 5);
    const QString source = QString::fromStdString(TestMoviePath(TestMovie::VideoOnly));
    // Drops the four characters of the extension, dot included.
    const QString stem = source.left(source.size() - 4);

    SaveAs(QString());  // cancelled
    EXPECT_EQ(window->lSaveCount, 0);
    EXPECT_EQ(window->lblWriteFileName->text(), stem + "_0.avi");
    // There is nothing to play until a save has finished; the checks at the end of the test see
    // Play enabled.
    EXPECT_FALSE(window->mnuPlay->isEnabled());
    EXPECT_TRUE(window->mnuSave->isEnabled());

    prompts.dialog_scripts.push_back(ClickOk);
    SaveAs(Target("first"));  // no extension: written under exactly that name
    // Cancelled again, only to record the name proposed after one finished save.
    SaveAs(QString());
    ASSERT_EQ(prompts.proposed_paths.size(), 3u);
    EXPECT_EQ(prompts.proposed_paths[0], stem + "_0.avi");
    // The cancelled save did not count, so the same number is proposed again; only the finished
    // one moves it on to _1.
    EXPECT_EQ(prompts.proposed_paths[1], stem + "_0.avi");
    EXPECT_EQ(prompts.proposed_paths[2], stem + "_1.avi");
    EXPECT_EQ(ReadSavedFile(Target("first").toStdString()).frames, FrameRun(0, 5));
    EXPECT_TRUE(window->mnuPlay->isEnabled());
    EXPECT_TRUE(window->ToolButton("Play")->isEnabled());
}

// The save count starts at 0 with every run, but the files of earlier runs stay: the proposal
// passes over every name that is taken, even by a link that points nowhere.
TEST_F(SaveTest, ProposedNameIsOneThatDoesNotExistYet) {
    // The movie is copied into the test's own folder because proposals are made next to the
    // source, where the test needs to occupy names.
    const QString source = Target("clip.avi");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(TestMoviePath(TestMovie::VideoOnly)), source));
    for (const char* taken : {"clip_0.avi", "clip_1.avi"}) {
        QFile file(Target(taken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // QFile::exists() follows links and reports false for this one, so a plain existence check
    // would propose clip_2.avi.
    ASSERT_TRUE(QFile::link(Target("nowhere"), Target("clip_2.avi")));
    OpenMovieFile(*window, source);
    ASSERT_TRUE(window->bFileLoaded);
    EXPECT_EQ(window->lblWriteFileName->text(), Target("clip_3.avi"));
    SaveAs(QString());
    ASSERT_EQ(prompts.proposed_paths.size(), 1u);
    EXPECT_EQ(prompts.proposed_paths[0], Target("clip_3.avi"));
    // Still 0, so the 3 in the name comes from passing over taken names and not from counting
    // saves.
    EXPECT_EQ(window->lSaveCount, 0);
}

TEST_F(SaveTest, CancelledCodecDialogLeavesTheGraphUnrun) {
    Open(TestMovie::Avi);
    Select(10, 40);
    SaveAs(Target("never.avi"));  // no script: the dialog is cancelled
    EXPECT_EQ(prompts.dialogs_shown, 1);
    EXPECT_TRUE(prompts.messages.empty());
    // Hidden and System entries are listed too, so a leftover working file or a broken link would
    // also show up.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList());
    ExpectIdleAfterSave(*window);
}

TEST_F(SaveTest, StopEndsTheRunAndBringsTheWindowBack) {
    Open(TestMovie::Avi);
    Select(0, 75);
    // Filled in by the timer while SaveAs is still running, because the window has changed back by
    // the time it returns.
    bool stop_was_visible = false, bar_was_visible = false;
    int bar_max = 0;
    prompts.dialog_scripts.push_back([&](frmCodecDialog& d) {
        // Press Stop as soon as the render pumps the window's events.
        QTimer::singleShot(0, window.get(), [&] {
            stop_was_visible = window->ToolButton("Stop")->isVisible();
            bar_was_visible = window->ProgressBar1->isVisible();
            bar_max = window->ProgressBar1->maximum();
            window->ToolButton("Stop")->trigger();
        });
        ClickOk(d);
    });
    SaveAs(Target("stopped.avi"));
    EXPECT_TRUE(stop_was_visible);
    EXPECT_TRUE(bar_was_visible);
    EXPECT_GE(bar_max, 3000);  // the graph's length, 3 s, in milliseconds
    // The flag stays set after the run, and stopping is not reported as an error.
    EXPECT_TRUE(window->bCancel);
    EXPECT_TRUE(prompts.messages.empty());
    // An unfinished file never takes the target's name, and nothing of it is left.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList());
    ExpectIdleAfterSave(*window);
}

}  // namespace
