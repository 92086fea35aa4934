// Removal of a gone library's entries: classes, their ProgIDs, its type libraries and their
// interfaces, all in one transaction.
#include "registry/stale_entries.h"

#include <strings.h>

#include <filesystem>
#include <set>

#include "registry/library_paths.h"

namespace registry {
namespace {

namespace fs = std::filesystem;

using Names = std::set<std::string>;

// Paths compared as the system would resolve them, as far as their folders still exist.
std::string Comparable(const std::string& path) {
    std::error_code ignored;
    return fs::weakly_canonical(path, ignored).lexically_normal().string();
}

// `library` must already have gone through Comparable, because Holds applies it only to the stored
// side. The two references must outlive the search.
struct Search {
    Store& store;
    const std::string& store_path;
    std::string library;

    // A stored value may be relative to the store's folder, so it is made a full path before the
    // comparison. With the store in /opt/qv/var/lib/qvsplitter, "../../../lib/a.so" matches
    // /opt/qv/lib/a.so. A key without a string value never matches.
    bool Holds(const std::string& key) {
        auto value = store.QueryString(Hive::ClassesRoot, key);
        return value && Comparable(PathFromStore(store_path, *value)) == library;
    }
    // The classes served by the library.
    Names Classes() {
        Names found;
        for (const std::string& clsid : store.SubKeys(Hive::ClassesRoot, "CLSID"))
            if (Holds("CLSID\\" + clsid + "\\InprocServer32")) found.insert(clsid);
        return found;
    }
    // The type libraries (LIBID\version) held in the library's file.
    Names TypeLibraries() {
        // A set, since one file may be named under both platforms of the same version and must be
        // listed once.
        Names found;
        for (const std::string& libid : store.SubKeys(Hive::ClassesRoot, "TypeLib"))
            for (const std::string& version : store.SubKeys(Hive::ClassesRoot, "TypeLib\\" + libid))
                for (const char* platform : {"linux64", "linux32"})
                    if (Holds("TypeLib\\" + libid + "\\" + version + "\\0\\" + platform))
                        found.insert(libid + "\\" + version);
        return found;
    }
};

// Identifiers read from values may differ in letter case from the key names collected in the sets,
// so a plain set lookup could miss them.
bool CaseInsensitiveIn(const Names& names, const std::string& name) {
    for (const std::string& n : names)
        if (n.size() == name.size() && strncasecmp(n.c_str(), name.c_str(), n.size()) == 0)
            return true;
    return false;
}

}  // namespace

HRESULT RemoveEntriesOf(Store& store, const std::string& store_path, const std::string& library) {
    Search search{store, store_path, Comparable(library)};
    // Both sets are complete before the first deletion, as the steps below work from these names
    // and not from the paths.
    const Names classes = search.Classes(), typelibs = search.TypeLibraries();
    if (classes.empty() && typelibs.empty()) return S_FALSE;
    Names libids;
    // Cuts the version off: "{L}\1.0" and "{L}\2.0" both give "{L}".
    for (const std::string& typelib : typelibs)
        libids.insert(typelib.substr(0, typelib.find('\\')));
    return store.Transaction([&]() -> HRESULT {
        // ProgIDs: the top-level keys whose CLSID leads to a removed class.
        for (const std::string& key : store.SubKeys(Hive::ClassesRoot, "")) {
            auto clsid = store.QueryString(Hive::ClassesRoot, key + "\\CLSID");
            // CLSID is itself a top-level key and holds every class, so it must never be taken for
            // a ProgID.
            if (key != "CLSID" && clsid && CaseInsensitiveIn(classes, *clsid) &&
                FAILED(store.DeleteKey(Hive::ClassesRoot, key)))
                return REGDB_E_WRITEREGDB;
        }
        for (const std::string& clsid : classes)
            if (FAILED(store.DeleteKey(Hive::ClassesRoot, "CLSID\\" + clsid)))
                return REGDB_E_WRITEREGDB;
        for (const std::string& iid : store.SubKeys(Hive::ClassesRoot, "Interface")) {
            std::string key = "Interface\\" + iid;
            // An interface names no library file; only the LIBID in its TypeLib subkey ties it to
            // one.
            auto libid = store.QueryString(Hive::ClassesRoot, key + "\\TypeLib");
            if (libid && CaseInsensitiveIn(libids, *libid) &&
                FAILED(store.DeleteKey(Hive::ClassesRoot, key)))
                return REGDB_E_WRITEREGDB;
        }
        for (const std::string& typelib : typelibs) {
            std::string key = "TypeLib\\" + typelib;
            if (FAILED(store.DeleteKey(Hive::ClassesRoot, key))) return REGDB_E_WRITEREGDB;
            std::string libid = "TypeLib\\" + typelib.substr(0, typelib.find('\\'));
            // The LIBID key goes only with its last version. If 2.0 belongs to another library,
            // removing 1.0 leaves the key in place.
            if (store.SubKeys(Hive::ClassesRoot, libid).empty() &&
                FAILED(store.DeleteKey(Hive::ClassesRoot, libid)))
                return REGDB_E_WRITEREGDB;
        }
        return S_OK;
    });
}

}  // namespace registry
