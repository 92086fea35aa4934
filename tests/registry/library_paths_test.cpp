// Where an installation's store lies and how it names the libraries registered in it.
#include "registry/library_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "temp_store.h"

namespace {

// Each row takes the prefix as `programs` followed by `bin_to_prefix`, so "/opt/qv/libexec/bin"
// with "../.." gives "/opt/qv". The store then lies in var/lib under that prefix, except that
// "/usr" itself and "/" both lead to the machine's own /var/lib. The match is on the whole prefix:
// "/usr/local" and a home folder that merely ends in "usr" keep their var inside. Trailing slashes
// change nothing.
TEST(LibraryPathsTest, TheInstallationsStoreLiesInItsStateFolder) {
    struct Case {
        const char* programs;
        const char* bin_to_prefix;
        const char* store;
    } cases[] = {
        {"/usr/bin", "..", "/var/lib/qvsplitter/registry.db"},
        {"/usr/bin/", "..", "/var/lib/qvsplitter/registry.db"},
        {"/bin", "..", "/var/lib/qvsplitter/registry.db"},
        {"/usr/local/bin", "..", "/usr/local/var/lib/qvsplitter/registry.db"},
        {"/opt/qv/bin", "..", "/opt/qv/var/lib/qvsplitter/registry.db"},
        {"/opt/qv/bin", "../", "/opt/qv/var/lib/qvsplitter/registry.db"},
        {"/opt/qv/libexec/bin", "../..", "/opt/qv/var/lib/qvsplitter/registry.db"},
        {"/opt/qv", ".", "/opt/qv/var/lib/qvsplitter/registry.db"},
        {"/home/ann/usr/bin", "..", "/home/ann/usr/var/lib/qvsplitter/registry.db"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registry::InstallationStorePath(c.programs, c.bin_to_prefix), c.store)
            << c.programs << " + " << c.bin_to_prefix;
}

TEST(LibraryPathsTest, TheInstallationsStoreNamesLibrariesFromItsOwnFolder) {
    TempStoreFolder folder;
    const std::string prefix = folder.Folder() + "/prefix";
    const std::string store = prefix + "/var/lib/qvsplitter/registry.db";
    const std::string library = prefix + "/lib/qvsplitter/libA.so";
    std::filesystem::create_directories(prefix + "/var/lib/qvsplitter");
    std::filesystem::create_directories(prefix + "/lib/qvsplitter");
    // `equivalent` compares files that exist, so the library has to be a real file; one byte is
    // enough.
    std::ofstream(library).put('x');

    // The name counts from the store's folder: three steps up from prefix/var/lib/qvsplitter reach
    // the prefix, then lib/qvsplitter leads down.
    const std::string named = registry::PathInStore(store, library, true);
    EXPECT_EQ(named, "../../../lib/qvsplitter/libA.so");
    EXPECT_EQ(registry::PathInStore(store, library, false), library);
    EXPECT_TRUE(std::filesystem::equivalent(registry::PathFromStore(store, named), library));

    // The whole prefix moved: the same entry finds the library in its new place.
    const std::string moved = folder.Folder() + "/elsewhere";
    std::filesystem::rename(prefix, moved);
    EXPECT_TRUE(std::filesystem::equivalent(
        registry::PathFromStore(moved + "/var/lib/qvsplitter/registry.db", named),
        moved + "/lib/qvsplitter/libA.so"));
    // A full path is taken as it is.
    EXPECT_EQ(registry::PathFromStore(store, "/usr/lib/qvsplitter/libA.so"),
              "/usr/lib/qvsplitter/libA.so");
}

}  // namespace
