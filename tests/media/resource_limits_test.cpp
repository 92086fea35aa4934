// Grabs under resource limits, each in a process of its own (media_grab_child): a file size
// limit and a full runtime folder give a failed grab, never a dead process, and a failed grab
// leaves the previous bitmap whole.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_movies.h"

namespace {

// Each test runs the grab program through RunChild, which forks, collects the child's standard
// output over a pipe and keeps its wait status in a ChildRun, so that death by a signal can be
// told from a failed grab. The child prints one result line per grab. The tests compare that text
// exactly, then use FrameIn to see which movie frame the bitmap left on disk holds.
struct ChildRun {
    int status = 0;
    std::string output;
    bool Exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
    bool Signalled() const { return WIFSIGNALED(status); }
};

ChildRun RunChild(std::vector<std::string> args) {
    args.insert(args.begin(), QV_GRAB_CHILD);
    ChildRun run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent's write end has to go before the read loop: while it stays open, read never
    // reports the end of the output and the loop blocks.
    close(fds[1]);
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, n);
    close(fds[0]);
    waitpid(pid, &run.status, 0);
    return run;
}

std::string Folder() {
    std::string pattern = ::testing::TempDir() + "/limits-XXXXXX";
    return mkdtemp(pattern.data());
}

// An unreadable bitmap gives -1, which matches no expected frame.
int FrameIn(const std::string& bmp) {
    auto bitmap = ReadBmp(bmp);
    return bitmap ? FrameIndexInBitmap(*bitmap) : -1;
}

}  // namespace

TEST(ResourceLimitsTest, FileSizeLimitFailsTheGrabAndKeepsThePreviousBitmap) {
    const std::string folder = Folder();
    const std::string bmp = folder + "/bitmap.bmp";
    const ChildRun run =
        RunChild({"--size-limit", "1000", TestMoviePath(TestMovie::Avi), bmp, bmp});
    ASSERT_TRUE(run.Exited(0)) << "status " << run.status << "\n" << run.output;
    // 0x8007 marks a Win32 code inside an HRESULT: 0xdf is 223, ERROR_FILE_TOO_LARGE.
    EXPECT_EQ(run.output, "first 0x00000000\nsecond 0x800700df\n");  // file too large
    // Both grabs name the same bitmap, so the frame read here is the first grab's picture, still
    // whole after the second failed.
    EXPECT_EQ(FrameIn(bmp), 3);
    EXPECT_EQ(std::filesystem::directory_iterator(folder)->path(), bmp) << "no leftovers";
    std::filesystem::remove_all(folder);
}

TEST(ResourceLimitsTest, FullRuntimeFolderFailsTheGrabThereAndKeepsTheProcess) {
    const std::string folder = Folder();
    const std::string runtime = folder + "/runtime";
    std::filesystem::create_directory(runtime);
    const std::string outside = folder + "/bitmap.bmp";
    const ChildRun run = RunChild({"--full-runtime-dir", runtime, TestMoviePath(TestMovie::Avi),
                                   outside, runtime + "/bitmap.bmp"});
    // This comes before the assertion on code 0, which would count a machine without the mount as
    // a failure.
    if (run.Exited(77)) GTEST_SKIP() << "cannot mount a small file system here";
    ASSERT_FALSE(run.Signalled()) << "killed by signal " << WTERMSIG(run.status);
    ASSERT_TRUE(run.Exited(0)) << run.output;
    EXPECT_EQ(run.output, "first 0x00000000\nsecond 0x80070070\n");  // disk full
    EXPECT_EQ(FrameIn(outside), 3);
    std::filesystem::remove_all(folder);
}
