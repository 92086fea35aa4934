// A large library tree loaded faster than in one dlopen(): its libraries one at a time, each
// after those it needs, each looking its symbols up among its own dependencies first. libav's
// plugin needs 176 libraries: loaded so inside QvBatch they take 35-40 ms instead of 40-60, and
// other threads may load libraries in between. Private to media/.
#pragma once

#include <string>
#include <vector>

namespace media {

/// The names ("libavcodec.so.59", as their users name them) of the libraries `path` needs,
/// directly or through others, each after those it needs, read from the files' dynamic
/// sections. Each is looked for as the dynamic loader looks: in the needing library's own
/// search path, then in the system's library folders. One that is not found there, or cannot be
/// read, is left out, and so is what only it needs.
std::vector<std::string> DependencyOrder(const std::string& path);

/// Loads the libraries `path` needs one at a time in DependencyOrder(), all their symbols
/// bound, each looking its symbols up in its own dependencies before the program's, and leaves
/// them loaded; one that cannot be loaded so is left to `path`'s own loading, which also loads
/// `path` itself. Does nothing where that lookup order could change what a symbol means: with
/// libraries preloaded into the program (LD_PRELOAD), or under a sanitizer's runtime.
void LoadDependencies(const std::string& path);

}  // namespace media
