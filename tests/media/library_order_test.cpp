// The order a library's dependencies load in one at a time, checked against what the system's
// own tools say of installed GStreamer plugins: ldd's list of what loads with them, readelf's
// list of what each library needs.
#include "media/library_order.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

namespace {

std::string Capture(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    return out;
}

/// What ldd says loads with `path`: each library's name and the file it loads from. The
/// dynamic loader itself is left out.
std::map<std::string, std::string> LddLibraries(const std::string& path) {
    std::map<std::string, std::string> libraries;
    std::istringstream lines(Capture("ldd '" + path + "'"));
    const std::regex line(R"(^\s*(\S+) => (\S+))");
    for (std::string l; std::getline(lines, l);)
        if (std::smatch m; std::regex_search(l, m, line)) libraries[m[1]] = m[2];
    return libraries;
}

/// What readelf says `path` needs.
std::vector<std::string> Needed(const std::string& path) {
    std::vector<std::string> names;
    std::istringstream lines(Capture("readelf -d '" + path + "'"));
    const std::regex line(R"(\(NEEDED\)\s+Shared library: \[(.*)\])");
    for (std::string l; std::getline(lines, l);)
        if (std::smatch m; std::regex_search(l, m, line)) names.push_back(m[1]);
    return names;
}

bool IsLoader(const std::string& name) { return name.find("ld-linux") != std::string::npos; }

std::string PluginPath(const std::string& file) {
    const std::string folder = Capture("pkg-config --variable=pluginsdir gstreamer-1.0");
    return folder.substr(0, folder.find('\n')) + "/" + file;
}

// A small plugin, and libav's with some 170 libraries.
class LibraryOrderTest : public testing::TestWithParam<std::string> {};

TEST_P(LibraryOrderTest, HoldsWhatLddLoadsEachAfterWhatItNeeds) {
    const std::string plugin = PluginPath("libgst" + GetParam() + ".so");
    const std::map<std::string, std::string> loaded = LddLibraries(plugin);
    ASSERT_FALSE(loaded.empty()) << plugin;
    std::set<std::string> listed;
    for (const std::string& name : media::DependencyOrder(plugin)) {
        ASSERT_TRUE(listed.insert(name).second) << name << " twice";
        if (IsLoader(name)) continue;
        ASSERT_TRUE(loaded.count(name)) << name << " is not one ldd loads";
        for (const std::string& needed : Needed(loaded.at(name)))
            EXPECT_TRUE(listed.count(needed) || IsLoader(needed))
                << name << " comes before " << needed << ", which it needs";
    }
    for (const auto& [name, file] : loaded) EXPECT_TRUE(listed.count(name)) << name << " missing";
}

INSTANTIATE_TEST_SUITE_P(Plugins, LibraryOrderTest, testing::Values("coreelements", "libav"),
                         [](const auto& info) { return info.param; });

TEST(LibraryOrderTest, LoadedOneAtATimeTheyAreAllThere) {
    const std::string plugin = PluginPath("libgstlibav.so");
    media::LoadDependencies(plugin);
    size_t loaded = 0;
    const std::vector<std::string> order = media::DependencyOrder(plugin);
    for (const std::string& name : order)
        loaded += dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr;
        // Under a sanitizer nothing is loaded ahead; a library that needs more than it names is
        // left to the plugin's own load.
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(loaded, order.size() / 2);
#else
    EXPECT_GT(loaded, order.size() * 9 / 10);
#endif
    void* whole = dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(whole, nullptr) << dlerror();
    EXPECT_NE(dlsym(whole, "gst_plugin_libav_get_desc"), nullptr);
}

TEST(LibraryOrderTest, WhatIsNoLibraryNeedsNothing) {
    for (const char* path : {"/nonexistent/libnothing.so", "/etc/passwd", "/dev/null", "/tmp"})
        EXPECT_TRUE(media::DependencyOrder(path).empty()) << path;
}

}  // namespace
