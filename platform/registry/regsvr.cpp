// regsvr: registers a component library into the registry store (`regsvr LIB`) or removes its
// entries again (`regsvr -u LIB`) by calling its DllRegisterServer / DllUnregisterServer.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "com/activation.h"
#include "com/types.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: regsvr [-u] LIBRARY\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool unregister = argc == 3 && std::strcmp(argv[1], "-u") == 0;
    if (argc != 2 + (unregister ? 1 : 0) || argv[argc - 1][0] == '-') return Usage();
    std::string library = argv[argc - 1];
    // A bare name would be looked up on the library path; we mean the file named.
    std::string load_path = library.find('/') == std::string::npos ? "./" + library : library;
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";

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
        std::fprintf(stderr, "regsvr: %s in %s failed with code 0x%08X.\n", entry, library.c_str(),
                     static_cast<unsigned>(hr));
        dlclose(handle);
        return 1;
    }
    std::printf("regsvr: %s in %s succeeded.\n", entry, library.c_str());
    dlclose(handle);
    return 0;
}
