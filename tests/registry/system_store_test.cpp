// The installation's system store: root's, readable by everyone, consulted after the user's own.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "../support/child_process.h"
#include "registry/lookup.h"
#include "registry/store.h"
#include "temp_store.h"

namespace {

using registry::Hive;

// Write and LookUp share this key, so a lookup can only differ by store and hive.
const std::string kKey = "CLSID\\{0D000000-0000-0000-0000-000000000001}\\InprocServer32";

// The mask keeps the sticky and set-id bits too. A failed stat gives 0, which matches none of the
// expected modes.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class SystemStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "a system store belongs to root";
    }
    // Writes the key's default value. The store closes on return, so the file is at rest before a
    // test checks its mode, spoils it or looks it up.
    static HRESULT Write(const std::string& path, Hive hive, const std::string& text) {
        std::unique_ptr<registry::Store> store;
        HRESULT hr = registry::Store::Open(path, store);
        return FAILED(hr) ? hr : store->SetValue(hive, kKey, "", registry::Value::String(text));
    }
    // What a program finds for the key: the library, "<none>" or "<error>".
    static std::string LookUp(Hive hive = Hive::ClassesRoot) {
        std::string text;
        HRESULT hr = registry::LookUpString(hive, kKey, "", text);
        return hr == S_OK ? text : hr == S_FALSE ? "<none>" : "<error>";
    }
    std::string SystemFolder() const { return system_.Folder() + "/store"; }

    // The two folders set different variables, QV_REGISTRY and QV_SYSTEM_REGISTRY, so a lookup
    // meets both test stores.
    TempStoreFolder user_;
    TempSystemStore system_;
};

TEST_F(SystemStoreTest, IsMadeForEveryoneToReadAndOnlyRootToChange) {
    ASSERT_EQ(Write(system_.StorePath(), Hive::ClassesRoot, "/system/libA.so"), S_OK);
    EXPECT_EQ(ModeOf(system_.StorePath()), 0644u);
    EXPECT_EQ(ModeOf(SystemFolder()), 0755u);
    // Spelled another way, it is still the system store: opening it keeps it readable by all.
    std::unique_ptr<registry::Store> store;
    // A user's store is narrowed to 0600 on opening, so taking this spelling for one would shut
    // other users out.
    ASSERT_EQ(registry::Store::Open(SystemFolder() + "/../store/./registry.db", store), S_OK);
    store.reset();
    EXPECT_EQ(ModeOf(system_.StorePath()), 0644u);

    const std::string path = system_.StorePath();
    // Giving up root cannot be undone, so it happens in a child and the parent can still clean up.
    int code = RunInChild([&path] {
        // The order matters: after setuid the process may no longer change its groups. 100 marks a
        // failed set-up, apart from the two results tested.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) return 100;
        setenv("QV_REGISTRY", "/nonexistent/qv/registry.db", 1);  // a user with no store yet
        if (LookUp() != "/system/libA.so") return 1;
        std::unique_ptr<registry::Store> writable;
        if (registry::Store::Open(path, writable) != REGDB_E_READREGDB) return 2;
        return 0;
    });
    EXPECT_EQ(code, 0) << "1: not found by another user, 2: writable by them";
}

TEST_F(SystemStoreTest, RefusesAStoreOthersCouldChange) {
    const std::string file = system_.StorePath(), folder = SystemFolder();
    const std::string journal = file + "-journal";
    // Each case spoils one thing in a good store and names the words the error must contain.
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* message;
    } cases[] = {
        {"group-writable file", [&] { chmod(file.c_str(), 0664); }, "changed by other users"},
        {"world-writable file", [&] { chmod(file.c_str(), 0646); }, "changed by other users"},
        {"group-writable folder", [&] { chmod(folder.c_str(), 0775); }, "changed by other users"},
        {"sticky open folder", [&] { chmod(folder.c_str(), 01777); }, "changed by other users"},
        {"file of another user", [&] { EXPECT_EQ(chown(file.c_str(), kNobody, 0), 0); },
         "does not belong to root"},
        {"folder of another user", [&] { EXPECT_EQ(chown(folder.c_str(), kNobody, 0), 0); },
         "does not belong to root"},
        {"journal of another user",
         [&] {
             // Only the journal changes owner; the store file and its folder stay root's, so the
             // refusal must come from checking the journal itself.
             std::ofstream(journal).put('x');
             EXPECT_EQ(chown(journal.c_str(), kNobody, 0), 0);
         },
         "does not belong to root"},
    };
    for (const Case& c : cases) {
        // Starting from nothing keeps one case's modes and owners out of the next; Write then
        // makes the folder and file again.
        std::filesystem::remove_all(folder);
        ASSERT_EQ(Write(file, Hive::ClassesRoot, "/system/libA.so"), S_OK);
        c.spoil();
        EXPECT_EQ(LookUp(), "<error>") << c.what;
        std::unique_ptr<registry::Store> store;
        std::string error;
        // Even reading is refused. This second open is there for the message, which LookUp does
        // not return.
        EXPECT_EQ(registry::Store::Open(file, store, &error, registry::Access::Read),
                  REGDB_E_READREGDB)
            << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(SystemStoreTest, TheUsersOwnRegistrationComesFirst) {
    // With neither store written yet, the lookup finds nothing, and that is not an error.
    EXPECT_EQ(LookUp(), "<none>");
    ASSERT_EQ(Write(system_.StorePath(), Hive::ClassesRoot, "/system/libA.so"), S_OK);
    EXPECT_EQ(LookUp(), "/system/libA.so");
    ASSERT_EQ(Write(user_.StorePath(), Hive::ClassesRoot, "/home/user/libA.so"), S_OK);
    // The system entry is still in place, so this shows precedence, not replacement.
    EXPECT_EQ(LookUp(), "/home/user/libA.so");

    // A user's own settings are never taken from the system store.
    ASSERT_EQ(Write(system_.StorePath(), Hive::CurrentUser, "/system/libA.so"), S_OK);
    // The user's store has the key only under ClassesRoot, so any text found here could only have
    // come from the system store.
    EXPECT_EQ(LookUp(Hive::CurrentUser), "<none>");

    // A user store that cannot be trusted is an error, not a reason to skip its overrides.
    chmod((user_.Folder() + "/store").c_str(), 0777);
    // The system store still holds the key, so skipping the user's store would give
    // "/system/libA.so" here.
    EXPECT_EQ(LookUp(), "<error>");
}

}  // namespace
