// ShellDeleteFile and RegistryGetKeyValue on real files and a real registry store.
#include "shell/shell_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The ASSERT leaves only this helper when the open fails, so the calling test runs on and fails at
// its later checks. The file stays empty and is closed when the QFile goes out of scope.
void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(ShellDeleteFileTest, DeletesFilesAndFoldersAndIgnoresMissingPaths) {
    QTemporaryDir temp;
    QString missing = temp.filePath("missing.bmp");
    // A path that does not exist gives 0, the same as a successful delete, so callers need no
    // check of their own first.
    EXPECT_EQ(ShellDeleteFile(missing, false, false, false), 0);

    QString file = temp.filePath("bitmap.bmp");
    Touch(file);
    EXPECT_EQ(ShellDeleteFile(file, false, false, false), 0);
    EXPECT_FALSE(QFile::exists(file));

    // A trailing "/" goes, from the caller's text too; the folder goes with its contents.
    QDir().mkpath(temp.filePath("dir/inner"));
    Touch(temp.filePath("dir/inner/a"));
    QString folder = temp.filePath("dir") + "/";
    EXPECT_EQ(ShellDeleteFile(folder, false, false, false), 0);
    EXPECT_EQ(folder, temp.filePath("dir"));
    EXPECT_FALSE(QFile::exists(temp.filePath("dir")));

    // A link goes, not what it points to.
    QDir().mkpath(temp.filePath("kept"));
    Touch(temp.filePath("kept/file"));
    ASSERT_TRUE(QFile::link(temp.filePath("kept"), temp.filePath("link")));
    QString link = temp.filePath("link");
    EXPECT_EQ(ShellDeleteFile(link, false, false, false), 0);
    // isSymLink looks at the link itself. QFile::exists follows links, so it would also report
    // false for a link left behind with its target gone.
    EXPECT_FALSE(QFileInfo(temp.filePath("link")).isSymLink());
    EXPECT_TRUE(QFile::exists(temp.filePath("kept/file")));
}

TEST(ShellDeleteFileTest, UndoableDeleteGoesToTheTrash) {
    QTemporaryDir temp;
    const QByteArray data_home = qgetenv("XDG_DATA_HOME");
    QDir().mkpath(temp.filePath("data"));
    // The freedesktop trash lives in Trash under XDG_DATA_HOME, so this keeps the deleted file out
    // of the user's own trash and puts it where the test can look.
    qputenv("XDG_DATA_HOME", QFile::encodeName(temp.filePath("data")));
    QString file = temp.filePath("old.avi");
    Touch(file);
    EXPECT_EQ(ShellDeleteFile(file, true, false, false), 0);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(temp.filePath("data/Trash/files/old.avi")));
    // A null array means the variable was not set, which differs from set but empty; each state is
    // put back as it was.
    data_home.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", data_home);
}

// Get passes no store, so the values written through store_ reach RegistryGetKeyValue only by way
// of QV_REGISTRY. The variable must therefore be set before OpenDefault.
class RegistryValueTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = qgetenv("QV_REGISTRY");
        qputenv("QV_REGISTRY", QFile::encodeName(temp_.filePath("registry.db")));
        ASSERT_EQ(registry::Store::OpenDefault(store_), S_OK);
    }
    void TearDown() override {
        old_.isNull() ? qunsetenv("QV_REGISTRY") : qputenv("QV_REGISTRY", old_);
    }
    void Set(const char* name, const registry::Value& value) {
        ASSERT_EQ(
            store_->SetValue(registry::Hive::LocalMachine, "SOFTWARE\\Maker\\Tool", name, value),
            S_OK);
    }
    static QVariant Get(const QString& key, const QString& name) {
        return RegistryGetKeyValue(registry::Hive::LocalMachine, key, name);
    }

    QTemporaryDir temp_;
    QByteArray old_;
    // Declared after temp_, so it is destroyed first and the store closes before its folder is
    // removed.
    std::unique_ptr<registry::Store> store_;
};

TEST_F(RegistryValueTest, EachValueKindAndTheMissingCases) {
    Set("Text", registry::Value::String("C:/Encoder"));
    // The length 7 is needed to store the embedded NUL and "def"; the read below stops at the NUL
    // and gives "abc".
    Set("Cut", registry::Value::String(std::string("abc\0def", 7)));
    Set("Empty", registry::Value::String(""));
    Set("Bytes", registry::Value::Binary({1, 0, 255}));
    // 4294967294 does not fit a signed int, so a read through int would show up as -2.
    Set("Number", registry::Value::Number(0xFFFFFFFEu));

    EXPECT_EQ(Get("SOFTWARE\\Maker\\Tool", "Text"), QVariant(QString("C:/Encoder")));
    EXPECT_EQ(Get("SOFTWARE\\Maker\\Tool\\", "Text"), QVariant(QString("C:/Encoder")));
    EXPECT_EQ(Get("software\\maker\\tool", "text").toString(), "C:/Encoder");
    EXPECT_EQ(Get("SOFTWARE\\Maker\\Tool", "Cut").toString(), "abc");
    // An empty value is a valid QVariant holding "", while a missing one is an invalid QVariant;
    // callers can tell them apart.
    const QVariant empty = Get("SOFTWARE\\Maker\\Tool", "Empty");
    EXPECT_TRUE(empty.isValid());
    EXPECT_EQ(empty.toString(), "");
    EXPECT_EQ(Get("SOFTWARE\\Maker\\Tool", "Bytes"), QVariant(QByteArray("\x01\x00\xff", 3)));
    const QVariant number = Get("SOFTWARE\\Maker\\Tool", "Number");
    EXPECT_EQ(number.typeId(), QMetaType::UInt);
    EXPECT_EQ(number.toUInt(), 0xFFFFFFFEu);

    // The value, the last key and a key further up are missing in turn, and each gives an invalid
    // QVariant.
    EXPECT_FALSE(Get("SOFTWARE\\Maker\\Tool", "Absent").isValid());
    EXPECT_FALSE(Get("SOFTWARE\\Maker\\Other", "Text").isValid());
    EXPECT_FALSE(Get("SOFTWARE\\Nobody", "Text").isValid());
}

}  // namespace
