// The Save command and the file it replaces: the old file stays as it was until the new one is
// finished, the open movie is never the target, and a save that cannot be written or built says
// why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTimer>

#include "file_contents.h"
#include "render/save_command.h"
#include "save_fixture.h"
#include "saved_file.h"
#include "small_disk.h"
#include "source/open_movie.h"

namespace {

// Plain text, not a movie, so even a partly written AVI in its place would compare unequal.
const QByteArray kOldBytes = "the old movie, byte for byte";

class SaveReplaceTest : public SaveTest {
protected:
    // Presses Stop as soon as the render pumps the window's events, after OK in the dialog.
    void StopOnceRunning(frmCodecDialog& d) {
        // The zero timer is queued before OK is clicked, because the click starts the rest of the
        // save; it fires only when events are next pumped. With the window as its context, it is
        // dropped if the window goes first.
        QTimer::singleShot(0, window.get(), [this] { window->ToolButton("Stop")->trigger(); });
        ClickOk(d);
    }
};

TEST_F(SaveReplaceTest, OldFileStaysAsItWasWhenTheSaveDoesNotFinish) {
    struct Case {
        const char* name;
        bool stop;  // else the codec dialog is cancelled
    } cases[] = {{"CancelInTheCodecDialog", false}, {"StopWhileWriting", true}};
    Open(TestMovie::Avi);
    Select(0, 75);
    const QString target = Target("old.avi");
    ASSERT_TRUE(WriteFileBytes(target, kOldBytes));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.messages.clear();
        prompts.message_answers = {PromptAnswer::Yes};
        // The cancel case queues no script, since the fixture cancels a dialog that has none.
        if (c.stop)
            prompts.dialog_scripts.push_back([this](frmCodecDialog& d) { StopOnceRunning(d); });
        SaveAs(target);
        ASSERT_EQ(prompts.messages.size(), 1u);  // the replace question, nothing after it
        EXPECT_EQ(FileBytes(target), kOldBytes);
        // A half-written file left beside the target would show up here; the settings live in a
        // folder of their own.
        EXPECT_EQ(FolderEntries(temp.path()), QStringList{"old.avi"});
    }
}

TEST_F(SaveReplaceTest, OpenMovieIsNeverTheTargetByAnyName) {
    const QString source = Target("in.avi");
    // Works on a copy in the test's folder, so a failing check can damage only that copy, and the
    // hard link below stays on one file system.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(TestMoviePath(TestMovie::VideoOnly)), source));
    const QByteArray original = FileBytes(source);
    ASSERT_TRUE(QFile::link(source, Target("link.avi")));
    // A hard link has no path leading back to the source, so comparing resolved paths would miss
    // it; only the file's identity gives it away.
    ASSERT_EQ(
        ::link(source.toLocal8Bit().constData(), Target("hard.avi").toLocal8Bit().constData()), 0);
    ASSERT_TRUE(QFile::link(temp.path(), Target("dirlink")));
    prompts.open_answers.push_back(source);
    OpenMovie(*window);
    ASSERT_TRUE(window->bFileLoaded);
    Select(0, 10);
    for (const QString& target :
         {source, Target("link.avi"), Target("hard.avi"), Target("dirlink/in.avi")}) {
        SCOPED_TRACE(target.toStdString());
        prompts.messages.clear();
        // More answers than a refused save uses, with a script that would press OK: if the check
        // were missing, the save would run on and the counts below would catch it.
        prompts.message_answers = {PromptAnswer::Yes, PromptAnswer::Yes};
        prompts.dialog_scripts = {ClickOk};
        SaveAs(target);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text,
                  target + " is the movie that is open.\nPlease choose another name.");
        EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Critical);
        // This count is not reset between targets, so zero covers the earlier ones as well.
        EXPECT_EQ(prompts.dialogs_shown, 0);
    }
    EXPECT_EQ(FileBytes(source), original);
    EXPECT_EQ(window->lSaveCount, 0);
}

TEST_F(SaveReplaceTest, TargetsThatCannotBeWrittenSayWhy) {
    struct Case {
        QString target, cause;
    } cases[] = {
        {Target(QString(256, u'n')), "the file name is too long"},
        {Target("missing/cut.avi"), "there is no folder " + Target("missing")},
    };
    Open(TestMovie::VideoOnly);
    Select(0, 10);
    for (const Case& c : cases) {
        prompts.messages.clear();
        SaveAs(c.target);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text,
                  "The clip could not be saved as " + c.target + ":\n" + c.cause + ".");
        EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Critical);
        EXPECT_EQ(prompts.dialogs_shown, 0);
    }
    // The longest name the folder takes is written.
    const QString longest = Target(QString(251, u'n') + ".avi");
    prompts.dialog_scripts.push_back(ClickOk);
    SaveAs(longest);
    EXPECT_EQ(render_test::ReadSavedFile(longest.toStdString()).frames.size(), 10u);
}

// Without the timeline's classes in the registry store, the Save says so instead of doing
// nothing at all.
TEST_F(SaveReplaceTest, ATimelineThatCannotBeBuiltSaysWhy) {
    Open(TestMovie::VideoOnly);
    Select(0, 10);
    const QString target = Target("unregistered.avi");
    // A null value means the variable was not set, so the restore below can unset it again instead
    // of leaving it empty.
    const QByteArray old_store = qgetenv("QV_REGISTRY");
    // Switched only after the movie is open, so that just the save meets the empty store.
    qputenv("QV_REGISTRY", QFile::encodeName(Target("empty-registry.db")));
    SaveAs(target);
    // Restored before the assertions, because a failing ASSERT returns at once and would leave
    // later tests in this process with the wrong store.
    old_store.isNull() ? qunsetenv("QV_REGISTRY") : qputenv("QV_REGISTRY", old_store);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "The clip could not be saved as " + target +
                                            ":\nthe timeline could not be built (0x80040154).");
    EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Critical);
    EXPECT_EQ(prompts.dialogs_shown, 0);
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(SaveReplaceTest, FullDiskLeavesTheOldFileAndSaysSo) {
    const QString small = Target("small");
    SmallDisk disk(small.toStdString(), "256k");
    if (!disk.Mounted()) GTEST_SKIP() << "a small tmpfs cannot be mounted here";
    const QString target = small + "/old.avi";
    ASSERT_TRUE(WriteFileBytes(target, kOldBytes));
    Open(TestMovie::Avi);
    Select(0, 75);
    prompts.message_answers = {PromptAnswer::Yes};
    prompts.dialog_scripts.push_back(ClickOk);  // uncompressed: far more than 256 KiB
    SaveAs(target);
    // The first message is the question about replacing, the second the failure.
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].text,
              "The clip could not be saved as " + target + ":\nthe disk is full.");
    EXPECT_EQ(FileBytes(target), kOldBytes);
    EXPECT_EQ(FolderEntries(small), QStringList{"old.avi"});
}

}  // namespace
