// Helpers for tests of filter graphs: writing graphs over test sources, the list of a graph's
// links, and what ffprobe reads back from a written file.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "com/com_ptr.h"
#include "media/graph/interfaces.h"

namespace graph_test {

/// Two seconds of 160 x 120 video at 25 frames a second, and of 44.1 kHz stereo audio.
inline constexpr int kFrames = 50;
inline constexpr double kSeconds = 2.0;
std::string VideoSource();
std::string AudioSource();
/// A source filter from a pipeline description.
ComPtr<IBaseFilter> Source(const std::string& description);

std::u16string U16(const std::string& text);
std::string Name(IBaseFilter* filter);
std::vector<ComPtr<IBaseFilter>> Filters(IGraphBuilder* graph);
std::vector<ComPtr<IPin>> Pins(IBaseFilter* filter);
/// Every link of the graph, "filter:pin -> filter:pin", from the output side.
std::set<std::string> Links(IGraphBuilder* graph);

/// A graph in which a source's video (and audio) output is rendered into "AVI Mux" and
/// "File writer", the writer writing `path`; added by name from the registered filters.
struct WritingGraph {
    ComPtr<IGraphBuilder> graph;
    ComPtr<IBaseFilter> source;
    ComPtr<IBaseFilter> mux;
    ComPtr<IBaseFilter> writer;
};
WritingGraph MakeWritingGraph(const std::string& path, bool with_audio);
/// Runs a graph to its end; the event code (EC_COMPLETE) or 0 when it did not end in time.
long RunToEnd(IGraphBuilder* graph);

/// What ffprobe reads from one stream of a file ("v:0", "a:0").
struct Probe {
    std::string codec;
    int frames = -1;
    double duration_s = -1;
};
Probe ProbeStream(const std::string& path, const std::string& stream);
/// A fresh path in a per-test temporary folder.
std::string TempPath(const std::string& name);

}  // namespace graph_test
