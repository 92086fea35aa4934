// A new file written beside its target and put in place only when finished, as rsync and
// coreutils do: the target stays as it was until then, and a write that fails or is cancelled
// leaves nothing behind.
//
// The file is created by this process alone, in the target's folder (so the final rename
// stays on one file system), without following any link: an unnamed O_TMPFILE where the file
// system has them, else a short random name opened O_EXCL|O_NOFOLLOW. It is private (mode
// 0600) and locked (flock) while it is written, and gets a name only when it is committed.
#pragma once

#include <sys/types.h>

#include <string>

class OutputFile {
public:
    /// `unnamed` false: always the named form, as on a file system without O_TMPFILE.
    explicit OutputFile(bool unnamed = true) : unnamed_(unnamed) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    /// Removes the file unless it was committed.
    ~OutputFile() noexcept;

    /// Creates the file for `target`; false with `error()` set (EACCES, ENAMETOOLONG, ...).
    bool Create(const std::string& target);
    /// The path a writer opens to write or read the file.
    const std::string& WritePath() const { return write_path_; }
    int fd() const { return fd_; }
    /// Puts the finished file at the target. Without `replace` nothing that stands there, a
    /// dangling link included, is replaced (EEXIST). With it, a link at the target is replaced,
    /// not followed; a target changed by someone else since `Create` is kept (EBUSY).
    bool Commit(bool replace);
    /// Removes the file; nothing remains of it.
    void Discard() noexcept;
    /// The reason of the last failure, an errno value.
    int error() const { return error_; }
    /// After a writer failed: ENOSPC when the file's disk has no room left, else 0.
    int WriteFailure() const;

    /// For a signal handler: removes the named file of the unfinished write created last in
    /// this process, if there is one (an unnamed file goes with the process by itself).
    static void RemoveUnfinished() noexcept;

private:
    bool Fail(int error);
    bool LinkUnder(const std::string& name);
    bool PlaceNamed(bool replace);

    std::string target_, base_;
    std::string write_path_, temp_name_;  // temp_name_: empty for an unnamed file
    int dir_fd_ = -1, fd_ = -1, error_ = 0;
    bool unnamed_ = true, had_target_ = false, committed_ = false;
    dev_t target_dev_ = 0;
    ino_t target_ino_ = 0;
};

/// Why `target` cannot take the cut of `source`.
enum class TargetClash { None, IsSource, IsFolder };

/// `IsSource` when both names reach the same file (by device and inode, through any path,
/// link or hard link), `IsFolder` when a folder stands at the target.
TargetClash ClashOf(const std::string& target, const std::string& source);

/// What went wrong writing `target`, in words: "permission denied in the folder /x", "the
/// disk is full", ...
std::string OutputErrorText(int error, const std::string& target);
