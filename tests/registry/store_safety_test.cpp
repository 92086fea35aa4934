// The registry store against other users, read-only stores, damaged files and the choice between
// the build's store and the user's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../support/child_process.h"
#include "damage.h"
#include "registry/store.h"
#include "temp_store.h"

namespace {

using registry::Access;
using registry::Hive;
using registry::Store;
using registry::Value;

// The mask keeps the sticky and set-id bits as well as the permissions. A file that cannot be read
// by stat gives 0.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Starts each test with a store that holds the value "kept" under K, which later reads use to tell
// an intact store from an empty one.
class StoreSafetyTest : public ::testing::Test {
protected:
    void SetUp() override { MakeStore(); }
    // Removes the old file first, so that a test can call this again after damaging the store and
    // start from a sound one.
    void MakeStore() {
        std::filesystem::remove(Path());
        std::unique_ptr<Store> store;
        ASSERT_EQ(Store::Open(Path(), store), S_OK);
        ASSERT_EQ(store->SetValue(Hive::ClassesRoot, "K", "", Value::String("kept")), S_OK);
    }
    // Tests may leave the folder without write permission. The mode is restored here, before
    // `folder_` is destroyed, so that its content can be deleted.
    void TearDown() override { chmod(StoreFolder().c_str(), 0700); }

    std::string Path() const { return folder_.StorePath(); }
    std::string StoreFolder() const { return folder_.Folder() + "/store"; }
    // The outcome of opening the store both ways.
    std::pair<HRESULT, HRESULT> OpenBothWays(std::string* error = nullptr) {
        // Both opens share one pointer, so the second replaces the store of the first. `error`
        // comes from the reading open alone.
        std::unique_ptr<Store> store;
        HRESULT read = Store::Open(Path(), store, error, Access::Read);
        HRESULT write = Store::Open(Path(), store, nullptr, Access::ReadWrite);
        return {read, write};
    }

    TempStoreFolder folder_;
};

TEST_F(StoreSafetyTest, RefusesAFolderOrFileOthersCanChange) {
    const std::pair<HRESULT, HRESULT> opened{S_OK, S_OK},
        refused{REGDB_E_READREGDB, REGDB_E_READREGDB};
    struct Case {
        mode_t folder, file;
        bool accepted;
        mode_t file_after;
    } cases[] = {
        {0700, 0600, true, 0600},  {0750, 0600, true, 0600},   {0700, 0644, true, 0600},
        {0700, 0640, true, 0600},  {0770, 0600, false, 0600},  {0707, 0600, false, 0600},
        {0777, 0600, false, 0600}, {01777, 0600, false, 0600}, {0730, 0600, false, 0600},
        {0700, 0660, false, 0660}, {0700, 0606, false, 0606},  {0700, 0666, false, 0666},
    };
    for (const Case& c : cases) {
        // Both modes are set in each round, because the row before may have changed either of
        // them.
        chmod(StoreFolder().c_str(), c.folder);
        chmod(Path().c_str(), c.file);
        std::string error;
        EXPECT_EQ(OpenBothWays(&error), c.accepted ? opened : refused)
            << std::oct << c.folder << " " << c.file;
        if (!c.accepted) {
            EXPECT_NE(error.find("can be changed by other users"), std::string::npos) << error;
        }
        EXPECT_EQ(ModeOf(Path()), c.file_after)
            << std::oct << c.folder << " " << c.file << ": a file others can change is left be";
    }
}

TEST_F(StoreSafetyTest, RefusesAFolderOrJournalOfAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give files to another user";
    const std::pair<HRESULT, HRESULT> refused{REGDB_E_READREGDB, REGDB_E_READREGDB};
    ASSERT_EQ(chown(StoreFolder().c_str(), kNobody, kNobody), 0);
    std::string error;
    EXPECT_EQ(OpenBothWays(&error), refused);
    EXPECT_NE(error.find("belongs to another user"), std::string::npos) << error;
    // The folder goes back to root, so that the refusals below can only come from the files beside
    // the store.
    ASSERT_EQ(chown(StoreFolder().c_str(), 0, 0), 0);

    // SQLite treats files with these suffixes as part of the database and may take content from
    // them, so their owner matters as much as that of the store.
    for (const char* suffix : {"-journal", "-wal"}) {
        std::string planted = Path() + suffix;
        std::ofstream(planted) << "planted";
        ASSERT_EQ(chown(planted.c_str(), kNobody, kNobody), 0);
        EXPECT_EQ(OpenBothWays(&error), refused) << suffix;
        // The message has to name the file beside the store, not just the store, or the user would
        // look in the wrong place.
        EXPECT_NE(error.find(planted), std::string::npos) << error;
        std::filesystem::remove(planted);
    }
}

TEST_F(StoreSafetyTest, ReadingCreatesNothingAndWritesNothing) {
    std::unique_ptr<Store> store;
    // Neither the file nor its folder exists. Opened for reading, it counts as an empty store
    // instead of an error, and the check at the end of this block shows that no folder was made.
    const std::string elsewhere = folder_.Folder() + "/new/registry.db";
    ASSERT_EQ(Store::Open(elsewhere, store, nullptr, Access::Read), S_OK);
    // The old text is there to show that a missing value clears the result, so a caller who
    // ignores S_FALSE does not go on with a stale string.
    std::string text = "old";
    EXPECT_EQ(store->ReadString(Hive::ClassesRoot, "K", "", text), S_FALSE) << "an empty store";
    EXPECT_EQ(text, "");
    EXPECT_EQ(store->SetValue(Hive::ClassesRoot, "K", "", Value::String("x")), REGDB_E_WRITEREGDB);
    EXPECT_FALSE(std::filesystem::exists(folder_.Folder() + "/new"));

    ASSERT_EQ(Store::Open(Path(), store, nullptr, Access::Read), S_OK);
    EXPECT_EQ(store->ReadString(Hive::ClassesRoot, "K", "", text), S_OK);
    EXPECT_EQ(text, "kept");
    // Here the file exists and this user could write it, so the refusal comes from how the store
    // was opened.
    EXPECT_EQ(store->SetValue(Hive::ClassesRoot, "K", "", Value::String("x")), REGDB_E_WRITEREGDB);
    EXPECT_EQ(store->DeleteKey(Hive::ClassesRoot, "K"), REGDB_E_WRITEREGDB);
    EXPECT_EQ(store->QueryString(Hive::ClassesRoot, "K"), "kept");
}

TEST_F(StoreSafetyTest, AReadOnlyStoreInAReadOnlyFolderServesLookups) {
    // Root ignores permission bits, so the test has to give up its rights. That cannot be undone,
    // so it happens in a child, whose exit code carries the result: 100 for the setup, 1 for the
    // open, 2 for the read.
    int failed = RunInChild([&] {
        if (!GiveUpRoot(folder_.Folder())) return 100;
        chmod(Path().c_str(), 0400);
        // Without write permission on the folder, SQLite cannot create a journal or any other file
        // beside the store, so the read has to manage without.
        chmod(StoreFolder().c_str(), 0500);
        std::unique_ptr<Store> store;
        std::string error, text;
        if (Store::Open(Path(), store, &error, Access::Read) != S_OK) {
            // The parent sees only the exit code, so the reason is printed here.
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return store->ReadString(Hive::ClassesRoot, "K", "", text) == S_OK && text == "kept" ? 0
                                                                                             : 2;
    });
    EXPECT_EQ(failed, 0);
}

TEST_F(StoreSafetyTest, ReadsOfADamagedStoreAreErrorsNotMissingValues) {
    for (const char* table : {"vals", "keys"}) {
        MakeStore();
        // The damage hits the root pages of the table and its indexes but leaves the first page
        // alone. The header and the list of tables stay whole, which is why the open below still
        // succeeds and only the reads fail.
        ASSERT_TRUE(CorruptTable(Path(), table));
        std::unique_ptr<Store> store;
        ASSERT_EQ(Store::Open(Path(), store, nullptr, Access::Read), S_OK);
        std::string text;
        EXPECT_EQ(store->ReadString(Hive::ClassesRoot, "K", "", text), REGDB_E_READREGDB) << table;
        // K never had a value called Other. An intact store would answer S_FALSE, but a damaged
        // one cannot know that, so it has to report an error.
        EXPECT_EQ(store->ReadString(Hive::ClassesRoot, "K", "Other", text), REGDB_E_READREGDB)
            << table;
    }
    // This time the header is overwritten too, so already the open fails.
    std::ofstream(Path(), std::ios::trunc) << std::string(8192, 'x');
    std::unique_ptr<Store> store;
    EXPECT_EQ(Store::Open(Path(), store, nullptr, Access::Read), REGDB_E_READREGDB)
        << "not a database at all";
}

TEST(BuildTreeTest, OnlyProgramsInsideTheUsersOwnBuildTreeUseItsStore) {
    TempStoreFolder folder;
    namespace fs = std::filesystem;
    const std::string tree = folder.Folder() + "/build";
    fs::create_directories(tree + "/bin");
    // The name begins with the whole path of the tree, so a plain comparison of leading text would
    // wrongly count build2/prog as inside build.
    fs::create_directories(tree + "2");
    for (const std::string& program : {tree + "/bin/prog", tree + "2/prog"})
        std::ofstream(program) << "program";
    fs::create_symlink(tree + "/bin/prog", folder.Folder() + "/linked");
    fs::create_symlink(tree, folder.Folder() + "/tree-link");
    // Links are followed on both sides: a link to the program and a link to the tree both count as
    // inside. A program or a tree that does not exist gives false.
    struct Case {
        std::string executable, tree;
        bool inside;
    } cases[] = {
        {tree + "/bin/prog", tree, true},
        {tree + "/bin/prog", tree + "/", true},
        {tree + "/bin/prog", folder.Folder() + "/tree-link", true},
        {folder.Folder() + "/linked", tree, true},
        {tree + "2/prog", tree, false},
        {tree + "/bin/missing", tree, false},
        {tree + "/bin/prog", folder.Folder() + "/no-build", false},
        {"/usr/bin/env", tree, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registry::RunsFromBuildTree(c.executable, c.tree), c.inside)
            << c.executable << " in " << c.tree;
    if (geteuid() == 0) {
        // This comes last because it changes the tree for good. The program file still belongs to
        // root, so the tree's owner alone decides.
        ASSERT_EQ(chown(tree.c_str(), kNobody, kNobody), 0);
        EXPECT_FALSE(registry::RunsFromBuildTree(tree + "/bin/prog", tree))
            << "another user's build";
    }
}

}  // namespace
