// What a cut loads: QvBatch, the media library and Trellon need no Qt Widgets (nor Qt Gui);
// the batch window comes from its module, loaded only when QvBatch starts without arguments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

/// What `ldd` lists for `file`: every library it loads, directly or not.
std::string LoadedLibraries(const std::string& file) {
    FILE* pipe = popen(("ldd '" + file + "'").c_str(), "r");
    if (!pipe) return {};
    std::string listed;
    std::array<char, 1024> line;
    while (fgets(line.data(), line.size(), pipe)) listed += line.data();
    return pclose(pipe) == 0 ? listed : std::string();
}

std::string MapsOf(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str();
}

class CutLinksTest : public testing::TestWithParam<const char*> {};

TEST_P(CutLinksTest, LoadsNoWidgets) {
    const std::string libraries = LoadedLibraries(GetParam());
    ASSERT_NE(libraries.find("libQt6Core"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libQt6Widgets"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libQt6Gui"), std::string::npos) << libraries;
}

INSTANTIATE_TEST_SUITE_P(Cut, CutLinksTest,
                         testing::Values(QVBATCH_PATH, QV_MEDIA_LIBRARY, QV_TRELLON_LIBRARY),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = std::filesystem::path(info.param).filename();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(BatchWindowModuleTest, StartedWithoutArgumentsQvBatchShowsItsWindow) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl(QVBATCH_PATH, QVBATCH_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < deadline &&
           waitpid(pid, nullptr, WNOHANG) == 0) {
        const std::string maps = MapsOf(pid);
        shown = maps.find("libqv_batch_window.so") != std::string::npos &&
                maps.find("libQt6Widgets") != std::string::npos;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Still running a moment later: the window's event loop, not a failure to load.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const bool running = waitpid(pid, nullptr, WNOHANG) == 0;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(running);
}

}  // namespace
