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
    return realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
}

void* LoadModuleBeside(const void* address, const std::string& file_name, std::string* error) {
    const std::string beside = ModuleFilePath(address);
    const size_t slash = beside.rfind('/');
    if (slash == std::string::npos) {
        if (error) *error = "the folder of the loaded libraries is not known";
        return nullptr;
    }
    const std::string path = beside.substr(0, slash + 1) + file_name;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module && error) {
        const char* why = dlerror();
        *error = why ? why : "cannot load " + path;
    }
    return module;
}

}  // namespace com
