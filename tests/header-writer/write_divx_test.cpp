// The in-place rewrite of the two codes: exactly eight bytes change, or none.
#include "write_divx.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "avi_fixture.h"

namespace hedrix {
namespace {

using hedrix_test::AviFolder;
using hedrix_test::FfprobeFrameCount;
using hedrix_test::PatchFile;
using hedrix_test::ReadAll;
using hedrix_test::WithCodes;

// Calls WriteDiVx directly, without the window, and judges it by the returned status and by the
// file's bytes before and after. One test walks a real movie through the three codes, one runs a
// table of files and codes that must be refused, and one checks the length reported for a short
// file. The folder belongs to the test object, so each test starts with an empty one and it is
// removed at the end.
class HedrixWriteDiVxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { hedrix_test::EnsureApplication(); }
    AviFolder folder_;
};

TEST_F(HedrixWriteDiVxTest, RewritesOnlyTheEightCodeBytesOfARealMovie) {
    const QString movie = folder_.CopyMovie("movie.avi");
    ASSERT_FALSE(movie.isEmpty()) << "gst-launch-1.0 could not make the test movie";
    const QByteArray original = ReadAll(movie);
    ASSERT_EQ(original.mid(112, 4), "MP43");  // the muxer writes the encoder's code at both
    ASSERT_EQ(original.mid(188, 4), "MP43");
    const int frames = FfprobeFrameCount(movie);
    ASSERT_EQ(frames, 25);

    // Round the three codes and back to where the movie started.
    for (const char* code : {"DIV3", "AP41", "MP43"}) {
        SCOPED_TRACE(code);
        // Read again in each round, because the code being replaced is the one the previous round
        // wrote.
        const QByteArray before = ReadAll(movie);
        const WriteResult result = WriteDiVx(movie, QString::fromLatin1(code));
        EXPECT_EQ(result.status, WriteStatus::Written) << result.reason.toStdString();
        const QByteArray after = ReadAll(movie);
        EXPECT_EQ(after.size(), original.size());
        EXPECT_EQ(after, WithCodes(before, code));
        // An independent decoder must still find all 25 frames, which shows that the movie plays
        // under each code and not just that the right bytes moved.
        EXPECT_EQ(FfprobeFrameCount(movie), frames);
    }
    EXPECT_EQ(ReadAll(movie), WithCodes(original, "MP43"));  // lower case at 112 now
}

struct RefusalCase {
    const char* name;
    WriteStatus expected;
    // Must be the upper-case form: "div3" is refused as UnknownCode on a movie that would accept
    // "DIV3".
    const char* code;
    // Runs inside the loop, just before the write, so each file is made only when its turn comes.
    // It is a std::function because some rows capture local variables.
    std::function<QString(const AviFolder&)> make;  // the path to write to
};

TEST_F(HedrixWriteDiVxTest, RefusalsLeaveTheFileAsItWas) {
    // 150 bytes hold the whole handler code at 112 to 115 but nothing at 188, so a recognised code
    // alone must not start a write. The second code ends at byte 191, so a file needs at least 192
    // bytes; the 191-byte row misses by one.
    QByteArray short_with_code(150, '\0');
    short_with_code.replace(112, 4, "mp43");
    int writer = -1;  // a writer's lock on a movie, held through the writes below
    const RefusalCase cases[] = {
        {"movie locked by its writer", WriteStatus::InUse, "DIV3",
         [&](const AviFolder& f) {
             const QString path = f.CopyMovie("being_written.avi");
             writer = open(path.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
             // An flock lock belongs to the open file description, not to the process, so it
             // conflicts with a separate open of the same file even from within this test.
             EXPECT_EQ(flock(writer, LOCK_EX | LOCK_NB), 0);
             return path;
         }},
        {"100-byte file", WriteStatus::TooShort, "DIV3",
         [](const AviFolder& f) { return f.WriteFile("short.avi", QByteArray(100, 'a')); }},
        {"ends inside the second code", WriteStatus::TooShort, "DIV3",
         [](const AviFolder& f) { return f.WriteFile("191.avi", QByteArray(191, 'a')); }},
        {"150 bytes with a known code", WriteStatus::TooShort, "AP41",
         [&](const AviFolder& f) { return f.WriteFile("150.avi", short_with_code); }},
        {"read-only movie", WriteStatus::ReadOnly, "DIV3",
         [](const AviFolder& f) {
             const QString path = f.CopyMovie("readonly.avi");
             QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
             return path;
         }},
        {"a folder", WriteStatus::NotWritable, "DIV3",
         [](const AviFolder& f) {
             // A path that exists but is a directory; ReadAll gives an empty array for it both
             // times, so here the status is the check that counts.
             QDir().mkpath(f.Path("folder.avi"));
             return f.Path("folder.avi");
         }},
        {"vanished file", WriteStatus::NotFound, "DIV3",
         [](const AviFolder& f) { return f.Path("gone.avi"); }},
        {"unknown code at 112", WriteStatus::NoKnownCode, "DIV3",
         [](const AviFolder& f) {
             const QString path = f.CopyMovie("xvid_at_112.avi");
             // Bytes 188 to 191 still say "MP43", so the refusal must come from the handler code
             // alone.
             PatchFile(path, 112, "xvid");
             return path;
         }},
        {"code in the wrong case", WriteStatus::UnknownCode, "div3",
         [](const AviFolder& f) { return f.CopyMovie("lower.avi"); }},
        {"unknown code", WriteStatus::UnknownCode, "XVID",
         [](const AviFolder& f) { return f.CopyMovie("xvid.avi"); }},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.make(folder_);
        ASSERT_FALSE(path.isEmpty());
        // Taken after make has run, so the "vanished file" row records false and a write that
        // created the file would be caught below.
        const bool existed = QFileInfo::exists(path);
        const QByteArray before = ReadAll(path);

        const WriteResult result = WriteDiVx(path, QString::fromLatin1(c.code));
        EXPECT_EQ(result.status, c.expected);
        EXPECT_EQ(QFileInfo::exists(path), existed);  // never created
        EXPECT_EQ(ReadAll(path), before);
        if (c.expected == WriteStatus::UnknownCode) continue;  // nothing to tell the user
        const QString message = WriteFailureMessage(path, result);
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
    }
    // Closing the only descriptor releases the lock, which therefore lasts through all the rows
    // although only the first one's file is affected.
    close(writer);
}

TEST_F(HedrixWriteDiVxTest, ShortFileMessageGivesItsLength) {
    const QString path = folder_.WriteFile("short.avi", QByteArray(100, 'a'));
    const WriteResult result = WriteDiVx(path, QStringLiteral("MP43"));
    ASSERT_EQ(result.status, WriteStatus::TooShort);
    // The length travels in the result, so the message can name it without looking at the file
    // again.
    EXPECT_EQ(result.file_length_bytes, 100);
    EXPECT_TRUE(WriteFailureMessage(path, result).contains(QStringLiteral("100 bytes")));
}

}  // namespace
}  // namespace hedrix
