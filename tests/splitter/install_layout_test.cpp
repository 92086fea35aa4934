// Where the program looks for its help pages and writes its output, portable or installed.
#include "shell/install_layout.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "shell/startup.h"

namespace {

TEST(InstallLayoutTest, HelpFolderIsBesideTheProgramOnlyInAPortableLayout) {
    struct Case {
        const char* program;
        bool portable;
        const char* data_from_bin;
        const char* expected;
    };
    const Case cases[] = {
        {"/home/u/src/build/bin", true, "../share/qvsplitter", "/home/u/src/build/bin"},
        {"/usr/bin", false, "../share/qvsplitter", "/usr/share/qvsplitter"},
        {"/opt/qv/bin", false, "../share/qvsplitter", "/opt/qv/share/qvsplitter"},
        {"/opt/qv/bin", false, "../../../usr/share/qvsplitter", "/usr/share/qvsplitter"},
        {"/opt/qv", false, "./qvsplitter", "/opt/qv/qvsplitter"},
        {"/opt/qv/bin", false, "/srv/help", "/srv/help"},
        {"/opt/qv/bin", false, "", "/opt/qv/bin"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpFolderFor(c.program, c.portable, c.data_from_bin).toStdString(), c.expected)
            << c.program << " " << c.data_from_bin;
}

TEST(InstallLayoutTest, OutputGoesBesideTheProgramOnlyWhenPortableAndWritable) {
    struct Case {
        bool portable, writable;
        const char* expected;
    };
    // Root may write to /usr/bin: an installed program still writes to the user's folder.
    const Case cases[] = {
        {true, true, "/build/bin"},
        {true, false, "/home/u/.local/share/QvSplitter"},
        {false, true, "/home/u/.local/share/QvSplitter"},
        {false, false, "/home/u/.local/share/QvSplitter"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            OutputBaseFor("/build/bin", c.portable, c.writable, "/home/u/.local/share/QvSplitter"),
            QString(c.expected))
            << c.portable << c.writable;
}

TEST(InstallLayoutTest, APortableLayoutHasTheGeneralHelpPageBesideTheProgram) {
    QTemporaryDir temp;
    const QString bin = temp.filePath("bin");
    QDir().mkpath(bin);
    QDir().mkpath(bin + "/QvSplitterTutor.html");  // a folder, or another page, is not enough
    EXPECT_FALSE(IsPortableLayout(bin));
    QDir().mkpath(bin + "/QvSplitter.html");
    EXPECT_FALSE(IsPortableLayout(bin));
    QDir(bin).rmdir("QvSplitter.html");
    QFile page(bin + "/QvSplitter.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    EXPECT_TRUE(IsPortableLayout(bin));
    EXPECT_EQ(HelpFolder(bin), bin);
}

// A writable folder without the help pages beside the program is an installed bin folder
// (root may write to /usr/bin): the output goes to the user's data folder.
TEST(InstallLayoutTest, InstalledProgramNeverWritesBesideItself) {
    QTemporaryDir temp;
    const QString bin = temp.filePath("bin");
    QDir().mkpath(bin);
    const QByteArray old_data = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(temp.filePath("data")));
    EXPECT_EQ(OutputBaseFolder(bin), temp.filePath("data") + "/QvSplitter");
    QFile page(bin + "/QvSplitter.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    EXPECT_EQ(OutputBaseFolder(bin), bin);
    old_data.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", old_data);
}

}  // namespace
