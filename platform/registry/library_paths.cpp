// Paths of registered libraries, as stores hold them.
#include "registry/library_paths.h"

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "registry/store.h"

namespace registry {
namespace {

namespace fs = std::filesystem;

// The folder of a store, with its links resolved where it exists.
fs::path StoreFolder(const std::string& store_path) {
    fs::path folder = fs::path(store_path).parent_path();
    char resolved[PATH_MAX];
    return realpath(folder.c_str(), resolved) ? fs::path(resolved) : folder;
}

}  // namespace

std::string InstallationStorePath(const std::string& program_folder,
                                  const std::string& bin_to_prefix) {
    fs::path prefix = (fs::path(program_folder) / bin_to_prefix).lexically_normal();
    std::string text = prefix.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text == "/" || text == "/usr") text.clear();
    return text + "/var/lib/qvsplitter/registry.db";
}

std::string PathInStore(const std::string& store_path, const std::string& library, bool relative) {
    if (!relative || library.empty() || library.front() != '/') return library;
    fs::path folder = StoreFolder(store_path);
    if (!folder.is_absolute()) return library;
    return fs::path(library).lexically_relative(folder).string();
}

std::string PathFromStore(const std::string& store_path, const std::string& value) {
    if (value.empty() || value.front() == '/') return value;
    // Joined, not normalised: the system resolves ".." after the links, as the store's own
    // folder really lies.
    return (fs::path(store_path).parent_path() / value).string();
}

std::string PathInDefaultStore(const std::string& library) {
    std::string store = DefaultStorePath();
    return PathInStore(store, library, ScopeOf(store) == Scope::System);
}

}  // namespace registry
