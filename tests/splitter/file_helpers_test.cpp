// File helpers: names, the private temporary folder, and existence tests.
#include "source/file_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(FileHelpersTest, StripsPathsAndNulls) {
    EXPECT_EQ(StripPath("/clips/movie.avi"), "movie.avi");
    EXPECT_EQ(StripPath("movie.avi"), "movie.avi");
    EXPECT_EQ(StripPath("/clips/"), "");
    EXPECT_EQ(StripNulls(QString("/tmp/") + QChar(0) + "x" + QChar(0)), "/tmp/x");
}

TEST(FileHelpersTest, TempFolderIsPrivateAndRefusesALink) {
    QTemporaryDir root;
    qputenv("TMPDIR", root.path().toLocal8Bit());
    qunsetenv("XDG_RUNTIME_DIR");
    const QString mine = root.path() + "/qvsplitter-" + QString::number(getuid());

    EXPECT_EQ(GetTempFolder(), mine);
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(mine).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder opened to others, or a link planted in its place, is not used.
    chmod(QFile::encodeName(mine).constData(), 0777);
    EXPECT_EQ(GetTempFolder(), "");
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
    EXPECT_TRUE(PathFound(root.path() + "/*.avi"));
    EXPECT_FALSE(PathFound(root.path() + "/*.mpg"));
    EXPECT_FALSE(PathFound(""));
}
