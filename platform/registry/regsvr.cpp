// regsvr: registers a component library into the registry store (`regsvr LIB`) or removes its
// entries again (`regsvr -u LIB`) by calling its DllRegisterServer / DllUnregisterServer. With
// --system it changes the installation's system store instead of the user's (root only).
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "com/activation.h"
#include "com/types.h"
#include "registry/store.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: regsvr [--system] [-u] LIBRARY\n");
    return 2;
}

struct Arguments {
    bool system = false;
    bool unregister = false;
    std::string library;
};

bool Parse(int argc, char** argv, Arguments& arguments) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--system") == 0 && !arguments.system)
            arguments.system = true;
        else if (std::strcmp(argv[i], "-u") == 0 && !arguments.unregister)
            arguments.unregister = true;
        else if (argv[i][0] == '-' || i != argc - 1)
            return false;
        else
            arguments.library = argv[i];
    }
    return !arguments.library.empty();
}

// Points the component's own store lookups at the system store.
bool ChooseSystemStore() {
    std::string path = registry::SystemStorePath();
    if (geteuid() != 0) {
        std::fprintf(stderr, "regsvr: only root can change the system registry store %s.\n",
                     path.c_str());
        return false;
    }
    if (path.empty()) {
        std::fprintf(stderr, "regsvr: the system registry store could not be located.\n");
        return false;
    }
    return setenv("QV_REGISTRY", path.c_str(), 1) == 0;
}

// Why a registration failed, when the store is the cause: in the store's own words.
std::string StoreFailure() {
    std::unique_ptr<registry::Store> store;
    std::string error;
    if (SUCCEEDED(registry::Store::OpenDefault(store, &error))) return {};
    return error.empty() ? "the registry store cannot be opened" : error;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    if (!Parse(argc, argv, arguments)) return Usage();
    if (arguments.system && !ChooseSystemStore()) return 1;
    const std::string& library = arguments.library;
    // A bare name would be looked up on the library path; we mean the file named.
    std::string load_path = library.find('/') == std::string::npos ? "./" + library : library;
    const char* entry = arguments.unregister ? "DllUnregisterServer" : "DllRegisterServer";

    // Only a plain file that no one else can change: a pipe would block the loader for ever.
    std::string why;
    if (FAILED(CheckLibraryFile(load_path, &why))) {
        std::fprintf(stderr, "regsvr: %s could not be loaded: %s\n", library.c_str(), why.c_str());
        return 1;
    }
    void* handle = dlopen(load_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "regsvr: %s could not be loaded: %s\n", library.c_str(), dlerror());
        return 1;
    }
    auto function = reinterpret_cast<HRESULT (*)()>(dlsym(handle, entry));
    if (!function) {
        std::fprintf(stderr, "regsvr: %s was loaded, but the entry point %s was not found.\n",
                     library.c_str(), entry);
        dlclose(handle);
        return 1;
    }
    HRESULT hr = function();
    if (FAILED(hr)) {
        std::string store = StoreFailure();
        if (store.empty())
            std::fprintf(stderr, "regsvr: %s in %s failed with code 0x%08X.\n", entry,
                         library.c_str(), static_cast<unsigned>(hr));
        else
            std::fprintf(stderr, "regsvr: %s in %s failed: %s (code 0x%08X).\n", entry,
                         library.c_str(), store.c_str(), static_cast<unsigned>(hr));
        dlclose(handle);
        return 1;
    }
    std::printf("regsvr: %s in %s succeeded.\n", entry, library.c_str());
    dlclose(handle);
    return 0;
}
