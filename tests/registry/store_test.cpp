/*
 * Runs a file-backed registry store through its public calls. Each fixture test opens a new store
 * in its own temporary folder, writes keys and values, and reads them back through the same store,
 * or through a second open where what reached the disk matters. Result codes carry meaning: S_OK
 * for work done, S_FALSE for nothing to delete, E_INVALIDARG for a path that cannot name a key.
 * The last test opens no store and checks only how the default path is chosen.
 */
#include "registry/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "temp_store.h"

namespace {

using registry::Hive;
using registry::Store;
using registry::Value;

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so the tests use store_
        // without a null check.
        ASSERT_EQ(Store::Open(folder_.StorePath(), store_, &error), S_OK) << error;
    }

    // Declared before store_ because members are destroyed in reverse order: the store closes
    // before its folder is deleted.
    TempStoreFolder folder_;
    std::unique_ptr<Store> store_;
};

TEST_F(StoreTest, KeepsDefaultAndNamedValuesOfEachKind) {
    const std::string key = "CLSID\\{22C86AA4-92CE-4620-8EA9-01C394F05CBC}\\InprocServer32";
    // No CreateKey comes first: SetValue makes the key and its parents. The empty name stands for
    // the key's default value, which QueryString reads when given no name.
    ASSERT_EQ(store_->SetValue(Hive::ClassesRoot, key, "", Value::String("/lib/x.so")), S_OK);
    ASSERT_EQ(
        store_->SetValue(Hive::ClassesRoot, key, "ThreadingModel", Value::String("Apartment")),
        S_OK);
    ASSERT_EQ(store_->SetValue(Hive::ClassesRoot, key, "Count", Value::Number(0xFFFFFFFF)), S_OK);
    // The leading zero byte would cut the data short if it were handled as a C string.
    ASSERT_EQ(store_->SetValue(Hive::ClassesRoot, key, "Blob", Value::Binary({0, 1, 255})), S_OK);

    EXPECT_EQ(store_->QueryString(Hive::ClassesRoot, key), "/lib/x.so");
    // Key and value names ignore letter case, as the platform's registry does.
    EXPECT_EQ(store_->QueryString(Hive::ClassesRoot,
                                  "clsid\\{22c86aa4-92ce-4620-8ea9-01c394f05cbc}"
                                  "\\INPROCSERVER32",
                                  "threadingmodel"),
              "Apartment");
    EXPECT_EQ(store_->QueryValue(Hive::ClassesRoot, key, "Count"), Value::Number(0xFFFFFFFF));
    EXPECT_EQ(store_->QueryValue(Hive::ClassesRoot, key, "Blob"), Value::Binary({0, 1, 255}));
    // A number is not converted to text: asking for the wrong kind gives nullopt, just as a
    // missing value does.
    EXPECT_EQ(store_->QueryString(Hive::ClassesRoot, key, "Count"), std::nullopt);
    EXPECT_EQ(store_->QueryValue(Hive::ClassesRoot, key, "Missing"), std::nullopt);
    EXPECT_EQ(store_->QueryValue(Hive::CurrentUser, key, ""), std::nullopt) << "hives are apart";
    // The names come back sorted, not in the order they were set, and the default value is listed
    // as an empty name.
    EXPECT_EQ(store_->ValueNames(Hive::ClassesRoot, key),
              (std::vector<std::string>{"", "Blob", "Count", "ThreadingModel"}));

    ASSERT_EQ(store_->SetValue(Hive::ClassesRoot, key, "", Value::Number(3)), S_OK);
    EXPECT_EQ(store_->QueryValue(Hive::ClassesRoot, key, ""), Value::Number(3)) << "replaced";
    EXPECT_EQ(store_->DeleteValue(Hive::ClassesRoot, key, "Blob"), S_OK);
    // S_FALSE is a success code, so FAILED() would not tell this second delete from the first;
    // compare the exact value.
    EXPECT_EQ(store_->DeleteValue(Hive::ClassesRoot, key, "Blob"), S_FALSE);
}

TEST_F(StoreTest, DeletesKeyWithEverythingBeneath) {
    ASSERT_EQ(store_->SetValue(Hive::CurrentUser, "A\\B\\C", "v", Value::String("deep")), S_OK);
    ASSERT_EQ(store_->SetValue(Hive::CurrentUser, "A\\B", "", Value::String("mid")), S_OK);
    ASSERT_EQ(store_->SetValue(Hive::CurrentUser, "A\\Other", "", Value::String("kept")), S_OK);
    // Only direct children are listed: C, two levels down, is absent.
    EXPECT_EQ(store_->SubKeys(Hive::CurrentUser, "A"), (std::vector<std::string>{"B", "Other"}));

    ASSERT_EQ(store_->DeleteKey(Hive::CurrentUser, "a\\b"), S_OK);
    EXPECT_TRUE(store_->KeyExists(Hive::CurrentUser, "A"));
    EXPECT_FALSE(store_->KeyExists(Hive::CurrentUser, "A\\B"));
    EXPECT_FALSE(store_->KeyExists(Hive::CurrentUser, "A\\B\\C"));
    EXPECT_EQ(store_->QueryString(Hive::CurrentUser, "A\\Other"), "kept");
    // A key made again under the old name starts empty.
    ASSERT_EQ(store_->CreateKey(Hive::CurrentUser, "A\\B\\C"), S_OK);
    // The old key held "v", so a value left behind by the delete would show up here.
    EXPECT_TRUE(store_->ValueNames(Hive::CurrentUser, "A\\B\\C").empty());

    EXPECT_EQ(store_->DeleteKey(Hive::CurrentUser, "Nowhere"), S_FALSE);
    EXPECT_EQ(store_->DeleteKey(Hive::CurrentUser, ""), E_INVALIDARG) << "a hive stays";
}

TEST_F(StoreTest, RefusesPathsWithEmptyNames) {
    // The empty name sits in the middle, at the start and at the end.
    for (const char* path : {"A\\\\B", "\\A", "A\\"}) {
        EXPECT_EQ(store_->SetValue(Hive::LocalMachine, path, "", Value::String("x")), E_INVALIDARG)
            << path;
        EXPECT_EQ(store_->CreateKey(Hive::LocalMachine, path), E_INVALIDARG) << path;
    }
    // An entirely empty path is valid here and means the hive itself. Finding no subkeys shows
    // that a refused path leaves no part behind, such as "A" from "A\\B".
    EXPECT_TRUE(store_->SubKeys(Hive::LocalMachine, "").empty());
}

TEST_F(StoreTest, StoresNamesAsDataNotAsStatements) {
    // The quote and parenthesis would end a string inside an SQL statement if names were pasted
    // into its text. There is no backslash, so this is a single key name.
    const std::string name = "x'); DROP TABLE keys; --";
    ASSERT_EQ(store_->SetValue(Hive::ClassesRoot, name, name, Value::String(name)), S_OK);
    EXPECT_EQ(store_->QueryString(Hive::ClassesRoot, name, name), name);
    EXPECT_EQ(store_->SubKeys(Hive::ClassesRoot, ""), (std::vector<std::string>{name}));
}

TEST_F(StoreTest, TransactionKeepsAllOrNothing) {
    // Builds a transaction body that makes both writes and then returns the given result, which
    // decides whether they stay. The inner lambda copies last because the parameter is gone by the
    // time the body runs.
    auto two_writes = [&](HRESULT last) {
        return [&, last] {
            store_->SetValue(Hive::CurrentUser, "T", "one", Value::Number(1));
            store_->SetValue(Hive::CurrentUser, "T", "two", Value::Number(2));
            return last;
        };
    };
    EXPECT_EQ(store_->Transaction(two_writes(E_FAIL)), E_FAIL);
    // Both the values and the key that the first write created are undone.
    EXPECT_FALSE(store_->KeyExists(Hive::CurrentUser, "T"));
    // An exception does not leave Transaction: it undoes the write and comes back as E_FAIL. The
    // return type is spelled out because a body that only throws would be deduced as void.
    EXPECT_EQ(store_->Transaction([&]() -> HRESULT {
        store_->SetValue(Hive::CurrentUser, "T", "one", Value::Number(1));
        throw std::runtime_error("interrupted");
    }),
              E_FAIL);
    EXPECT_FALSE(store_->KeyExists(Hive::CurrentUser, "T"));
    EXPECT_EQ(store_->Transaction(two_writes(S_OK)), S_OK);
    EXPECT_EQ(store_->ValueNames(Hive::CurrentUser, "T"), (std::vector<std::string>{"one", "two"}));
}

TEST_F(StoreTest, FileIsReadableByItsOwnerOnlyAndKeepsItsValues) {
    store_->SetValue(Hive::LocalMachine, "K", "", Value::String("kept"));
    // Closing the store first means the later open must read the value back from disk.
    store_.reset();
    struct stat st {};
    ASSERT_EQ(stat(folder_.StorePath().c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((folder_.Folder() + "/store").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    chmod(folder_.StorePath().c_str(), 0644);
    ASSERT_EQ(Store::Open(folder_.StorePath(), store_), S_OK);
    EXPECT_EQ(store_->QueryString(Hive::LocalMachine, "K"), "kept");
    ASSERT_EQ(stat(folder_.StorePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a wider mode is narrowed";
}

TEST_F(StoreTest, RefusesAStoreThatIsALink) {
    std::string target = folder_.Folder() + "/elsewhere.db";
    // The target exists, so a dangling link cannot be the reason for the refusal.
    std::ofstream(target).put('x');
    std::string link = folder_.Folder() + "/link.db";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    std::unique_ptr<Store> linked;
    std::string error;
    EXPECT_TRUE(FAILED(Store::Open(link, linked, &error)));
    EXPECT_FALSE(linked);
    EXPECT_NE(error.find("link.db"), std::string::npos) << error;
}

TEST_F(StoreTest, RefusesAStoreOfAnotherUser) {
    store_.reset();
    // Skipping leaves the test body here, before the chown that would fail without root.
    if (geteuid() != 0) GTEST_SKIP() << "only root can give the file to another user";
    ASSERT_EQ(chown(folder_.StorePath().c_str(), 65534, 65534), 0);
    std::string error;
    EXPECT_TRUE(FAILED(Store::Open(folder_.StorePath(), store_, &error)));
    EXPECT_NE(error.find("another user"), std::string::npos) << error;
}

TEST(StorePathTest, FollowsTheVariableElseTheBuildStore) {
    TempStoreFolder folder;
    EXPECT_EQ(registry::DefaultStorePath(), folder.StorePath());
    // The folder's destructor puts the variable back, so this does not leak into later tests.
    unsetenv("QV_REGISTRY");
    EXPECT_EQ(registry::DefaultStorePath(), QV_BUILD_REGISTRY_PATH);
}

}  // namespace
