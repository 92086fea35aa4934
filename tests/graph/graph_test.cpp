// Filter graphs on real GStreamer pipelines: building, connecting, running and the automation
// objects, checked through the graph's own interfaces and by ffprobe on the written files.
#include <gtest/gtest.h>

#include "com/activation.h"
#include "com/ole.h"
#include "graph_helpers.h"
#include "leak_check.h"
#include "media/catalogue/catalogue.h"
#include "media/graph/internal.h"
#include "media/media_classes.h"
#include "media/media_det.h"

namespace {

using namespace graph_test;

// The initialiser registers the environment while statics are set up, which must happen before the
// tests are run. googletest takes ownership of the object, so nothing here deletes it. The
// constant exists only to make that call happen.
const auto* const kLeakCheck = ::testing::AddGlobalTestEnvironment(new NoObjectLeftBehind);

// The result code is ignored. `dir` starts at the enumerator with value zero, so a query that left
// it alone would read as that direction and not as an error.
PIN_DIRECTION Direction(IPin* pin) {
    PIN_DIRECTION dir{};
    pin->QueryDirection(&dir);
    return dir;
}

// Tells something only for a linked pin. For a pin without a link the result is GUID_NULL, because
// ConnectionMediaType then clears the type, as the multiplexer test below checks.
GUID MajorType(IPin* pin) {
    AM_MEDIA_TYPE type{};
    pin->ConnectionMediaType(&type);
    return type.majortype;
}

// Takes pins in the order the filter lists them, so on a multiplexer with one video link the first
// input is video_0 and not the spare. With no pin of that direction the result is empty, and a
// caller's Get() then gives null.
ComPtr<IPin> FirstPin(IBaseFilter* filter, PIN_DIRECTION dir) {
    for (auto& pin : Pins(filter))
        if (Direction(pin.Get()) == dir) return pin;
    return {};
}

// Each class is asked for by its class id through CoCreateInstance, not by the library's own
// creation functions. Only the graph is asserted, since the later steps call it; a failure of the
// other two still lets the rest run.
TEST(MediaClassesTest, AreMadeThroughTheRegistryStore) {
    ComPtr<IGraphBuilder> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                               graph.PutVoid()),
              S_OK);
    ComPtr<ICreateDevEnum> devices;
    EXPECT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                               ICreateDevEnum::iid, devices.PutVoid()),
              S_OK);
    // Held as plain IUnknown because only its creation is tested. Every COM interface starts with
    // the IUnknown methods, so this pointer can release the IMediaDet it receives.
    ComPtr<IUnknown> detector;
    EXPECT_EQ(CoCreateInstance(CLSID_MediaDet, nullptr, CLSCTX_INPROC_SERVER, IID_IMediaDet,
                               detector.PutVoid()),
              S_OK);
    // A filter made by this module's copy of the library joins the graph made through the
    // store: one library in the process, objects meeting through QueryInterface only.
    ComPtr<IBaseFilter> mux;
    ASSERT_EQ(CreateFilterFromFactory("avimux", mux.Put()), S_OK);
    EXPECT_EQ(graph->AddFilter(mux.Get(), u"AVI Mux"), S_OK);
    EXPECT_EQ(Filters(graph.Get()).size(), 1u);
}

TEST(FilterGraphTest, WritesVideoAndAudioThatFfprobeReadsBack) {
    std::string path = TempPath("both.avi");
    WritingGraph w = MakeWritingGraph(path, true);
    // The whole set is compared, so an extra link fails the test as much as a missing one. The
    // multiplexer's unconnected spare input adds no entry.
    EXPECT_EQ(Links(w.graph.Get()), (std::set<std::string>{"Source:out0 -> AVI Mux:video_0",
                                                           "Source:out1 -> AVI Mux:audio_0",
                                                           "AVI Mux:src -> File writer:sink"}));
    ASSERT_EQ(RunToEnd(w.graph.Get()), EC_COMPLETE);
    Probe video = ProbeStream(path, "v:0");
    EXPECT_EQ(video.codec, "rawvideo");
    EXPECT_EQ(video.frames, kFrames);
    // 50 frames at 25 a second make 2.0 s, and the tolerance of 0.001 s is far below the 0.04 s of
    // one frame, so a lost frame would show. The audio below gets 0.01 s, which is 441 samples at
    // 44.1 kHz.
    EXPECT_NEAR(video.duration_s, kSeconds, 0.001);
    Probe audio = ProbeStream(path, "a:0");
    EXPECT_EQ(audio.codec, "pcm_s16le");
    EXPECT_NEAR(audio.duration_s, kSeconds, 0.01);
}

TEST(FilterGraphTest, MultiplexerShowsItsConnectedInputsAndOneSpare) {
    WritingGraph w = MakeWritingGraph(TempPath("video.avi"), false);
    auto pins = Pins(w.mux.Get());
    ASSERT_EQ(pins.size(), 3u);  // src, video_0, spare
    EXPECT_EQ(Direction(pins[0].Get()), PINDIR_OUTPUT);
    EXPECT_EQ(MajorType(pins[1].Get()), MEDIATYPE_VideoMajor);
    AM_MEDIA_TYPE type{};
    // Filled in beforehand so that the GUID_NULL below proves that the failing call cleared the
    // type, and did not merely leave it untouched.
    type.majortype = MEDIATYPE_AudioMajor;
    EXPECT_EQ(pins[2]->ConnectionMediaType(&type), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(type.majortype, GUID_NULL);
    ComPtr<IPin> peer;
    EXPECT_EQ(pins[2]->ConnectedTo(peer.Put()), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(Direction(pins[2].Get()), PINDIR_INPUT);

    // Connecting the spare input gives the multiplexer a new one.
    auto audio = Source(AudioSource());
    w.graph->AddFilter(audio.Get(), u"Audio");
    // The pin object fetched while it was the spare is connected and then asked again. It must
    // turn into the audio input itself, while a fourth pin appears as the next spare: three pins
    // become four.
    ASSERT_EQ(w.graph->Connect(FirstPin(audio.Get(), PINDIR_OUTPUT).Get(), pins[2].Get()), S_OK);
    EXPECT_EQ(MajorType(pins[2].Get()), MEDIATYPE_AudioMajor);
    EXPECT_EQ(Pins(w.mux.Get()).size(), 4u);
    // The same pad is always the same pin object.
    ComPtr<IPin> again;
    FirstPin(audio.Get(), PINDIR_OUTPUT)->ConnectedTo(again.Put());
    // Compares addresses: the peer reached from the audio source must be the very object listed
    // earlier, not a second wrapper for the same pad.
    EXPECT_EQ(again.Get(), pins[2].Get());
}

// The multiplexer's settings and the writer's file name are each offered by one filter alone. As()
// gives an empty pointer when the interface is refused, which is what the false checks rely on.
TEST(FilterGraphTest, MultiplexerAndWriterAnswerTheirOwnInterfaces) {
    WritingGraph w = MakeWritingGraph(TempPath("ifaces.avi"), false);
    EXPECT_TRUE(w.mux.As<IConfigAviMux>(IConfigAviMux::iid));
    EXPECT_FALSE(w.writer.As<IConfigAviMux>(IConfigAviMux::iid));
    EXPECT_FALSE(w.source.As<IConfigAviMux>(IConfigAviMux::iid));
    EXPECT_TRUE(w.writer.As<IFileSinkFilter>(IFileSinkFilter::iid));
    EXPECT_FALSE(w.mux.As<IFileSinkFilter>(IFileSinkFilter::iid));
    LPOLESTR file = nullptr;
    // The name comes back in memory that the caller owns and must free with CoTaskMemFree, hence
    // the assertion before it is read. The null second argument says that the media type is not
    // wanted.
    w.writer.As<IFileSinkFilter>(IFileSinkFilter::iid)->GetCurFile(&file, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::u16string(file), U16(TempPath("ifaces.avi")));
    CoTaskMemFree(file);
}

TEST(FilterGraphTest, DisconnectUndoesOneSideAndThenHasNothingLeft) {
    WritingGraph w = MakeWritingGraph(TempPath("disconnect.avi"), false);
    ComPtr<IPin> upstream = FirstPin(w.source.Get(), PINDIR_OUTPUT);
    ComPtr<IPin> video;
    // The peer must be fetched while the link stands; after Disconnect the output pin has no peer
    // to report, and the test still needs the multiplexer's side.
    upstream->ConnectedTo(video.Put());
    EXPECT_EQ(w.graph->Disconnect(upstream.Get()), S_OK);
    // S_FALSE is a success code meaning there was nothing to undo. One call on either end removes
    // the link for both, so the video pin gives the same answer although it was never disconnected
    // itself.
    EXPECT_EQ(w.graph->Disconnect(upstream.Get()), S_FALSE);
    EXPECT_EQ(w.graph->Disconnect(video.Get()), S_FALSE);
    EXPECT_EQ(Links(w.graph.Get()), std::set<std::string>{"AVI Mux:src -> File writer:sink"});
    // The freed input is the multiplexer's spare, and takes the stream again.
    EXPECT_EQ(Pins(w.mux.Get()).size(), 2u);
    EXPECT_EQ(w.graph->Connect(upstream.Get(), video.Get()), S_OK);
    EXPECT_EQ(Links(w.graph.Get()).size(), 2u);
}

// The factory of the element linked to the multiplexer's pad `pad`.
std::string FactoryBeside(IBaseFilter* mux, const char* pad) {
    // This pointer is borrowed from the filter and is not released here. The two pads and the
    // neighbouring element come with references of their own, while the factory is borrowed from
    // its element.
    GstElement* element =
        ComPtr<IBaseFilter>(mux).As<IElementAccess>(IElementAccess::iid)->Element();
    GstPad* own = gst_element_get_static_pad(element, pad);
    GstPad* peer = own ? gst_pad_get_peer(own) : nullptr;
    GstElement* beside = peer ? gst_pad_get_parent_element(peer) : nullptr;
    GstElementFactory* factory = beside ? gst_element_get_factory(beside) : nullptr;
    // The name is copied into the string before the references are dropped below. A missing pad,
    // peer, parent or factory passes null along the chain and ends as an empty name, so a caller's
    // comparison fails without a crash.
    std::string name = factory ? GST_OBJECT_NAME(factory) : "";
    for (gpointer object : {gpointer(beside), gpointer(peer), gpointer(own)})
        if (object) gst_object_unref(object);
    return name;
}

// While the graph plays, queues stand before the multiplexer's inputs, so the streams do not
// take turns; the pins show only the connections the graph made, and stopping takes the queues
// out again.
TEST(FilterGraphTest, QueuesBeforeTheMultiplexerStayOutOfSight) {
    WritingGraph w = MakeWritingGraph(TempPath("relays.avi"), true);
    const std::set<std::string> links = Links(w.graph.Get());
    auto control = w.graph.As<IMediaControl>(IMediaControl::iid);
    // Pause may report success before the change of state is complete, so any success code is
    // accepted. GetState then waits up to 5000 ms for the graph to settle, and the neighbours are
    // looked at only after that.
    ASSERT_TRUE(SUCCEEDED(control->Pause()));
    LONG state = -1;
    EXPECT_EQ(control->GetState(5000, &state), S_OK);
    for (const char* pad : {"video_0", "audio_0"})
        EXPECT_EQ(FactoryBeside(w.mux.Get(), pad), "queue") << pad;
    // The output side gets no queue: the writer's element stays directly beside the multiplexer
    // both while paused and after the stop.
    EXPECT_EQ(FactoryBeside(w.mux.Get(), "src"), "filesink");
    EXPECT_EQ(Links(w.graph.Get()), links);
    ComPtr<IPin> from;
    ASSERT_EQ(FirstPin(w.mux.Get(), PINDIR_INPUT)->ConnectedTo(from.Put()), S_OK);
    PIN_INFO info{};
    from->QueryPinInfo(&info);
    // Seen through the pins, the multiplexer's input still leads straight to the source, although
    // the element beside it is a queue at this moment.
    EXPECT_EQ(info.pFilter, w.source.Get());
    // QueryPinInfo hands out the filter with a reference added, so it must be released here or the
    // filter would outlive the test.
    if (info.pFilter) info.pFilter->Release();
    EXPECT_EQ(control->Stop(), S_OK);
    EXPECT_EQ(FactoryBeside(w.mux.Get(), "video_0"), "bin");  // the source filter
    EXPECT_EQ(FactoryBeside(w.mux.Get(), "src"), "filesink");
    EXPECT_EQ(Links(w.graph.Get()), links);
}

// Each source offers a format the multiplexer refuses; the file written through the inserted
// converter or parser reads back whole.
TEST(FilterGraphTest, ConnectInsertsConvertersWhereFormatsDoNotMeet) {
    // `inserted` is part of the expected name of the added filter, `stream` is the ffprobe
    // selector, and `codec` is only the start of the codec name. A `frames` of -1 leaves the frame
    // count unchecked, as for the audio case.
    struct Case {
        const char* source;
        const char* inserted;
        const char* stream;
        const char* codec;
        int frames;
    } cases[] = {
        {R"(videotestsrc num-buffers=5 ! capsfilter caps="video/x-raw,format=NV12,width=64,height=48")",
         "colorspace converter", "v:0", "rawvideo", 5},
        {R"(audiotestsrc num-buffers=5 ! capsfilter caps="audio/x-raw,format=F32LE,rate=22050,channels=1")",
         "Audio converter", "a:0", "pcm_", -1},
        {R"(videotestsrc num-buffers=5 ! capsfilter caps="video/x-raw,width=64,height=48" ! x264enc ! )"
         R"(capsfilter caps="video/x-h264,stream-format=avc")",
         "H.264 parser", "v:0", "h264", 5},
    };
    for (const Case& c : cases) {
        ComPtr<IGraphBuilder> graph;
        CreateFilterGraph(IGraphBuilder::iid, graph.PutVoid());
        auto source = Source(c.source);
        ComPtr<IBaseFilter> mux, writer;
        CreateFilterFromFactory("avimux", mux.Put());
        CreateFilterFromFactory("filesink", writer.Put());
        std::string path = TempPath(std::string(c.inserted) + ".avi");
        writer.As<IFileSinkFilter>(IFileSinkFilter::iid)->SetFileName(U16(path).c_str(), nullptr);
        graph->AddFilter(source.Get(), u"Source");
        graph->AddFilter(mux.Get(), u"AVI Mux");
        graph->AddFilter(writer.Get(), u"File writer");
        ComPtr<IPin> out = FirstPin(source.Get(), PINDIR_OUTPUT);
        // The spare is the last pin in the list; on a multiplexer without links the list is its
        // output followed by that one input.
        ComPtr<IPin> spare = Pins(mux.Get()).back();
        // ConnectDirect adds no filters, so its refusal proves that the two formats really do not
        // meet. It has to come before Connect, which would take the pin.
        EXPECT_EQ(graph->ConnectDirect(out.Get(), spare.Get(), nullptr), VFW_E_CANNOT_CONNECT)
            << c.source;
        EXPECT_EQ(graph->Connect(out.Get(), spare.Get()), S_OK) << c.source;
        auto filters = Filters(graph.Get());
        // Filters are listed in the order they were added: source, multiplexer and writer hold
        // places 0 to 2, so the first inserted converter is at index 3. More than one may be
        // needed, hence "at least 4".
        ASSERT_GE(filters.size(), 4u) << c.source;
        EXPECT_NE(Name(filters[3].Get()).find(c.inserted), std::string::npos)
            << c.source << Name(filters[3].Get());
        // The call above linked only the source's side. The multiplexer's output, its first pin,
        // still has to be joined to the writer's one sink before anything reaches the file.
        graph->Connect(Pins(mux.Get())[0].Get(), Pins(writer.Get())[0].Get());
        ASSERT_EQ(RunToEnd(graph.Get()), EC_COMPLETE) << c.source;
        Probe probe = ProbeStream(path, c.stream);
        // rfind with position 0 can match only at the very start, which makes this a prefix test:
        // "pcm_s16le" passes for "pcm_", and a codec with "pcm_" further in does not.
        EXPECT_EQ(probe.codec.rfind(c.codec, 0), 0u) << c.source << ": " << probe.codec;
        if (c.frames > 0) {
            EXPECT_EQ(probe.frames, c.frames) << c.source;
        }
    }
}

TEST(FilterGraphTest, ConnectRefusesWhatNoConverterBridges) {
    ComPtr<IGraphBuilder> graph;
    CreateFilterGraph(IGraphBuilder::iid, graph.PutVoid());
    auto source = Source(VideoSource());
    ComPtr<IBaseFilter> encoder;
    CreateFilterFromFactory("lamemp3enc", encoder.Put());
    graph->AddFilter(source.Get(), u"Source");
    graph->AddFilter(encoder.Get(), u"Encoder");
    // Raw video is offered to an MP3 encoder, a gap that no conversion of formats can close. The
    // refusal must leave the graph as it was, with its two filters and no links.
    EXPECT_EQ(graph->Connect(FirstPin(source.Get(), PINDIR_OUTPUT).Get(),
                             FirstPin(encoder.Get(), PINDIR_INPUT).Get()),
              VFW_E_CANNOT_CONNECT);
    EXPECT_EQ(Filters(graph.Get()).size(), 2u) << "converters tried are removed again";
    EXPECT_TRUE(Links(graph.Get()).empty());
}

TEST(FilterGraphTest, FiltersHaveUniqueNamesAndLeaveWhenRemoved) {
    ComPtr<IGraphBuilder> graph;
    CreateFilterGraph(IGraphBuilder::iid, graph.PutVoid());
    ComPtr<IBaseFilter> a, b;
    CreateFilterFromFactory("avimux", a.Put());
    CreateFilterFromFactory("avimux", b.Put());
    EXPECT_EQ(graph->AddFilter(a.Get(), u"Mux"), S_OK);
    // A name already taken is no error: the filter is added under a numbered name, and the success
    // code differs from S_OK to say so.
    EXPECT_EQ(graph->AddFilter(b.Get(), u"Mux"), VFW_S_DUPLICATE_NAME);
    EXPECT_EQ(Name(b.Get()), "Mux 0001");
    // Refused because the filter is already in this graph; a new name does not let it in a second
    // time.
    EXPECT_EQ(graph->AddFilter(a.Get(), u"Again"), E_INVALIDARG);
    EXPECT_EQ(graph->RemoveFilter(a.Get()), S_OK);
    EXPECT_EQ(graph->RemoveFilter(a.Get()), VFW_E_NOT_FOUND);
    auto filters = Filters(graph.Get());
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].Get(), b.Get());
    FILTER_INFO info{};
    a->QueryFilterInfo(&info);
    // The test's own pointer keeps the filter alive after its removal, so it can be asked for its
    // graph. The null also means there is no graph reference to release.
    EXPECT_EQ(info.pGraph, nullptr);
}

TEST(EnumeratorTest, NextSkipResetAndClone) {
    WritingGraph w = MakeWritingGraph(TempPath("enum.avi"), false);
    ComPtr<IEnumFilters> e;
    ASSERT_EQ(w.graph->EnumFilters(e.Put()), S_OK);
    IBaseFilter* got[4] = {};
    ULONG fetched = 0;
    // The graph lists filters as they were added: source, multiplexer, writer. A full batch of two
    // gives S_OK and leaves the place before the writer.
    EXPECT_EQ(e->Next(2, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(got[0], w.source.Get());
    EXPECT_EQ(got[1], w.mux.Get());
    // Next returns each filter with a reference that the caller owns, so every batch fetched in
    // this test is released by hand.
    for (ULONG i = 0; i < fetched; ++i) got[i]->Release();
    ComPtr<IEnumFilters> copy;
    ASSERT_EQ(e->Clone(copy.Put()), S_OK);
    // Four are asked for and one is left: S_FALSE reports a short batch, and `fetched` tells how
    // many entries are valid. The other slots must not be used.
    EXPECT_EQ(e->Next(4, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(got[0], w.writer.Get());
    got[0]->Release();
    EXPECT_EQ(e->Skip(1), S_FALSE);
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Skip(3), S_OK);
    // Skipping exactly three of three still counted as full success, so the place is now at the
    // end and nothing is fetched. A null count is allowed when one item is asked for.
    EXPECT_EQ(e->Next(1, got, nullptr), S_FALSE);
    EXPECT_EQ(copy->Next(1, got, nullptr), S_OK) << "the clone keeps its own place";
    EXPECT_EQ(got[0], w.writer.Get());
    got[0]->Release();
    // With more than one item requested, a null count is refused, since the caller could not learn
    // how many entries were filled.
    EXPECT_EQ(e->Next(2, got, nullptr), E_POINTER);
}

TEST(AutomationTest, CollectionsShowFiltersPinsAndRegisteredFilters) {
    WritingGraph w = MakeWritingGraph(TempPath("auto.avi"), true);
    auto control = w.graph.As<IMediaControl>(IMediaControl::iid);
    ComPtr<IAMCollection> filters;
    ASSERT_EQ(control->get_FilterCollection(filters.Put()), S_OK);
    LONG count = 0;
    filters->get_Count(&count);
    EXPECT_EQ(count, 3);
    ComPtr<IUnknown> item;
    // Places count from 0, so 1 is the multiplexer, the second filter added, and 3 is already out
    // of range in a collection of three.
    ASSERT_EQ(filters->Item(1, item.Put()), S_OK);
    auto info = item.As<IFilterInfo>(IFilterInfo::iid);
    Bstr name;
    info->get_Name(name.Put());
    EXPECT_EQ(name.Utf8(), "AVI Mux");
    ComPtr<IUnknown> filter;
    info->get_Filter(filter.Put());
    // Both sides are compared as IUnknown because COM promises a stable address only for that
    // interface; other interface pointers of one object may differ.
    EXPECT_EQ(filter.Get(), w.mux.As<IUnknown>(IID_IUnknown).Get());
    ComPtr<IAMCollection> pins;
    info->get_Pins(pins.Put());
    pins->get_Count(&count);
    EXPECT_EQ(count, 4);  // src, video, audio, spare
    EXPECT_EQ(filters->Item(3, item.Put()), E_INVALIDARG);

    ComPtr<IAMCollection> registered;
    ASSERT_EQ(control->get_RegFilterCollection(registered.Put()), S_OK);
    registered->get_Count(&count);
    // A lower bound and not an exact count. Only the first two places are pinned down below, where
    // the multiplexer and the writer must come in this order.
    EXPECT_GT(count, 100);
    std::vector<std::string> first;
    for (LONG i = 0; i < 2; ++i) {
        registered->Item(i, item.Put());
        item.As<IRegFilterInfo>(IRegFilterInfo::iid)->get_Name(name.Put());
        first.push_back(name.Utf8());
    }
    EXPECT_EQ(first, (std::vector<std::string>{"AVI Mux", "File writer"}));
}

TEST(AutomationTest, PinRenderUsesTheFiltersAlreadyInTheGraph) {
    ComPtr<IGraphBuilder> graph;
    CreateFilterGraph(IGraphBuilder::iid, graph.PutVoid());
    auto source = Source(VideoSource());
    ComPtr<IBaseFilter> mux, writer;
    CreateFilterFromFactory("avimux", mux.Put());
    CreateFilterFromFactory("filesink", writer.Put());
    graph->AddFilter(source.Get(), u"Source");
    graph->AddFilter(mux.Get(), u"AVI Mux");
    graph->AddFilter(writer.Get(), u"File writer");
    std::string path = TempPath("render.avi");
    writer.As<IFileSinkFilter>(IFileSinkFilter::iid)->SetFileName(U16(path).c_str(), nullptr);
    ComPtr<IPinInfo> pin;
    ComPtr<IFilterInfo> info;
    ComPtr<IAMCollection> filters;
    graph.As<IMediaControl>(IMediaControl::iid)->get_FilterCollection(filters.Put());
    ComPtr<IUnknown> item;
    filters->Item(0, item.Put());
    info = item.As<IFilterInfo>(IFilterInfo::iid);
    ASSERT_EQ(info->FindPin(Bstr("out0").Get(), pin.Put()), S_OK);
    // One call on the source's output has to build the whole chain: it links the source to the
    // multiplexer and the multiplexer on to the writer, using the filters present and adding none
    // to the links.
    EXPECT_EQ(pin->Render(), S_OK);
    EXPECT_EQ(Links(graph.Get()), (std::set<std::string>{"Source:out0 -> AVI Mux:video_0",
                                                         "AVI Mux:src -> File writer:sink"}));
    EXPECT_EQ(RunToEnd(graph.Get()), EC_COMPLETE);
    EXPECT_EQ(ProbeStream(path, "v:0").frames, kFrames);
}

TEST(AutomationTest, PinObjectsConnectDisconnectAndNameTheirFilter) {
    ComPtr<IGraphBuilder> graph;
    CreateFilterGraph(IGraphBuilder::iid, graph.PutVoid());
    auto source = Source(VideoSource());
    ComPtr<IBaseFilter> mux;
    CreateFilterFromFactory("avimux", mux.Put());
    graph->AddFilter(source.Get(), u"Source");
    graph->AddFilter(mux.Get(), u"AVI Mux");
    ComPtr<IAMCollection> filters;
    graph.As<IMediaControl>(IMediaControl::iid)->get_FilterCollection(filters.Put());
    // Looks up a pin by the filter's place in the collection, 0 for the source and 1 for the
    // multiplexer, and by the pin's name. The result codes are dropped, so the check that both
    // pointers are set stands in for them.
    auto pin_info = [&](LONG filter, const char* name) {
        ComPtr<IUnknown> item;
        filters->Item(filter, item.Put());
        ComPtr<IPinInfo> pin;
        item.As<IFilterInfo>(IFilterInfo::iid)->FindPin(Bstr(name).Get(), pin.Put());
        return pin;
    };
    ComPtr<IPinInfo> out = pin_info(0, "out0"), spare = pin_info(1, "In");
    ASSERT_TRUE(out && spare);
    LONG direction = -1;
    out->get_Direction(&direction);
    EXPECT_EQ(direction, PINDIR_OUTPUT);
    ComPtr<IPinInfo> peer;
    EXPECT_EQ(out->get_ConnectedTo(peer.Put()), VFW_E_NOT_CONNECTED);
    ASSERT_EQ(out->Connect(spare.Get()), S_OK);
    ASSERT_EQ(out->get_ConnectedTo(peer.Put()), S_OK);
    Bstr name;
    peer->get_Name(name.Put());
    // The input was found under the name "In" while it was the spare. Once video is connected to
    // it, the same input is named "video_0".
    EXPECT_EQ(name.Utf8(), "video_0");
    ComPtr<IFilterInfo> owner;
    peer->get_FilterInfo(owner.Put());
    owner->get_Name(name.Put());
    EXPECT_EQ(name.Utf8(), "AVI Mux");
    ComPtr<IUnknown> pin;
    out->get_Pin(pin.Put());
    EXPECT_EQ(pin.Get(), FirstPin(source.Get(), PINDIR_OUTPUT).As<IUnknown>(IID_IUnknown).Get());
    EXPECT_EQ(out->Disconnect(), S_OK);
    EXPECT_EQ(out->Disconnect(), S_FALSE);
    EXPECT_TRUE(Links(graph.Get()).empty());
}

TEST(MediaPositionTest, DurationPositionRateAndStateOfAPausedGraph) {
    WritingGraph w = MakeWritingGraph(TempPath("position.avi"), true);
    auto control = w.graph.As<IMediaControl>(IMediaControl::iid);
    auto position = w.graph.As<IMediaPosition>(IMediaPosition::iid);
    LONG state = -1;
    // A zero timeout asks for the state without waiting. The values checked in this test are 0 for
    // stopped and 1 for paused; starting from -1 shows that the call wrote one.
    EXPECT_EQ(control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, 0);
    ASSERT_TRUE(SUCCEEDED(control->Pause()));
    EXPECT_EQ(control->GetState(5000, &state), S_OK);
    EXPECT_EQ(state, 1);
    double length = 0, now = -1, rate = 0;
    ASSERT_EQ(position->get_Duration(&length), S_OK);
    EXPECT_NEAR(length, kSeconds, 0.05);
    EXPECT_EQ(position->get_CurrentPosition(&now), S_OK);
    EXPECT_NEAR(now, 0, 0.05);
    EXPECT_EQ(position->put_Rate(2.0), S_OK);
    EXPECT_EQ(position->get_Rate(&rate), S_OK);
    EXPECT_EQ(rate, 2.0);
    // A rate of zero and a position before the start are refused as bad arguments, although the
    // graph is paused and accepts a valid rate.
    EXPECT_EQ(position->put_Rate(0), E_INVALIDARG);
    EXPECT_EQ(position->put_CurrentPosition(-1), E_INVALIDARG);
    // A running graph is not rewired.
    EXPECT_EQ(w.graph->Disconnect(Pins(w.mux.Get())[0].Get()), VFW_E_NOT_STOPPED);
    EXPECT_EQ(control->Stop(), S_OK);
    EXPECT_EQ(control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, 0);
}

TEST(MediaEventTest, WaitTimesOutWhileTheGraphRuns) {
    ComPtr<IGraphBuilder> graph;
    CreateFilterGraph(IGraphBuilder::iid, graph.PutVoid());
    // A live test source without a buffer limit never ends by itself, so the wait below can finish
    // only by its timeout.
    auto source = Source("videotestsrc is-live=true ! fakesink");
    graph->AddFilter(source.Get(), u"Live");
    graph.As<IMediaControl>(IMediaControl::iid)->Run();
    LONG code = -1;
    // After 100 ms without an end the wait gives E_ABORT and sets the code to 0, replacing the -1
    // it was given.
    EXPECT_EQ(graph.As<IMediaEvent>(IMediaEvent::iid)->WaitForCompletion(100, &code), E_ABORT);
    EXPECT_EQ(code, 0);
    graph.As<IMediaControl>(IMediaControl::iid)->Stop();
    // Stopped, an endless wait returns at once.
    EXPECT_EQ(graph.As<IMediaEvent>(IMediaEvent::iid)->WaitForCompletion(INFINITE_WAIT, &code),
              VFW_E_WRONG_STATE);
}

TEST(MediaEventTest, CompletionStaysUntilTheGraphStops) {
    WritingGraph w = MakeWritingGraph(TempPath("complete.avi"), false);
    auto control = w.graph.As<IMediaControl>(IMediaControl::iid);
    auto events = w.graph.As<IMediaEvent>(IMediaEvent::iid);
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    LONG code = 0;
    ASSERT_EQ(events->WaitForCompletion(60000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    // Waiting for the end does not use it up: a second wait with no time allowed still succeeds
    // with the same code. Only Stop clears it, after which a wait is refused as the wrong state.
    EXPECT_EQ(events->WaitForCompletion(0, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    control->Stop();
    EXPECT_EQ(events->WaitForCompletion(0, &code), VFW_E_WRONG_STATE);
}

TEST(MediaEventTest, AnErrorEndsTheWaitWithItsCode) {
    // The folder does not exist, so building the graph works and the failure comes only when it is
    // run and the file has to be opened.
    WritingGraph w = MakeWritingGraph("/nonexistent-folder/out.avi", false);
    auto control = w.graph.As<IMediaControl>(IMediaControl::iid);
    EXPECT_EQ(control->Run(), E_FAIL) << "the writer cannot open its file";
    LONG code = 0;
    // The wait itself succeeds although Run failed, because an error also ends it. The event code,
    // not the result, tells an aborted run from a completed one.
    EXPECT_EQ(w.graph.As<IMediaEvent>(IMediaEvent::iid)->WaitForCompletion(60000, &code), S_OK);
    EXPECT_EQ(code, EC_ERRORABORT);
    control->Stop();
}

}  // namespace
