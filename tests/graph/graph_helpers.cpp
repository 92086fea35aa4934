// Writing graphs, link lists and ffprobe read-backs for the graph and component tests.
#include "graph_helpers.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "../support/process_temp_folder.h"

namespace graph_test {

// 50 frames at 25 a second last 2 seconds. The tests compare against kFrames and kSeconds, so a
// change here must be made there too.
std::string VideoSource() {
    return R"(videotestsrc num-buffers=50 ! capsfilter caps="video/x-raw,width=160,height=120,framerate=25/1")";
}
// 50 buffers of 1764 samples are 88200 samples, which at 44100 a second last 2 seconds. One buffer
// lasts 40 ms, as long as one video frame.
std::string AudioSource() {
    return R"(audiotestsrc num-buffers=50 samplesperbuffer=1764 ! )"
           R"(capsfilter caps="audio/x-raw,format=S16LE,rate=44100,channels=2")";
}

ComPtr<IBaseFilter> Source(const std::string& description) {
    ComPtr<IBaseFilter> filter;
    CreateFilterFromDescription(description.c_str(), filter.Put());
    return filter;
}

// Widens each char by itself without decoding UTF-8, so the text has to be ASCII.
std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string Name(IBaseFilter* filter) {
    FILTER_INFO info{};
    filter->QueryFilterInfo(&info);
    // QueryFilterInfo hands out a reference to the graph, which would keep the graph alive if it
    // were not released. The pointer is null for a filter in no graph.
    if (info.pGraph) info.pGraph->Release();
    std::u16string name = info.achName;
    return std::string(name.begin(), name.end());
}

std::vector<ComPtr<IBaseFilter>> Filters(IGraphBuilder* graph) {
    std::vector<ComPtr<IBaseFilter>> filters;
    ComPtr<IEnumFilters> e;
    graph->EnumFilters(e.Put());
    // Next gives S_OK only while it can deliver the one filter asked for. The copy in the vector
    // keeps its own reference when f is reused.
    for (ComPtr<IBaseFilter> f; e->Next(1, f.Put(), nullptr) == S_OK;) filters.push_back(f);
    return filters;
}

// Keeps the enumeration order, which tests rely on when they index the result.
std::vector<ComPtr<IPin>> Pins(IBaseFilter* filter) {
    std::vector<ComPtr<IPin>> pins;
    ComPtr<IEnumPins> e;
    filter->EnumPins(e.Put());
    for (ComPtr<IPin> p; e->Next(1, p.Put(), nullptr) == S_OK;) pins.push_back(p);
    return pins;
}

namespace {

std::string PinName(IPin* pin) {
    PIN_INFO info{};
    pin->QueryPinInfo(&info);
    // The name is read before the release, because info.pFilter carries a reference that this
    // function has to give back.
    std::string filter = Name(info.pFilter);
    info.pFilter->Release();
    std::u16string name = info.achName;
    return filter + ":" + std::string(name.begin(), name.end());
}

// Walks the registered filters until one has exactly the wanted name, has that entry add its
// filter to the graph, then unwraps the automation object to reach the filter itself. Without a
// match the result is empty.
ComPtr<IBaseFilter> AddRegistered(IGraphBuilder* graph, const std::string& wanted) {
    auto control = ComPtr<IGraphBuilder>(graph).As<IMediaControl>(IMediaControl::iid);
    ComPtr<IAMCollection> registered;
    control->get_RegFilterCollection(registered.Put());
    LONG count = 0;
    registered->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IUnknown> item;
        registered->Item(i, item.Put());
        auto info = item.As<IRegFilterInfo>(IRegFilterInfo::iid);
        Bstr name;
        info->get_Name(name.Put());
        if (name.Utf8() != wanted) continue;
        ComPtr<IFilterInfo> added;
        info->Filter(added.Put());
        ComPtr<IUnknown> filter;
        added->get_Filter(filter.Put());
        return filter.As<IBaseFilter>(IBaseFilter::iid);
    }
    return {};
}

}  // namespace

// Looking from output pins alone lists each link once, and the set makes comparisons independent
// of the order in which filters and pins are enumerated.
std::set<std::string> Links(IGraphBuilder* graph) {
    std::set<std::string> links;
    for (auto& filter : Filters(graph)) {
        for (auto& pin : Pins(filter.Get())) {
            PIN_DIRECTION dir{};
            pin->QueryDirection(&dir);
            ComPtr<IPin> peer;
            if (dir == PINDIR_OUTPUT && pin->ConnectedTo(peer.Put()) == S_OK)
                links.insert(PinName(pin.Get()) + " -> " + PinName(peer.Get()));
        }
    }
    return links;
}

WritingGraph MakeWritingGraph(const std::string& path, bool with_audio) {
    WritingGraph w;
    CreateFilterGraph(IGraphBuilder::iid, w.graph.PutVoid());
    std::string description = VideoSource();
    // The blank separates two unlinked chains in one description, so a single source filter gets
    // two outputs, out0 for video and out1 for audio.
    if (with_audio) description += " " + AudioSource();
    w.source = Source(description);
    w.graph->AddFilter(w.source.Get(), u"Source");
    w.mux = AddRegistered(w.graph.Get(), "AVI Mux");
    w.writer = AddRegistered(w.graph.Get(), "File writer");
    auto sink = w.writer.As<IFileSinkFilter>(IFileSinkFilter::iid);
    sink->SetFileName(U16(path).c_str(), nullptr);
    // The multiplexer and writer must be in the graph by now, so that rendering uses them. Pins
    // are rendered in order, video before audio.
    for (auto& pin : Pins(w.source.Get())) w.graph->Render(pin.Get());
    return w;
}

// Gives 0 both when the graph does not start and when 60 seconds pass without an end. The graph is
// stopped before returning, so a caller reads the file after writing has ended.
long RunToEnd(IGraphBuilder* graph) {
    auto control = ComPtr<IGraphBuilder>(graph).As<IMediaControl>(IMediaControl::iid);
    auto events = ComPtr<IGraphBuilder>(graph).As<IMediaEvent>(IMediaEvent::iid);
    if (FAILED(control->Run())) return 0;
    LONG code = 0;
    events->WaitForCompletion(60000, &code);
    control->Stop();
    return code;
}

// The quotes around the path keep names with blanks whole in the shell, such as "colorspace
// converter.avi"; the path itself must hold no single quote. If ffprobe gives no value, the
// defaults of Probe remain.
Probe ProbeStream(const std::string& path, const std::string& stream) {
    std::string command = "ffprobe -v error -select_streams " + stream +
                          " -count_frames -show_entries stream=codec_name,nb_read_frames,"
                          "duration:format=duration -of default=noprint_wrappers=1 '" +
                          path + "' 2>/dev/null";
    Probe probe;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return probe;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        // Lines have the form key=value: "nb_read_frames=50" splits into the key and "50", once
        // the line end is stripped.
        auto eq = text.find('=');
        if (eq == std::string::npos) continue;
        std::string key = text.substr(0, eq), value = text.substr(eq + 1);
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
        if (key == "codec_name") probe.codec = value;
        if (key == "nb_read_frames" && value != "N/A") probe.frames = std::atoi(value.c_str());
        // The stream's own duration, else the file's (PCM streams carry none).
        if (key == "duration" && value != "N/A" && probe.duration_s < 0)
            probe.duration_s = std::atof(value.c_str());
    }
    pclose(pipe);
    return probe;
}

std::string TempPath(const std::string& name) {
    // Made on the first call and kept for the process, so the same name gives the same path each
    // time.
    static const ProcessTempFolder folder("qv-graph-");
    return folder.Path(name);
}

}  // namespace graph_test
