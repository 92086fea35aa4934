// regsvr: registers a component library into the registry store (`regsvr LIB`) or removes its
// entries again (`regsvr -u LIB`) by calling its DllRegisterServer / DllUnregisterServer. With
// --system it changes the installation's system store instead of the user's (root's, or the
// owner's of an installation of their own). `-u` on a library that is gone removes the entries
// that name it.
#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "com/activation.h"
#include "com/types.h"
#include "qv_version.h"
#include "registry/stale_entries.h"
#include "registry/store.h"

namespace {

constexpr const char* kUsage = "usage: regsvr [--system] [-u] LIBRARY\n";

constexpr const char* kHelp =
    "Registers a component library into the registry store by calling its DllRegisterServer,\n"
    "or with -u removes its entries by calling its DllUnregisterServer; for a library that is\n"
    "gone, -u removes the entries that name it.\n"
    "\n"
    "  --system   change the installation's system store instead of your own (root, or the\n"
    "             owner of the installation's programs)\n"
    "  -u         unregister\n"
    "  --help     show this help\n"
    "  --version  show the version\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// --help or --version alone: 0 when one was answered, -1 otherwise.
int AnswerInformation(int argc, char** argv) {
    if (argc != 2) return -1;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("regsvr %s\n", QV_VERSION);
        return 0;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::printf("%s\n%s", kUsage, kHelp);
        return 0;
    }
    return -1;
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

// Who owns this program, and with it the installation: 0 for root.
uid_t ProgramOwner() {
    struct stat st {};
    return stat("/proc/self/exe", &st) == 0 ? st.st_uid : 0;
}

// Points the component's own store lookups at the system store.
bool ChooseSystemStore() {
    std::string path = registry::SystemStorePath();
    const uid_t owner = ProgramOwner();
    if (geteuid() != 0 && geteuid() != owner) {
        const passwd* user = owner == 0 ? nullptr : getpwuid(owner);
        std::string who = user ? std::string(" or ") + user->pw_name : "";
        std::fprintf(stderr, "regsvr: only root%s can change the system registry store %s.\n",
                     who.c_str(), path.c_str());
        return false;
    }
    if (path.empty()) {
        std::fprintf(stderr, "regsvr: the system registry store could not be located.\n");
        return false;
    }
    return setenv("QV_REGISTRY", path.c_str(), 1) == 0;
}

// `-u` on a library whose file is gone: it cannot unregister itself, so its entries are found
// by the path they name.
int RemoveEntriesOfGone(const std::string& library) {
    std::string full = library;
    if (full.front() != '/') {
        char folder[PATH_MAX];
        if (!getcwd(folder, sizeof folder)) return 1;
        full = std::string(folder) + "/" + library;
    }
    std::string path = registry::DefaultStorePath(), error;
    std::unique_ptr<registry::Store> store;
    HRESULT hr = registry::Store::Open(path, store, &error);
    if (SUCCEEDED(hr)) hr = registry::RemoveEntriesOf(*store, path, full);
    if (FAILED(hr)) {
        std::fprintf(stderr, "regsvr: the entries of %s could not be removed from %s: %s\n",
                     library.c_str(), path.c_str(), error.empty() ? "write failed" : error.c_str());
        return 1;
    }
    std::printf(hr == S_OK ? "regsvr: %s is gone; its entries were removed from %s.\n"
                           : "regsvr: %s is gone, and nothing in %s names it.\n",
                library.c_str(), path.c_str());
    return 0;
}

bool IsGone(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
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
    if (int answered = AnswerInformation(argc, argv); answered >= 0) return answered;
    Arguments arguments;
    if (!Parse(argc, argv, arguments)) return Usage();
    if (arguments.system && !ChooseSystemStore()) return 1;
    const std::string& library = arguments.library;
    // A bare name would be looked up on the library path; we mean the file named.
    std::string load_path = library.find('/') == std::string::npos ? "./" + library : library;
    const char* entry = arguments.unregister ? "DllUnregisterServer" : "DllRegisterServer";
    if (arguments.unregister && IsGone(load_path)) return RemoveEntriesOfGone(library);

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
