// The programs as started from the shell: both ignore SIGXFSZ from their first moments, so a
// write past a file size limit fails (EFBIG) and is reported instead of killing them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr auto kStartDeadline = std::chrono::seconds(30);

/// The ignored-signal mask of a process, from /proc; 0 when it cannot be read.
unsigned long long IgnoredSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigIgn:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    return 0;
}

/// Starts `program` and waits until it ignores SIGXFSZ or the deadline passes.
bool IgnoresFileSizeSignal(const char* program) {
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_DFL);  // as a shell leaves it
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    const unsigned long long bit = 1ull << (SIGXFSZ - 1);
    const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
    bool ignored = false;
    while (!ignored && std::chrono::steady_clock::now() < deadline &&
           waitpid(pid, nullptr, WNOHANG) == 0) {
        ignored = IgnoredSignals(pid) & bit;
        if (!ignored) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return ignored;
}

}  // namespace

TEST(ProgramStartTest, BothProgramsIgnoreTheFileSizeSignal) {
    EXPECT_TRUE(IgnoresFileSizeSignal(QV_SPLITTER_PROGRAM));
    EXPECT_TRUE(IgnoresFileSizeSignal(QV_HEDRIX_PROGRAM));
}
