// Dependencies read from 64-bit ELF files: the program headers give the dynamic section and the
// loadable segments; the dynamic section names the needed libraries and the library's own
// search path, in its string table.
#include "media/library_order.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

namespace media {
namespace {

// Where Debian's dynamic loader finds the system's libraries.
constexpr const char* kSystemFolders[] = {"/lib/x86_64-linux-gnu",
                                          "/usr/lib/x86_64-linux-gnu",
                                          "/lib64",
                                          "/usr/lib64",
                                          "/lib",
                                          "/usr/lib"};
constexpr size_t kMaxHeaders = 256;
constexpr size_t kMaxTable = 1 << 20;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kUnderSanitizer = true;  // its runtime refuses RTLD_DEEPBIND
#else
constexpr bool kUnderSanitizer = false;
#endif

struct Needs {
    std::vector<std::string> names;
    std::vector<std::string> folders;  // the library's own search path
};

/// `size` bytes at `offset`; nothing when the file holds fewer.
std::optional<std::string> ReadAt(int fd, uint64_t offset, uint64_t size) {
    if (size > kMaxTable) return std::nullopt;
    std::string bytes(size, '\0');
    if (pread(fd, bytes.data(), size, off_t(offset)) != ssize_t(size)) return std::nullopt;
    return bytes;
}

template <typename T>
T At(const std::string& bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

/// `folders` (colon-separated, as in DT_RUNPATH) with $ORIGIN as the library's own folder.
std::vector<std::string> SearchPath(const std::string& folders, const std::string& origin) {
    std::vector<std::string> out;
    std::istringstream in(folders);
    for (std::string folder; std::getline(in, folder, ':');) {
        for (const char* token : {"${ORIGIN}", "$ORIGIN"})
            if (folder.rfind(token, 0) == 0) folder = origin + folder.substr(std::strlen(token));
        if (!folder.empty()) out.push_back(folder);
    }
    return out;
}

/// What the library at `path` needs, from its dynamic section.
std::optional<Needs> ReadNeeds(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    const auto header = ReadAt(fd, 0, sizeof(Elf64_Ehdr));
    if (!header || header->compare(0, SELFMAG, ELFMAG) != 0 || (*header)[EI_CLASS] != ELFCLASS64)
        return std::nullopt;
    const auto ehdr = At<Elf64_Ehdr>(*header, 0);
    if (ehdr.e_phentsize != sizeof(Elf64_Phdr) || ehdr.e_phnum > kMaxHeaders) return std::nullopt;
    const auto table = ReadAt(fd, ehdr.e_phoff, uint64_t(ehdr.e_phnum) * sizeof(Elf64_Phdr));
    if (!table) return std::nullopt;
    std::vector<Elf64_Phdr> loads;
    std::optional<Elf64_Phdr> dynamic;
    for (size_t i = 0; i < ehdr.e_phnum; ++i) {
        const auto phdr = At<Elf64_Phdr>(*table, i * sizeof(Elf64_Phdr));
        if (phdr.p_type == PT_LOAD) loads.push_back(phdr);
        if (phdr.p_type == PT_DYNAMIC) dynamic = phdr;
    }
    if (!dynamic) return std::nullopt;
    const auto entries = ReadAt(fd, dynamic->p_offset, dynamic->p_filesz);
    if (!entries) return std::nullopt;
    uint64_t strtab = 0, strsz = 0;
    std::vector<uint64_t> needed;
    std::optional<uint64_t> runpath, rpath;
    for (size_t at = 0; at + sizeof(Elf64_Dyn) <= entries->size(); at += sizeof(Elf64_Dyn)) {
        const auto dyn = At<Elf64_Dyn>(*entries, at);
        if (dyn.d_tag == DT_NULL) break;
        if (dyn.d_tag == DT_STRTAB) strtab = dyn.d_un.d_ptr;
        if (dyn.d_tag == DT_STRSZ) strsz = dyn.d_un.d_val;
        if (dyn.d_tag == DT_NEEDED) needed.push_back(dyn.d_un.d_val);
        if (dyn.d_tag == DT_RUNPATH) runpath = dyn.d_un.d_val;
        if (dyn.d_tag == DT_RPATH) rpath = dyn.d_un.d_val;
    }
    // The string table's address is where it is loaded: its segment tells where it is stored.
    std::optional<std::string> strings;
    for (const Elf64_Phdr& load : loads)
        if (strtab >= load.p_vaddr && strsz <= load.p_filesz &&
            strtab - load.p_vaddr <= load.p_filesz - strsz)
            strings = ReadAt(fd, strtab - load.p_vaddr + load.p_offset, strsz);
    if (!strings) return std::nullopt;
    const auto text = [&](uint64_t offset) {
        return offset < strings->size() ? std::string(strings->c_str() + offset) : std::string();
    };
    Needs needs;
    for (uint64_t offset : needed)
        if (std::string name = text(offset); !name.empty()) needs.names.push_back(name);
    const std::string origin = path.substr(0, path.find_last_of('/'));
    if (runpath || rpath) needs.folders = SearchPath(text(runpath ? *runpath : *rpath), origin);
    return needs;
}

/// Where the library `name`, needed by one with the search path `own`, is.
std::optional<std::string> Find(const std::string& name, const std::vector<std::string>& own) {
    if (name.find('/') != std::string::npos) return name;
    std::vector<std::string> folders = own;
    folders.insert(folders.end(), std::begin(kSystemFolders), std::end(kSystemFolders));
    struct stat st {};
    for (const std::string& folder : folders)
        if (std::string path = folder + "/" + name; stat(path.c_str(), &st) == 0) return path;
    return std::nullopt;
}

/// Appends what the library `name` at `path` needs, then `name`, unless seen before.
void Visit(const std::string& name, const std::string& path, std::set<std::string>& seen,
           std::vector<std::string>& order) {
    if (!seen.insert(name).second) return;
    const std::optional<Needs> needs = ReadNeeds(path);
    if (!needs) return;
    for (const std::string& needed : needs->names)
        if (std::optional<std::string> found = Find(needed, needs->folders))
            Visit(needed, *found, seen, order);
    order.push_back(name);
}

}  // namespace

std::vector<std::string> DependencyOrder(const std::string& path) {
    std::set<std::string> seen;
    std::vector<std::string> order;
    Visit(path, path, seen, order);
    if (!order.empty()) order.pop_back();  // `path` itself
    return order;
}

void LoadDependencies(const std::string& path) {
    const char* preloaded = std::getenv("LD_PRELOAD");
    if (kUnderSanitizer || (preloaded && *preloaded)) return;
    // By name, so that the loader finds each where it would for `path`; kept loaded, as
    // `path` keeps them.
    for (const std::string& name : DependencyOrder(path))
        dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
}

}  // namespace media
