// Runs part of a test in a child process: a call that hangs ends at an alarm and fails the test
// instead of stopping the suite; a child can also give up root to meet permission checks.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

inline constexpr uid_t kNobody = 65534;

/// The child's exit code, or -1 when it was killed (by the alarm after `limit_s` seconds, or by
/// a crash).
inline int RunInChild(const std::function<int()>& body, unsigned limit_s = 30) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return -2;
    if (pid == 0) {
        alarm(limit_s);
        _exit(body());
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// In a child run as root: gives `folder` and everything in it to an unprivileged user and
/// becomes that user, so that file modes bind again. Does nothing for other users.
inline bool GiveUpRoot(const std::string& folder) {
    if (geteuid() != 0) return true;
    std::error_code ignored;
    if (chown(folder.c_str(), kNobody, kNobody) != 0) return false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
        if (lchown(entry.path().c_str(), kNobody, kNobody) != 0) return false;
    return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}
