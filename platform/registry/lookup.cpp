// The user's store, then the system store, each opened for reading only.
#include "registry/lookup.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <mutex>

#include "registry/library_paths.h"

namespace registry {
namespace {

// Kept per process, not per thread: this code is also in libraries that are loaded and
// unloaded again, which must not leave thread-local storage behind.
std::mutex g_failure_mutex;
std::string g_failure;

void SetFailure(std::string text) {
    std::lock_guard lock(g_failure_mutex);
    g_failure = std::move(text);
}

HRESULT ReadFrom(const std::string& path, Hive hive, std::string_view key, std::string_view name,
                 std::optional<Value>& value) {
    value.reset();
    if (path.empty()) return S_FALSE;  // no home folder: there is no user store to ask
    std::unique_ptr<Store> store;
    std::string error;
    if (FAILED(Store::Open(path, store, &error, Access::Read))) {
        SetFailure(error.empty() ? path + ": cannot be opened" : error);
        return REGDB_E_READREGDB;
    }
    HRESULT hr = store->ReadValue(hive, key, name, value);
    if (hr == REGDB_E_READREGDB) SetFailure(path + ": cannot be read; it may be damaged");
    return hr;
}

}  // namespace

HRESULT LookUpValue(Hive hive, std::string_view path, std::string_view name,
                    std::optional<Value>& value) {
    HRESULT hr = ReadFrom(DefaultStorePath(), hive, path, name, value);
    if (hr != S_FALSE || hive == Hive::CurrentUser) return hr;
    return ReadFrom(SystemStorePath(), hive, path, name, value);
}

HRESULT LookUpLibrary(std::string_view key, std::string& library) {
    library.clear();
    for (const std::string& store : {DefaultStorePath(), SystemStorePath()}) {
        std::optional<Value> value;
        HRESULT hr = ReadFrom(store, Hive::ClassesRoot, key, "", value);
        if (FAILED(hr)) return hr;
        if (hr != S_OK || value->type != ValueType::String) continue;
        std::string path = PathFromStore(store, value->text);
        struct stat st {};
        bool gone = stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
        if (library.empty()) library = path;
        // An entry left by an installation since deleted: the next store may have a live one.
        if (!gone) {
            library = path;
            return S_OK;
        }
    }
    return library.empty() ? S_FALSE : S_OK;
}

std::string LastLookUpFailure() {
    std::lock_guard lock(g_failure_mutex);
    return g_failure;
}

HRESULT LookUpString(Hive hive, std::string_view path, std::string_view name, std::string& text) {
    text.clear();
    std::optional<Value> value;
    HRESULT hr = LookUpValue(hive, path, name, value);
    if (hr != S_OK) return hr;
    if (value->type != ValueType::String) return S_FALSE;
    text = std::move(value->text);
    return S_OK;
}

}  // namespace registry
