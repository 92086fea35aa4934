// The header writer's "Open", "Change" and "Exit" on real movies, with the user scripted.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QThread>
#include <cstdio>

#include "header_commands.h"
#include "window_fixture.h"

namespace hedrix {
namespace {

using hedrix_test::FfprobeFrameCount;
using hedrix_test::PatchFile;
using hedrix_test::ReadAll;
using hedrix_test::WithCodes;

using HedrixCommandsTest = HedrixWindowTest;

// File change times tick in steps of a few milliseconds; a change made at once after the copy
// could carry the copy's own time.
void LetTheClockTick() { QThread::msleep(20); }

// Each test drives a real window through the fixture: Open queues a scripted answer and clicks the
// button, ChangeTo checks an option and clicks "Change", and the results are read from the labels,
// the recorded prompts and the bytes on disk. Window, prompts and folder are new for each test but
// shared by the rows of a table, so a row starts from what the previous one left on screen. Files
// are altered behind the window's back between opening and changing to provoke refusals, and the
// bytes taken just before the click are what the file must still hold afterwards.
TEST_F(HedrixCommandsTest, ChangesToEachCodeAndShowsTheFileAfresh) {
    const QString movie = folder_.CopyMovie("movie.avi");
    ASSERT_FALSE(movie.isEmpty()) << "gst-launch-1.0 could not make the test movie";
    const QByteArray original = ReadAll(movie);
    Open(movie);

    const struct {
        int option;
        const char* code;
        const char* handler_shown;
        const char* compression_shown;
        const char* description;
    } steps[] = {
        {1, "DIV3", "div3", "DIV3", "DivX ;-) V 3 Low"},
        {2, "AP41", "ap41", "AP41", "Angel Potion V1"},
        {0, "MP43", "mp43", "MP43", "Microsoft MPEG-4 V3"},
    };
    // The steps build on each other: one file, opened once, and each change starts from the code
    // the last one wrote. The order 1, 2, 0 matters, since the option for the file's present code
    // is disabled; the movie starts as MP43, so option 0 can only come after another code was
    // written.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.code);
        ChangeTo(step.option);
        EXPECT_TRUE(prompts_.messages.empty());
        // Comparing with the first bytes works in every round because WithCodes overwrites both
        // code slots, so whatever an earlier step put there drops out and any other changed byte
        // shows.
        EXPECT_EQ(ReadAll(movie), WithCodes(original, step.code));
        EXPECT_EQ(FfprobeFrameCount(movie), 25);
        EXPECT_EQ(form_.lblFourC[0]->text(), QString::fromLatin1(step.handler_shown));
        EXPECT_EQ(form_.lblFourC[1]->text(), QString::fromLatin1(step.compression_shown));
        EXPECT_EQ(form_.lblExp->text(), QString::fromLatin1(step.description));
        std::vector<bool> enabled{true, true, true};
        enabled[step.option] = false;  // the code the file now has
        EXPECT_EQ(OptionsEnabled(), enabled);
        EXPECT_TRUE(form_.Command4->isEnabled());
    }
}

// Bytes 188 to 191 stay "MP43" in every row, so a decision that looked at the compression code
// would call all five files Microsoft MPEG-4 V3 and fail.
TEST_F(HedrixCommandsTest, OnlyTheHandlerCodeDecides) {
    const struct {
        const char* handler;  // put at 112; 188 keeps "MP43"
        const char* description;
        int disabled_option;  // -1: not recognised
    } cases[] = {
        {"DIV3", "DivX ;-) V 3 Low", 1},         {"ap42", "Angel Potion V2", 2},
        {"AP4z", "Angel Potion Vz", 2},          {"xvid", "xvid is not in the list", -1},
        {"mp42", "mp42 is not in the list", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        // Each row needs its own file name, because QFile::copy does not overwrite a file that
        // exists and CopyMovie would then return an empty path.
        const QString movie = folder_.CopyMovie(QStringLiteral("%1.avi").arg(c.handler));
        ASSERT_TRUE(PatchFile(movie, 112, c.handler));
        // The same window opens all the files, so "xvid" after "AP4z" also checks that "Change"
        // and the options are switched off again after a recognised file.
        Open(movie);
        // With -1 this is false, which makes the expected state of all three options below
        // disabled.
        const bool known = c.disabled_option >= 0;
        // Known or not, the codes the file holds are shown.
        EXPECT_EQ(form_.lblFourC[0]->text(), QString::fromLatin1(c.handler));
        EXPECT_EQ(form_.lblFourC[1]->text(), QStringLiteral("MP43"));
        EXPECT_EQ(form_.lblExp->text(), QString::fromLatin1(c.description));
        EXPECT_EQ(form_.Command4->isEnabled(), known);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(form_.Option2[i]->isEnabled(), known && i != c.disabled_option);
    }
}

// The file starts with mixed codes, "DIV3" at 112 and "MP43" at 188, so option 0 is open to choice
// although the compression code already matches it.
TEST_F(HedrixCommandsTest, UpperCaseDiv3ChangesToMp43) {
    const QString movie = folder_.CopyMovie("div3.avi");
    ASSERT_TRUE(PatchFile(movie, 112, "DIV3"));
    const QByteArray before = ReadAll(movie);
    Open(movie);
    ChangeTo(0);
    EXPECT_EQ(ReadAll(movie), WithCodes(before, "MP43"));
    // The expected case is spelled out here so that the check does not rest on WithCodes alone.
    EXPECT_EQ(ReadAll(movie).mid(112, 4), "mp43");
    EXPECT_EQ(ReadAll(movie).mid(188, 4), "MP43");
}

TEST_F(HedrixCommandsTest, CancelledOrUnreadableOpenKeepsWhatWasShown) {
    const QString movie = folder_.CopyMovie("movie.avi");
    Open(movie);
    // With the queue empty, the scripted dialog returns an empty name, which stands for the user
    // pressing Cancel.
    form_.Command2->click();  // cancelled: no answer scripted
    EXPECT_EQ(form_.lblFileName->text(), movie);

    const QString pipe = folder_.Path("pipe.avi");
    // A blocking open of a FIFO for reading waits until some process opens it for writing. Nothing
    // here does, so such an open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& unreadable : {folder_.Path("missing.avi"), pipe}) {
        SCOPED_TRACE(unreadable.toStdString());
        Open(unreadable);  // must come back: a pipe has no writer
        // The name box follows the new choice even though the file cannot be read; the codes and
        // description checked next are still those of movie.avi.
        EXPECT_EQ(form_.lblFileName->text(), unreadable);
        EXPECT_EQ(form_.lblFourC[0]->text(), QStringLiteral("MP43"));
        EXPECT_EQ(form_.lblExp->text(), QStringLiteral("Microsoft MPEG-4 V3"));
    }
    EXPECT_TRUE(prompts_.messages.empty());
    // Trying to open a missing path must not create a file there.
    EXPECT_FALSE(QFileInfo::exists(folder_.Path("missing.avi")));
}

// Opening a recognised movie enables "Change" without checking an option, so the click reaches the
// command with nothing chosen.
TEST_F(HedrixCommandsTest, ChangeWithoutAnOptionAsksForOne) {
    const QString movie = folder_.CopyMovie("movie.avi");
    const QByteArray before = ReadAll(movie);
    Open(movie);
    form_.Command4->click();
    // ASSERT and not EXPECT, because the next lines index the first element and would read past an
    // empty vector.
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_EQ(prompts_.messages[0], QStringLiteral("Please select an option"));
    EXPECT_EQ(prompts_.kinds[0], MessageKind::Information);
    EXPECT_EQ(ReadAll(movie), before);
}

TEST_F(HedrixCommandsTest, RefusedChangesAreToldAndLeaveTheFile) {
    const struct {
        const char* name;
        const char* message_part;
        // A plain function pointer, so the lambdas in the table cannot capture; everything they
        // use comes from the path or from free functions.
        void (*spoil)(const QString& path);  // what happens to the file after it was opened
    } cases[] = {
        {"cut to 100 bytes", "100 bytes", [](const QString& p) { QFile::resize(p, 100); }},
        {"made read-only", "read-only",
         [](const QString& p) {
             QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
         }},
        {"deleted", "no longer exists", [](const QString& p) { QFile::remove(p); }},
        {"emptied and filled with zeros", "has been replaced or changed",
         [](const QString& p) {
             LetTheClockTick();
             QFile file(p);
             // Truncating keeps the same file under the same name, so the file's identity does not
             // give the change away. ASSERT_TRUE leaves only the lambda on failure, and it
             // compiles here because the lambda returns void.
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray(4096, '\0'));
         }},
        {"deleted and made again", "has been replaced or changed",
         [](const QString& p) {
             // The new file gets the same name, length and bytes, so comparing contents could not
             // reveal the swap.
             const QByteArray bytes = ReadAll(p);
             QFile::remove(p);
             LetTheClockTick();
             QFile file(p);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts_.messages.clear();
        const QString movie = folder_.CopyMovie(QStringLiteral("%1.avi").arg(c.name));
        Open(movie);
        c.spoil(movie);
        // Existence and bytes are taken after the spoiling, since that is the state the refusal
        // must preserve. For the deleted file this is false and empty, and the later check makes
        // sure "Change" did not create it again.
        const bool existed = QFileInfo::exists(movie);
        const QByteArray before = ReadAll(movie);

        ChangeTo(1);
        ASSERT_EQ(prompts_.messages.size(), 1u);
        EXPECT_TRUE(prompts_.messages[0].contains(movie)) << prompts_.messages[0].toStdString();
        EXPECT_EQ(prompts_.kinds[0], MessageKind::Warning);
        EXPECT_TRUE(prompts_.messages[0].contains(QString::fromLatin1(c.message_part)))
            << prompts_.messages[0].toStdString();
        EXPECT_EQ(QFileInfo::exists(movie), existed);
        EXPECT_EQ(ReadAll(movie), before);
    }
}

TEST_F(HedrixCommandsTest, AnotherFileMovedOverThePathIsNotWritten) {
    const QString movie = folder_.CopyMovie("movie.avi");
    const QString other = folder_.CopyMovie("other.avi");
    const QString kept = folder_.Path("kept.avi");
    Open(movie);
    // The hard link gives the opened file a second name. The rename below takes its first name
    // away, and without the link its bytes could no longer be checked.
    ASSERT_EQ(::link(QFile::encodeName(movie).constData(), QFile::encodeName(kept).constData()), 0);
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(movie).constData()),
              0);
    // From here "kept.avi" is the file that was opened and "movie.avi" is the one moved over it.
    // Both are copies of the same source, so their contents are equal and only the file's identity
    // or times can tell them apart.
    const QByteArray opened_before = ReadAll(kept);
    const QByteArray other_before = ReadAll(movie);

    ChangeTo(1);
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_TRUE(prompts_.messages[0].contains(QStringLiteral("has been replaced or changed")))
        << prompts_.messages[0].toStdString();
    EXPECT_EQ(ReadAll(kept), opened_before);
    EXPECT_EQ(ReadAll(movie), other_before);

    // Opened afresh, the file at the path is the one that changes.
    prompts_.messages.clear();
    Open(movie);
    ChangeTo(1);
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_EQ(ReadAll(movie), WithCodes(other_before, "DIV3"));
}

TEST_F(HedrixCommandsTest, ExitClosesTheWindow) {
    form_.show();
    // The other tests click buttons on a window that is never shown; without this check a hidden
    // window would pass the last line whether or not "Exit" worked.
    ASSERT_TRUE(form_.isVisible());
    form_.Command5->click();
    EXPECT_FALSE(form_.isVisible());
}

// An MPEG-4 AVI as ffmpeg writes it carries "FMP4": shown with its codes and the reason, not
// as empty boxes.
TEST_F(HedrixCommandsTest, FfmpegMpeg4MovieShowsItsCodesAndWhy) {
    const QString movie = folder_.Path("ffmpeg.avi");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25",
                            "-frames:v", "5", "-c:v", "mpeg4", "-threads", "1", "-y", movie});
    // This is also false when ffmpeg cannot be started, so the test fails on a machine without it.
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0);
    Open(movie);
    EXPECT_EQ(form_.lblFourC[0]->text(), "FMP4");
    EXPECT_EQ(form_.lblFourC[1]->text(), "FMP4");
    EXPECT_EQ(form_.lblExp->text(), "FMP4 is not in the list");
    EXPECT_FALSE(form_.Command4->isEnabled());
}

}  // namespace
}  // namespace hedrix
