// A separate process for the settings tests: writes two seconds of noise through the
// compressor named by a display name into an AVI file and prints the file's size.
#include <cstdio>
#include <filesystem>

#include "graph_helpers.h"
#include "media/catalogue/catalogue.h"

using namespace graph_test;

// The exit code tells the caller how far it got: 2 for wrong arguments, 3 for no encoder, 4 for a
// graph that did not connect, 5 for a run that did not complete. The size is printed only on
// success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_with_codec DISPLAY-NAME OUTPUT.avi\n");
        return 2;
    }
    ComPtr<IMoniker> moniker;
    MkParseDisplayName(nullptr, U16(argv[1]).c_str(), nullptr, moniker.Put());
    ComPtr<IBaseFilter> encoder;
    // The null test must come first, since a name that does not parse leaves no moniker to bind.
    if (!moniker ||
        FAILED(moniker->BindToObject(nullptr, nullptr, IBaseFilter::iid, encoder.PutVoid())))
        return 3;
    ComPtr<IGraphBuilder> graph;
    CreateFilterGraph(IGraphBuilder::iid, graph.PutVoid());
    // 50 frames at 25 per second make two seconds, after which the source ends the stream and the
    // run can complete.
    auto source = Source(R"(videotestsrc pattern=snow num-buffers=50 ! )"
                         R"(capsfilter caps="video/x-raw,width=160,height=120,framerate=25/1")");
    ComPtr<IBaseFilter> mux, writer;
    CreateFilterFromFactory("avimux", mux.Put());
    CreateFilterFromFactory("filesink", writer.Put());
    writer.As<IFileSinkFilter>(IFileSinkFilter::iid)->SetFileName(U16(argv[2]).c_str(), nullptr);
    graph->AddFilter(source.Get(), u"Source");
    graph->AddFilter(encoder.Get(), u"Compressor");
    graph->AddFilter(mux.Get(), u"AVI Mux");
    graph->AddFilter(writer.Get(), u"File writer");
    // Rendering comes after all four filters are added, because it tries filters already in the
    // graph before looking for others.
    if (FAILED(graph->Render(Pins(source.Get())[0].Get()))) return 4;
    if (RunToEnd(graph.Get()) != EC_COMPLETE) return 5;
    std::printf("%llu\n", static_cast<unsigned long long>(std::filesystem::file_size(argv[2])));
    return 0;
}
