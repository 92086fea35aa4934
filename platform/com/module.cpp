// The module lock count. Each shared library that links the object model has its own copy.
#include "module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <atomic>

namespace {
std::atomic<long> lock_count{0};
}

namespace com {

void LockModule() noexcept { lock_count.fetch_add(1); }
void UnlockModule() noexcept { lock_count.fetch_sub(1); }
long ModuleLockCount() noexcept { return lock_count.load(); }

std::string ModuleFilePath(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    // If realpath fails, the loader's own path is returned, which may be relative or hold links.
    return realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
}

void* ModuleEntryBeside(const void* address, const std::string& file_name, const char* entry,
                        std::string* error) {
    const std::string beside = ModuleFilePath(address);
    const size_t slash = beside.rfind('/');
    // An empty path from ModuleFilePath has no slash either, so a failed lookup ends here too.
    if (slash == std::string::npos) {
        *error = "the folder of the program's libraries is not known";
        return nullptr;
    }
    // With /opt/a/libx.so and liby.so this gives /opt/a/liby.so; its slash makes dlopen skip the
    // library search path.
    const std::string path = beside.substr(0, slash + 1) + file_name;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* found = module ? dlsym(module, entry) : nullptr;
    if (!found) {
        // Reading dlerror clears it, hence one call; it gives null when the symbol exists with a
        // null address.
        const char* why = dlerror();
        *error = why ? why : path + " has no entry point " + entry;
    }
    return found;
}

}  // namespace com
