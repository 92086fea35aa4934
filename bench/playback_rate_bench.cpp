// Playback speed of the playback graph at the player's three rates on the headless renderers
// (which keep time): the wall time to play the 3 s test movie through, beside the movie's own
// length divided by the rate, as "speed_vs_rate" (1.0: the rate is kept exactly).
#include <benchmark/benchmark.h>

#include <chrono>

#include "com/bstr.h"
#include "com/com_ptr.h"
#include "media/playback/playback.h"
#include "test_movies.h"

namespace {

void PlayAtRate(benchmark::State& state) {
    const double rate = state.range(0) / 100.0;
    double ratio = 0;
    for (auto _ : state) {
        ComPtr<IPlaybackControl> graph;
        CreatePlaybackGraph(IPlaybackControl::iid, graph.PutVoid());
        BSTR path = SysAllocStringUtf8(TestMoviePath(TestMovie::Avi));
        HRESULT hr = graph->RenderFile(path);
        SysFreeString(path);
        if (FAILED(hr)) {
            state.SkipWithError("the test movie does not render");
            return;
        }
        auto position = graph.As<IMediaPosition>(IMediaPosition::iid);
        auto events = graph.As<IMediaEvent>(IMediaEvent::iid);
        double length_s = 0;
        position->get_Duration(&length_s);
        position->put_Rate(rate);
        auto start = std::chrono::steady_clock::now();
        graph->Run();
        LONG code = 0;
        events->WaitForCompletion(60000, &code);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        ratio = (length_s / rate) / took.count();
    }
    state.counters["speed_vs_rate"] = ratio;
}

}  // namespace

BENCHMARK(PlayAtRate)->Arg(50)->Arg(100)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
