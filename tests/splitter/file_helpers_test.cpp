// File helpers: names, the private temporary folder, and existence tests.
#include "source/file_helpers.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "../support/child_process.h"

namespace {

// Each case hands a file helper a name or a path and compares its answer, mostly on real files,
// folders, links and pipes under a temporary folder that is deleted when the test ends. The
// temporary folder tests steer the helper through TMPDIR and XDG_RUNTIME_DIR, which belong to the
// whole process, as does the current folder. Calls that could block run in a child process with a
// time limit.
void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

// Sets a variable for one test and puts the old value back.
class ScopedEnv {
public:
    // The old value is read in the initializer list, before the body overwrites it.
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    // A variable that was unset is removed again, because qgetenv gives an empty value for it and
    // writing that back would leave it set but empty.
    ~ScopedEnv() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* name_;
    bool had_;
    QByteArray old_;
};

}  // namespace

TEST(FileHelpersTest, StripsPathsAndNulls) {
    EXPECT_EQ(StripPath("/clips/movie.avi"), "movie.avi");
    EXPECT_EQ(StripPath("movie.avi"), "movie.avi");
    EXPECT_EQ(StripPath("/clips/"), "");
    EXPECT_EQ(StripNulls(QString("/tmp/") + QChar(0) + "x" + QChar(0)), "/tmp/x");
}

TEST(FileHelpersTest, TempFolderIsPrivateAndRefusesALink) {
    QTemporaryDir root;
    qputenv("TMPDIR", root.path().toLocal8Bit());
    // A usable runtime folder can be returned in its own right, and this test expects the name
    // under TMPDIR.
    qunsetenv("XDG_RUNTIME_DIR");
    const QString mine = root.path() + "/qvsplitter-" + QString::number(getuid());

    // Nothing has made this folder yet, so the call itself must create it for the stat below to
    // succeed.
    EXPECT_EQ(GetTempFolder(), mine);
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(mine).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder opened to others, or a link planted in its place, is not used.
    chmod(QFile::encodeName(mine).constData(), 0777);
    // The answer is empty; there is no fallback to another folder, unlike for a missing TMPDIR.
    EXPECT_EQ(GetTempFolder(), "");
    // The folder has to go first, so that the link can take its name.
    QDir().rmdir(mine);
    QDir().mkdir(root.path() + "/elsewhere");
    QFile::link(root.path() + "/elsewhere", mine);
    EXPECT_EQ(GetTempFolder(), "");
}

TEST(FileHelpersTest, ExistenceTests) {
    QTemporaryDir root;
    const QString file = root.path() + "/clip.avi";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(root.path() + "/missing.avi"));
    EXPECT_FALSE(FileExists(root.path()));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(PathFound(file));
    EXPECT_TRUE(PathFound(root.path()));
    EXPECT_FALSE(PathFound(root.path() + "/missing.avi"));
    EXPECT_FALSE(PathFound(""));
}

TEST(FileHelpersTest, PatternCharactersInNamesAreLiteral) {
    QTemporaryDir root;
    for (const char* name : {"br[1].avi", "a*b.avi", "what?.avi", "[x]"})
        Touch(root.path() + "/" + name);
    // The names not found guard against both mistakes: "br?1].avi" read as a pattern would match
    // the real "br[1].avi", while "br[1].avi" read as a pattern would look for "br1.avi".
    const struct {
        const char* name;
        bool found;
    } cases[] = {
        {"br[1].avi", true}, {"a*b.avi", true},    {"what?.avi", true}, {"[x]", true},
        {"*.avi", false},    {"br?1].avi", false}, {"br1.avi", false},  {"x", false},
        {"a?b.avi", false},  {"*", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = root.path() + "/" + c.name;
        EXPECT_EQ(PathFound(path), c.found);
        EXPECT_EQ(FileExists(path), c.found);
    }
}

TEST(FileHelpersTest, NamedPipeIsNotAFileAndDoesNotBlock) {
    QTemporaryDir root;
    const QString pipe = root.path() + "/clip.avi";
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Nobody writes to the pipe: an open for reading that waits for a writer never returns.
    // The child's exit code is the answer; -1 when the alarm ended a blocked call.
    EXPECT_EQ(RunInChild([&] { return FileExists(pipe) ? 1 : 0; }, 20), 0);
    // Here the two helpers part: a pipe is a path that exists, though not a file.
    EXPECT_EQ(RunInChild([&] { return PathFound(pipe) ? 1 : 0; }, 20), 1);
}

TEST(FileHelpersTest, TempFolderIgnoresRelativeAndMissingFolders) {
    QTemporaryDir root;
    const QString uid = QString::number(getuid());
    const QString system = "/tmp/qvsplitter-" + uid;  // the system temporary folder's
    // A private folder named "run" in the current folder, so a relative name would work.
    const QString run = root.path() + "/run";
    ASSERT_TRUE(QDir().mkdir(run));
    // With mode 0700 the folder is private, so a refusal of "run" can only come from the name
    // being relative.
    chmod(QFile::encodeName(run).constData(), 0700);
    const QString here = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root.path()));

    const struct {
        const char* what;
        QByteArray runtime;  // empty: unset
        QByteArray tmpdir;
        QString folder;
    } cases[] = {
        {"relative runtime folder", "run", root.path().toLocal8Bit(),
         root.path() + "/qvsplitter-" + uid},
        {"absolute runtime folder", run.toLocal8Bit(), "/no/such/folder", run},
        {"missing TMPDIR", "", "/no/such/folder", system},
        {"relative TMPDIR", "", "run", system},
        {"TMPDIR a file", "", "/dev/null", system},
        {"TMPDIR with a trailing slash", "", (root.path() + "/").toLocal8Bit(),
         root.path() + "/qvsplitter-" + uid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
        // An empty value would still count as set, so it is removed; the guard has already stored
        // the earlier value and restores it at the end of the round.
        if (c.runtime.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(GetTempFolder().toStdString(), c.folder.toStdString());
    }
    QDir::setCurrent(here);
}
