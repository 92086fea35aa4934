// A process of its own for grabs under resource limits the test process must not take on:
// a file size limit and a full runtime folder (a tiny tmpfs mounted in a private mount
// namespace). Ignores SIGXFSZ as the programs do, grabs frame 3 into the first bitmap, applies
// the file size limit, grabs frame 5 into the second, and prints each result code.
//
//   media_grab_child [--full-runtime-dir DIR] [--size-limit BYTES] MOVIE FIRST.bmp SECOND.bmp
//
// Exits 0 when it ran, 77 when the small file system cannot be made here, 2 on bad usage.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "com/com_ptr.h"
#include "media/media_det.h"

namespace {

constexpr int kCannotMount = 77;
constexpr double kFps = 25;

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return bool(out.flush());
}

/// Enters a private mount namespace (as root, or as root of a new user namespace).
bool PrivateMounts() {
    if (unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        WriteText("/proc/self/setgroups", "deny");
        if (!WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
            !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
            return false;
    }
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

/// Mounts a 64 KiB tmpfs on `dir` and fills it up.
bool MountFullFileSystem(const std::string& dir) {
    if (!PrivateMounts() || mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
    const int fd = open((dir + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::vector<char> block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
    return true;
}

HRESULT Grab(IMediaDet* det, int frame, const char* path) {
    return det->WriteBitmapBits(frame / kFps, 199, 177, Bstr(path).Get());
}

}  // namespace

int main(int argc, char** argv) {
    std::string full_dir;
    long long size_limit = -1;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        if (std::strcmp(argv[i], "--full-runtime-dir") == 0)
            full_dir = argv[i + 1];
        else if (std::strcmp(argv[i], "--size-limit") == 0)
            size_limit = std::atoll(argv[i + 1]);
        else
            return 2;
    }
    if (argc - i != 3) return 2;
    if (!full_dir.empty()) {
        if (!MountFullFileSystem(full_dir)) return kCannotMount;
        setenv("XDG_RUNTIME_DIR", full_dir.c_str(), 1);
    }
    signal(SIGXFSZ, SIG_IGN);

    ComPtr<IMediaDet> det;
    if (FAILED(CreateMediaDet(det.Put())) || FAILED(det->put_Filename(Bstr(argv[i]).Get())))
        return 3;
    printf("first 0x%08x\n", unsigned(Grab(det.Get(), 3, argv[i + 1])));
    fflush(stdout);
    if (size_limit >= 0) {
        const rlimit limit{rlim_t(size_limit), rlim_t(size_limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    printf("second 0x%08x\n", unsigned(Grab(det.Get(), 5, argv[i + 2])));
    return 0;
}
