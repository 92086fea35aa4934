/*
 * Runs the regsvr program as a separate process and checks its exit code, its messages and what it
 * leaves in the registry stores. The tests go through RunRegsvr, which builds a shell command and
 * gathers the output, and then mostly open the store that should have changed with registry::Store
 * and look for the keys of the Trellon library. They cover refused arguments and libraries,
 * unusable stores, registering and unregistering, a library that has been deleted, and the system
 * store. Tests that need another user or the system store's ownership are skipped unless run as
 * root.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../support/child_process.h"
#include "qv_version.h"
#include "registry/store.h"
#include "temp_store.h"

namespace {

// `output` holds standard output and standard error together, in the order they arrived. An
// `exit_code` of -1 means the command could not be started or did not end by exiting.
struct Outcome {
    int exit_code;
    std::string output;
};

// Runs regsvr (or a copy of it) under a time limit, so that a hang fails the test.
Outcome RunRegsvr(const std::string& arguments, const std::string& program = REGSVR_PATH,
                  const std::string& environment = "") {
    // The shell runs this line, so `environment` can be variable assignments, a wrapper such as
    // env or setpriv, or a whole command ending in a semicolon. Only `program` is quoted here;
    // `arguments` goes in as it stands, which is why callers put their own quotes around paths. A
    // run killed after 60 seconds ends with none of the codes 0, 1 or 2 that the tests expect.
    std::string command =
        environment + " timeout -s KILL 60 '" + program + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    Outcome outcome{-1, {}};
    if (!pipe) return outcome;
    // Lines longer than the buffer arrive in pieces of at most 255 characters and are joined again
    // by the appending.
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) outcome.output += buffer;
    // pclose waits for the command to end, and comes after the output is read to its end, so
    // regsvr is not cut off while still writing.
    int status = pclose(pipe);
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// Exit code 2 stands for a command line that makes no sense, 1 for a library that could not be
// handled. The usage rows fix the grammar: each option at most once, options before the library,
// and --version on its own. "lib.so -u" therefore fails although "-u lib.so" has the right form.
TEST(RegsvrTest, ExplainsWhatCannotBeRegistered) {
    TempStoreFolder folder;
    struct Case {
        std::string arguments;
        int exit_code;
        std::string message;
    } cases[] = {
        {"", 2, "usage: regsvr [--system] [-u] LIBRARY"},
        {"--version", 0, std::string("regsvr ") + QV_VERSION + "\n"},
        {"--help", 0, "  --system   change the installation's system store"},
        {"--version lib.so", 2, "usage"},
        {"-x lib.so", 2, "usage"},
        {"-u -u lib.so", 2, "usage"},
        {"--system --system lib.so", 2, "usage"},
        {"lib.so -u", 2, "usage"},
        {"'" + folder.Folder() + "/missing.so'", 1, "could not be loaded"},
        {std::string("'") + NO_ENTRY_LIBRARY + "'", 1,
         "the entry point DllRegisterServer was not found"},
        {std::string("-u '") + NO_ENTRY_LIBRARY + "'", 1,
         "the entry point DllUnregisterServer was not found"},
    };
    for (const Case& c : cases) {
        Outcome outcome = RunRegsvr(c.arguments);
        EXPECT_EQ(outcome.exit_code, c.exit_code) << c.arguments;
        // Messages are matched as parts of the output, so a row names only the words that matter
        // and other text around them may change.
        EXPECT_NE(outcome.output.find(c.message), std::string::npos)
            << c.arguments << ": " << outcome.output;
    }
}

TEST(RegsvrTest, LoadsOnlyPlainLibrariesOfTrustedOwners) {
    TempStoreFolder folder;
    const std::string fifo = folder.Folder() + "/libPipe.so";
    // Opening a pipe for reading blocks until someone writes to it, so regsvr has to look at the
    // file's type before it loads anything. If it did not, the time limit would end the run.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string open = folder.Folder() + "/libOpen.so";
    std::filesystem::copy_file(TRELLON_LIBRARY, open);
    // The copy is a working library, so its mode is the only reason left to refuse it. chmod sets
    // that mode exactly, whatever the umask.
    chmod(open.c_str(), 0777);
    for (const auto& [library, message] :
         {std::pair{fifo, "is not a regular file"}, {open, "can be changed by other users"}}) {
        Outcome outcome = RunRegsvr("'" + library + "'");
        EXPECT_EQ(outcome.exit_code, 1) << library << ": " << outcome.output;
        EXPECT_NE(outcome.output.find(message), std::string::npos) << outcome.output;
    }
    // Opening for writing creates a store where there is none, so this works even if the refused
    // runs never made one. The missing key shows that neither library got as far as registering.
    std::unique_ptr<registry::Store> store;
    ASSERT_EQ(registry::Store::Open(folder.StorePath(), store), S_OK);
    EXPECT_FALSE(store->KeyExists(registry::Hive::ClassesRoot, "Trellon.TrellonObj"));
}

TEST(RegsvrTest, AStoreThatCannotBeUsedIsNamedWithItsReason) {
    TempStoreFolder folder;
    // The test writes the store file itself before regsvr runs, so its folder has to be there
    // first.
    std::filesystem::create_directories(folder.Folder() + "/store");
    struct Case {
        const char* name;
        const char* content;
        std::filesystem::perms mode;
        std::string reason;
    } cases[] = {
        {"damaged", "not a database at all, just some text", std::filesystem::perms(0600),
         "file is not a database"},
        {"open to others", "", std::filesystem::perms(0666), folder.StorePath() + ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        { std::ofstream(folder.StorePath()) << c.content; }
        // The second row writes into the file the first one left, which keeps its 0600, so the
        // mode has to be set anew in each round.
        std::filesystem::permissions(folder.StorePath(), c.mode);
        Outcome outcome = RunRegsvr(std::string("'") + TRELLON_LIBRARY + "'");
        EXPECT_EQ(outcome.exit_code, 1) << outcome.output;
        // Naming the entry point shows that the library was loaded and the failure came from its
        // registration.
        EXPECT_NE(outcome.output.find("DllRegisterServer in"), std::string::npos);
        EXPECT_NE(outcome.output.find(c.reason), std::string::npos) << outcome.output;
    }
}

TEST(RegsvrTest, AnInstalledCopyUsesThePerUserStore) {
    TempStoreFolder folder;
    // The copy lies outside the build's folder, so regsvr cannot take itself for a program of the
    // build and use the build's store.
    const std::string program = folder.Folder() + "/bin/regsvr";
    std::filesystem::create_directories(folder.Folder() + "/bin");
    std::filesystem::copy_file(REGSVR_PATH, program);
    const std::string data = folder.Folder() + "/data";
    // With QV_REGISTRY removed, only XDG_DATA_HOME is left to say where the store goes. The data
    // folder does not exist yet, so regsvr has to create it.
    Outcome outcome = RunRegsvr(std::string("'") + TRELLON_LIBRARY + "'", program,
                                "env -u QV_REGISTRY XDG_DATA_HOME='" + data + "'");
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    std::unique_ptr<registry::Store> store;
    // This open would create an empty store if regsvr had written elsewhere, so its success proves
    // little; the key below is the real check.
    ASSERT_EQ(registry::Store::Open(data + "/QvSplitter/registry.db", store), S_OK);
    EXPECT_TRUE(store->KeyExists(registry::Hive::ClassesRoot, "Trellon.TrellonObj"))
        << "registered into the user's own store, not into the build's";
}

TEST(RegsvrTest, RegistersAndUnregistersALibrary) {
    TempStoreFolder folder;
    Outcome outcome = RunRegsvr(std::string("'") + TRELLON_LIBRARY + "'");
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("succeeded"), std::string::npos);
    std::unique_ptr<registry::Store> store;
    // The store stays open while a second regsvr process changes it, so the last check also shows
    // that an open store sees what others have committed.
    ASSERT_EQ(registry::Store::Open(folder.StorePath(), store), S_OK);
    EXPECT_TRUE(store->KeyExists(registry::Hive::ClassesRoot, "Trellon.TrellonObj"));

    outcome = RunRegsvr(std::string("-u '") + TRELLON_LIBRARY + "'");
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_FALSE(store->KeyExists(registry::Hive::ClassesRoot, "Trellon.TrellonObj"));
}

TEST(RegsvrTest, UnregisteringAGoneLibraryRemovesTheEntriesThatNameIt) {
    TempStoreFolder folder;
    // A copy is registered under its own path, so that it can be deleted without touching the
    // library the other tests use.
    const std::string library = folder.Folder() + "/prefix/lib/libTrellon.so";
    std::filesystem::create_directories(folder.Folder() + "/prefix/lib");
    std::filesystem::copy_file(TRELLON_LIBRARY, library);
    Outcome outcome = RunRegsvr("'" + library + "'");
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    std::filesystem::remove_all(folder.Folder() + "/prefix");

    // The file is gone, so its DllUnregisterServer cannot be called. regsvr has to find the
    // entries by the path they name, which is why the same path is given as at registration.
    outcome = RunRegsvr("-u '" + library + "'");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("is gone; its entries were removed"), std::string::npos)
        << outcome.output;
    std::unique_ptr<registry::Store> store;
    ASSERT_EQ(registry::Store::Open(folder.StorePath(), store), S_OK);
    // The list takes in each kind of entry: names of classes with and without a version, a class,
    // a type library and an interface. The last two are reached through the type library's id.
    for (const char* key : {"Trellon.TrellonObj", "Trellon.TrellonObj.1", "Trellon.StringList",
                            "CLSID\\{22C86AA4-92CE-4620-8EA9-01C394F05CBC}",
                            "TypeLib\\{73D77525-0DC4-41A9-9690-E34D2F21B339}",
                            "Interface\\{AC14B81A-CB8E-4B37-885E-5713C0BF3B04}"})
        EXPECT_FALSE(store->KeyExists(registry::Hive::ClassesRoot, key)) << key;
    // Only the library's own keys go; the parent they lay under stays.
    EXPECT_TRUE(store->KeyExists(registry::Hive::ClassesRoot, "CLSID"));

    // Unregistering again is no error: with no entry left that names the path, regsvr says so and
    // still exits with 0.
    outcome = RunRegsvr("-u '" + library + "'");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("nothing in"), std::string::npos) << outcome.output;
}

TEST(RegsvrTest, TheSystemStoreIsReadableByEveryoneWhateverTheUmask) {
    if (geteuid() != 0) GTEST_SKIP() << "only root registers into the system store";
    TempStoreFolder user;
    TempSystemStore system;
    // A umask of 077 would cut a new file's 0644 down to 0600 and a folder's 0755 to 0700, so the
    // modes expected below hold only if regsvr sets them regardless of it.
    Outcome outcome =
        RunRegsvr(std::string("--system '") + TRELLON_LIBRARY + "'", REGSVR_PATH, "umask 077;");
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    struct stat st {};
    ASSERT_EQ(stat(system.StorePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // The folder matters as much as the file: without its search bit for others, nobody else could
    // reach a readable store inside.
    ASSERT_EQ(stat((system.Folder() + "/store").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST(RegsvrTest, AUsersOwnInstallationKeepsItsRegistrationsInItsOwnStore) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    TempStoreFolder folder;
    // The other user has to pass through this folder to reach the prefix.
    chmod(folder.Folder().c_str(), 0755);
    const std::string prefix = folder.Folder() + "/prefix";
    for (const char* sub : {"/bin", "/lib"}) std::filesystem::create_directories(prefix + sub);
    std::filesystem::copy_file(REGSVR_PATH, prefix + "/bin/regsvr");
    std::filesystem::copy_file(TRELLON_LIBRARY, prefix + "/lib/libTrellon.so");
    // The empty entry is the prefix itself. Its owner must be able to create the store's folders
    // in it.
    for (const char* path : {"", "/bin", "/lib", "/bin/regsvr", "/lib/libTrellon.so"})
        ASSERT_EQ(chown((prefix + path).c_str(), kNobody, kNobody), 0) << path;

    // Without QV_SYSTEM_REGISTRY the store is found from the program's own folder. QV_REGISTRY
    // names a place that cannot be used, so falling back to the per-user store would show as a
    // failure.
    const std::string as_owner =
        "env -u QV_SYSTEM_REGISTRY QV_REGISTRY=/nonexistent/registry.db "
        "setpriv --reuid=65534 --regid=65534 --clear-groups";
    Outcome outcome =
        RunRegsvr("--system '" + prefix + "/lib/libTrellon.so'", prefix + "/bin/regsvr", as_owner);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    const std::string store_path = prefix + "/bin/" + SYSTEM_STORE_FROM_PROGRAMS;
    struct stat st {};
    ASSERT_EQ(stat(store_path.c_str(), &st), 0) << store_path;
    EXPECT_EQ(st.st_uid, kNobody);
    // Read as its owner: root trusts no store of another user's.
    int code = RunInChild([&store_path] {
        // The groups go first, because after setuid the process no longer has the right to change
        // them. The code 100 keeps a failure here apart from the results 1 and 2.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) return 100;
        std::unique_ptr<registry::Store> store;
        if (registry::Store::Open(store_path, store, nullptr, registry::Access::Read) != S_OK)
            return 1;
        auto library =
            store->QueryString(registry::Hive::ClassesRoot,
                               "CLSID\\{22C86AA4-92CE-4620-8EA9-01C394F05CBC}\\InprocServer32");
        // The steps lead from the store's folder up to the prefix and down to lib, so the entry
        // holds wherever the prefix is moved.
        return library == "../../../lib/libTrellon.so" ? 0 : 2;
    });
    EXPECT_EQ(code, 0) << "1: unreadable, 2: not named relative to the store";
}

TEST(RegsvrTest, SystemRegistrationIsRootsAndReadableByEveryone) {
    if (geteuid() != 0) GTEST_SKIP() << "only root registers into the system store";
    TempStoreFolder user;
    TempSystemStore system;
    const std::string library = std::string("'") + TRELLON_LIBRARY + "'";
    Outcome outcome = RunRegsvr("--system " + library);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    struct stat st {};
    ASSERT_EQ(stat(system.StorePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_FALSE(std::filesystem::exists(user.StorePath())) << "the user's store is left alone";
    std::unique_ptr<registry::Store> store;
    ASSERT_EQ(registry::Store::Open(system.StorePath(), store, nullptr, registry::Access::Read),
              S_OK);
    EXPECT_TRUE(store->KeyExists(registry::Hive::ClassesRoot, "Trellon.TrellonObj"));

    // The same call without root's rights has to be turned down before it changes anything; the
    // key is looked up again below to prove it.
    outcome = RunRegsvr("--system -u " + library, REGSVR_PATH,
                        "setpriv --reuid=65534 --regid=65534 --clear-groups");
    EXPECT_EQ(outcome.exit_code, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("only root can change the system registry store"),
              std::string::npos)
        << outcome.output;
    EXPECT_TRUE(store->KeyExists(registry::Hive::ClassesRoot, "Trellon.TrellonObj"));

    // Installed, it finds the system store in the library folder beside its own folder.
    const std::string program = system.Folder() + "/prefix/bin/regsvr";
    std::filesystem::create_directories(system.Folder() + "/prefix/bin");
    std::filesystem::copy_file(REGSVR_PATH, program);
    // QV_SYSTEM_REGISTRY is unset for this run only, so the copy has to work out the store from
    // its own place. This fills a second store, apart from the one open in `store`.
    outcome = RunRegsvr("--system " + library, program, "env -u QV_SYSTEM_REGISTRY");
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    std::unique_ptr<registry::Store> installed;
    ASSERT_EQ(registry::Store::Open(system.Folder() + "/prefix/bin/" + SYSTEM_STORE_FROM_PROGRAMS,
                                    installed, nullptr, registry::Access::Read),
              S_OK);
    EXPECT_TRUE(installed->KeyExists(registry::Hive::ClassesRoot, "Trellon.TrellonObj"));

    // The options come in the other order here, and both orders are accepted. This run is back on
    // the first store, so the key is checked in `store` and not in `installed`.
    outcome = RunRegsvr("-u --system " + library);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_FALSE(store->KeyExists(registry::Hive::ClassesRoot, "Trellon.TrellonObj"));
}

}  // namespace
