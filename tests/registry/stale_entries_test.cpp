// Entries that name a library since deleted: they give way to the next store's, and
// `regsvr -u` on the gone file removes them.
#include "registry/stale_entries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "registry/library_paths.h"
#include "registry/lookup.h"
#include "temp_store.h"

namespace {

using registry::Hive;
using registry::Value;

// Both stores get their entry under this one key, so that a lookup has to choose between them.
const std::string kServer = "CLSID\\{0D000000-0000-0000-0000-000000000002}\\InprocServer32";

// Writes `library` as the default value of kServer in the store at `store_path`, creating the
// store if needed and replacing an earlier name. The store is closed again on return, so lookups
// that follow open it afresh. The result is the first failure, or that of SetValue.
HRESULT Name(const std::string& store_path, const std::string& library) {
    std::unique_ptr<registry::Store> store;
    HRESULT hr = registry::Store::Open(store_path, store);
    return FAILED(hr) ? hr
                      : store->SetValue(Hive::ClassesRoot, kServer, "", Value::String(library));
}

// Folds the result and the path into one string, so that a failed comparison shows which it was.
// S_FALSE means that no store has an entry, which is different from an error.
std::string LookUp() {
    std::string library;
    HRESULT hr = registry::LookUpLibrary(kServer, library);
    return hr == S_OK ? library : hr == S_FALSE ? "<none>" : "<error>";
}

// Gives each test a user's store and a system store of its own, both of which LookUp consults.
class StaleEntriesTest : public ::testing::Test {
protected:
    // Makes a one-byte file and returns its full path. It is no real library, but these tests only
    // ask whether the file exists.
    std::string Library(const std::string& name) {
        std::string path = user_.Folder() + "/" + name;
        std::ofstream(path).put('x');
        return path;
    }

    TempStoreFolder user_;
    TempSystemStore system_;
};

TEST_F(StaleEntriesTest, AGoneLibraryGivesWayToTheNextStores) {
    const std::string live = Library("libLive.so"), mine = Library("libMine.so");
    // Neither this file nor its folder is ever created, so the entry is stale from the start.
    const std::string gone = user_.Folder() + "/deleted-prefix/lib/libGone.so";
    ASSERT_EQ(Name(system_.StorePath(), live), S_OK);
    ASSERT_EQ(Name(user_.StorePath(), gone), S_OK);
    EXPECT_EQ(LookUp(), live);

    ASSERT_EQ(Name(user_.StorePath(), mine), S_OK);
    EXPECT_EQ(LookUp(), mine) << "a live user entry still comes first";

    // Gone everywhere: the first one named, so that loading it says what is missing.
    std::filesystem::remove(live);
    // Now the user's store names `gone` and the system store names the deleted `live`. With no
    // live file to prefer, the user's entry wins again by its place in the order.
    ASSERT_EQ(Name(user_.StorePath(), gone), S_OK);
    EXPECT_EQ(LookUp(), gone);
}

TEST_F(StaleEntriesTest, ARelativeNameIsTakenFromItsStoresFolder) {
    const std::string live = Library("libLive.so");
    std::filesystem::create_directories(system_.Folder() + "/store");
    const std::string named = registry::PathInStore(system_.StorePath(), live, true);
    // Two steps lead up from the system store's folder to the parent both temporary folders share,
    // and from there the name goes down into the user's folder.
    ASSERT_EQ(named,
              "../../" + std::filesystem::path(user_.Folder()).filename().string() + "/libLive.so");
    ASSERT_EQ(Name(system_.StorePath(), named), S_OK);
    // The looked-up path may still contain the upward steps, so the files are compared and not the
    // text.
    EXPECT_TRUE(std::filesystem::equivalent(LookUp(), live)) << LookUp();
}

TEST_F(StaleEntriesTest, RemovesOnlyTheGoneLibrarysClassesProgIdsAndTypeLibraries) {
    const std::string gone = user_.Folder() + "/libGone.so", other = Library("libOther.so");
    std::unique_ptr<registry::Store> store;
    ASSERT_EQ(registry::Store::Open(user_.StorePath(), store), S_OK);
    const std::string a = "{0A000000-0000-0000-0000-00000000000A}";
    const std::string b = "{0B000000-0000-0000-0000-00000000000B}";
    const std::string libid = "{0C000000-0000-0000-0000-00000000000C}";
    // The rows form two chains. `gone` is named by class `a` and by the type library `libid`;
    // Gone.Thing hangs on `a`, and the first interface on `libid`. Class `b`, Other.Thing and the
    // second interface lead elsewhere and have to survive. Only two rows hold the path itself, so
    // the rest can be found only by following the ids.
    const struct {
        std::string key, value;
    } entries[] = {
        {"CLSID\\" + a + "\\InprocServer32", gone},
        {"CLSID\\" + b + "\\InprocServer32", other},
        {"Gone.Thing", "Gone"},
        {"Gone.Thing\\CLSID", a},
        {"Other.Thing\\CLSID", b},
        {"TypeLib\\" + libid + "\\1.0\\0\\linux64", gone},
        {"Interface\\{0D000000-0000-0000-0000-00000000000D}\\TypeLib", libid},
        {"Interface\\{0E000000-0000-0000-0000-00000000000E}\\TypeLib",
         "{0F000000-0000-0000-0000-00000000000F}"},
    };
    for (const auto& e : entries)
        ASSERT_EQ(store->SetValue(Hive::ClassesRoot, e.key, "", Value::String(e.value)), S_OK);

    EXPECT_EQ(registry::RemoveEntriesOf(*store, user_.StorePath(), gone), S_OK);
    // Whole keys have to go, not just the values that matched: Gone.Thing also has a value of its
    // own, which never mentions the library.
    for (const std::string& key :
         {"CLSID\\" + a, std::string("Gone.Thing"), "TypeLib\\" + libid,
          std::string("Interface\\{0D000000-0000-0000-0000-00000000000D}")})
        EXPECT_FALSE(store->KeyExists(Hive::ClassesRoot, key)) << key;
    for (const std::string& key :
         {"CLSID\\" + b, std::string("Other.Thing"),
          std::string("Interface\\{0E000000-0000-0000-0000-00000000000E}")})
        EXPECT_TRUE(store->KeyExists(Hive::ClassesRoot, key)) << key;
    // S_FALSE says that nothing was left to remove, so a caller can tell a repeat from a first
    // removal.
    EXPECT_EQ(registry::RemoveEntriesOf(*store, user_.StorePath(), gone), S_FALSE);
}

}  // namespace
