// A new file written beside its target and put in place only when finished.
#include "output-file/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

namespace {

// Bounds both the search for a free temporary name in Create and the one in Commit. Only EEXIST
// leads to another try, so other errors end the search at once.
constexpr int kNameTries = 100;
constexpr unsigned long long kFullBelowBytes = 1 << 20;  // what a write needs at the least

// The named file of the write in progress, for a signal handler.
char g_unfinished[NAME_MAX + 1];
int g_unfinished_dir = -1;
// Create raises this after the name and the folder are filled in. The folder is the number of a
// descriptor the OutputFile owns, so the flag must be down before that descriptor is closed.
volatile sig_atomic_t g_unfinished_set = 0;

// Short enough that any name the target's folder takes leaves room for it.
std::string TempName() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937 random{std::random_device{}()};
    std::string name = ".qv";
    // sizeof counts the closing zero of kLetters, hence the minus one. The result has 15
    // characters: 3 for the prefix, 8 random ones and 4 for the suffix.
    for (int i = 0; i < 8; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name + ".tmp";
}

// "a.mp4" gives ".", "/a.mp4" gives "/" and "/x/a.mp4" gives "/x".
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A path ending in a slash gives an empty name, which Create refuses with EISDIR.
std::string BaseOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode a new file gets: 0666 less the umask, read without changing it.
mode_t NewFileMode() {
    // umask() can only tell the mask by setting it, which would affect files other threads create
    // at that moment. The value here is octal: 0022 gives 0666 & ~0022 = 0644.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return 0666 & ~mode_t(std::stoul(line.substr(6), 0, 8));
    return 0644;
}

}  // namespace

OutputFile::~OutputFile() noexcept { Discard(); }

bool OutputFile::Fail(int error) {
    error_ = error;
    return false;
}

bool OutputFile::Create(const std::string& target) {
    // Must run before committed_ is cleared: after a named commit temp_name_ is still set, and
    // only committed_ keeps Discard from unlinking that name.
    Discard();
    target_ = target, base_ = BaseOf(target);
    committed_ = false;
    if (base_.empty() || base_ == "." || base_ == "..") return Fail(EISDIR);
    // All later lookups, links and renames go through this descriptor, so they stay in the same
    // folder even if its path is renamed meanwhile.
    dir_fd_ = open(FolderOf(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd_ < 0) return Fail(errno);
    long name_max = fpathconf(dir_fd_, _PC_NAME_MAX);
    if (name_max > 0 && base_.size() > size_t(name_max)) return Fail(ENAMETOOLONG);
    struct stat st {};
    // Looks at the name itself, not at what a link points to. Commit compares this device and
    // inode with what it finds then.
    had_target_ = fstatat(dir_fd_, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    target_dev_ = st.st_dev, target_ino_ = st.st_ino;

    fd_ = unnamed_ ? openat(dir_fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600) : -1;
    if (fd_ >= 0) {
        // An unnamed file has no path of its own; this one reaches it through the open descriptor,
        // for writers and for LinkUnder alike.
        write_path_ = "/proc/self/fd/" + std::to_string(fd_);
    } else if (!unnamed_ || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        // Reached when the named form was asked for, or when the error says that O_TMPFILE is not
        // supported here. Other errors, such as a missing permission, are reported without trying
        // a name.
        for (int i = 0; i < kNameTries && fd_ < 0; ++i) {
            temp_name_ = TempName();
            fd_ = openat(dir_fd_, temp_name_.c_str(),
                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0) {
            // Saved first, since later calls may change errno.
            int error = errno;
            temp_name_.clear();
            return Fail(error);
        }
        std::snprintf(g_unfinished, sizeof g_unfinished, "%s", temp_name_.c_str());
        g_unfinished_dir = dir_fd_;
        g_unfinished_set = 1;
        write_path_ = FolderOf(target) + "/" + temp_name_;
    } else {
        return Fail(errno);
    }
    flock(fd_, LOCK_EX | LOCK_NB);  // a new file: nobody else holds it
    return true;
}

bool OutputFile::LinkUnder(const std::string& name) {
    // The path under /proc is itself a link, so it has to be followed to reach the file. linkat
    // never replaces an existing name; it fails with EEXIST.
    if (linkat(AT_FDCWD, write_path_.c_str(), dir_fd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    // Without /proc: the descriptor itself, where the process may do that.
    if (errno == ENOENT && linkat(fd_, "", dir_fd_, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    return Fail(errno);
}

bool OutputFile::PlaceNamed(bool replace) {
    if (replace) {
        // rename swaps the name in one step: others see either the old file or the complete new
        // one.
        if (renameat(dir_fd_, temp_name_.c_str(), dir_fd_, base_.c_str()) != 0) return Fail(errno);
        return true;
    }
    if (renameat2(dir_fd_, temp_name_.c_str(), dir_fd_, base_.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL) return Fail(errno);
    // A file system without the no-replace rename: a new link is just as exclusive.
    if (linkat(dir_fd_, temp_name_.c_str(), dir_fd_, base_.c_str(), 0) != 0) return Fail(errno);
    // The file has two names after the link; the temporary one goes.
    unlinkat(dir_fd_, temp_name_.c_str(), 0);
    return true;
}

bool OutputFile::Commit(bool replace) {
    if (fd_ < 0 || committed_) return Fail(EBADF);
    struct stat now {};
    bool has_target = fstatat(dir_fd_, base_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    // Three changes count: a target that appeared, one that vanished, and one that is now a
    // different file. A target rewritten in place keeps its inode and passes.
    if (replace && (has_target != had_target_ ||
                    (has_target && (now.st_dev != target_dev_ || now.st_ino != target_ino_))))
        return Fail(EBUSY);
    // A replaced file keeps its permissions; a new one gets the usual ones.
    mode_t mode = has_target && S_ISREG(now.st_mode) ? now.st_mode & 0777 : NewFileMode();
    // Done before the file is placed, so it does not show up at the target with the private mode
    // 0600.
    if (fchmod(fd_, mode) != 0) return Fail(errno);
    bool placed = false;
    if (!temp_name_.empty()) {
        placed = PlaceNamed(replace);
    } else if (!replace) {
        placed = LinkUnder(base_);
    } else {
        // A link cannot replace an existing target, so the unnamed file first gets a temporary
        // name and is then renamed over the target.
        std::string name;
        for (int i = 0; i < kNameTries && !placed; ++i) {
            placed = LinkUnder(name = TempName());
            if (!placed && error_ != EEXIST) return false;
        }
        if (!placed) return false;
        placed = renameat(dir_fd_, name.c_str(), dir_fd_, base_.c_str()) == 0;
        // The error is stored before unlinkat, which may set errno itself.
        if (!placed) error_ = errno, unlinkat(dir_fd_, name.c_str(), 0);
    }
    if (!placed) return false;
    committed_ = true;
    g_unfinished_set = 0;
    return true;
}

// May be called repeatedly: descriptors become -1 and names empty, so a second call finds nothing
// to do. After a commit it only closes and clears.
void OutputFile::Discard() noexcept {
    if (!committed_ && !temp_name_.empty() && dir_fd_ >= 0)
        unlinkat(dir_fd_, temp_name_.c_str(), 0);
    // Lowered after the unlink, so a signal before it still removes the file, and before dir_fd_
    // is closed, since the handler uses that number.
    if (!temp_name_.empty()) g_unfinished_set = 0;
    if (fd_ >= 0) close(fd_);
    if (dir_fd_ >= 0) close(dir_fd_);
    fd_ = dir_fd_ = -1;
    temp_name_.clear();
    write_path_.clear();
}

// Judges by the free space left now, not by the writer's own error. A failed query counts as no
// finding and gives 0.
int OutputFile::WriteFailure() const {
    struct statvfs fs {};
    if (fd_ < 0 || fstatvfs(fd_, &fs) != 0) return 0;
    // File systems may reserve blocks for root: f_bfree includes them, f_bavail does not.
    unsigned long long blocks = geteuid() == 0 ? fs.f_bfree : fs.f_bavail;
    // With blocks of 4096 bytes, 200 free ones are 819200 bytes, below 1048576, so ENOSPC; 256 are
    // exactly the limit and give 0.
    return blocks * fs.f_frsize < kFullBelowBytes ? ENOSPC : 0;
}

void OutputFile::RemoveUnfinished() noexcept {
    // unlinkat may be called from a signal handler; allocating or locking may not, which is why
    // the name sits in a plain array.
    if (g_unfinished_set) unlinkat(g_unfinished_dir, g_unfinished, 0);
}

TargetClash ClashOf(const std::string& target, const std::string& source) {
    struct stat t {
    }, s{};
    // stat follows links, unlike the checks in Create, so a link to the source counts as the
    // source. A target that cannot be reached, a dangling link included, is no clash.
    if (stat(target.c_str(), &t) != 0) return TargetClash::None;
    if (S_ISDIR(t.st_mode)) return TargetClash::IsFolder;
    if (stat(source.c_str(), &s) == 0 && s.st_dev == t.st_dev && s.st_ino == t.st_ino)
        return TargetClash::IsSource;
    return TargetClash::None;
}

// Some codes come from this class itself: EISDIR from Create for a target without a usable file
// name, EBUSY from Commit for a changed target.
std::string OutputErrorText(int error, const std::string& target) {
    const std::string folder = FolderOf(target);
    switch (error) {
        case EACCES:
        case EPERM:
            return "permission denied in the folder " + folder;
        case EROFS:
            return "the folder " + folder + " is on a read-only file system";
        case ENAMETOOLONG:
            return "the file name is too long";
        case ENOSPC:
            return "the disk is full";
        case EDQUOT:
            return "the disk quota is used up";
        case EFBIG:
            return "the file is larger than the file system allows";
        case EEXIST:
            return target + " already exists";
        case EBUSY:
            return target + " was changed by another program meanwhile";
        case EISDIR:
            return target + " is a folder";
        case ENOENT:
            return "there is no folder " + folder;
        case ENOTDIR:
            return folder + " is not a folder";
        default:
            return std::strerror(error);
    }
}
