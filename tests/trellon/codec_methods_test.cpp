// Trellon's codec listing, dialog questions and compressor insertion, on the real catalogue and
// on real graphs made here (the main program's side) and changed by libTrellon.so.
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <utility>

#include "../com/sink.h"
#include "../registry/temp_store.h"
#include "codec-component/trellon_obj.h"
#include "com/activation.h"
#include "graph_helpers.h"
#include "leak_check.h"
#include "media/catalogue/catalogue.h"

namespace {

using namespace graph_test;

// Registered during static initialisation, before the tests run; GoogleTest owns the environment
// from then on.
const auto* const kLeakCheck = ::testing::AddGlobalTestEnvironment(new NoObjectLeftBehind);

// Builds the identifier that the component lists and accepts. The same factory under another
// category gives a different identifier, which need not resolve.
std::string Identifier(REFCLSID category, const std::string& factory) {
    return "@device:cm:" + GuidToString(category) + "\\" + factory;
}
const std::string kX264 = Identifier(CLSID_VideoCompressorCategory, "x264enc");
const std::string kMpeg4 = Identifier(CLSID_VideoCompressorCategory, "avenc_mpeg4");
const std::string kMp3 = Identifier(CLSID_AudioCompressorCategory, "lamemp3enc");

// The component as the main program gets it: from libTrellon.so through the store.
ComPtr<ITrellonObj> LoadedTrellon() {
    // A failed activation leaves the pointer null, so callers assert on the result and not on a
    // code.
    ComPtr<ITrellonObj> obj;
    CreateInstanceByProgID(kTrellonProgID, ITrellonObj::iid, obj.PutVoid());
    return obj;
}

// A sink's subscription to the component's events. The cookie from Advise is what Unadvise needs
// to end it, and the sink keeps the calls it has received.
struct Listening {
    ComPtr<IConnectionPoint> point;
    ComPtr<RecordingSink> sink;
    DWORD cookie = 0;
};

// Subscribes a new recording sink to `obj`. It has to run before the call under test, since the
// listing is delivered as events during that call.
Listening Listen(ITrellonObj* obj) {
    Listening l;
    auto container =
        ComPtr<ITrellonObj>(obj).As<IConnectionPointContainer>(IConnectionPointContainer::iid);
    container->FindConnectionPoint(DIID__ITrellonObjEvents, l.point.Put());
    // Adopt takes over the reference that the new object starts with; adding another would leave
    // the sink alive at the end.
    l.sink = ComPtr<RecordingSink>::Adopt(new RecordingSink(DIID__ITrellonObjEvents));
    l.point->Advise(l.sink.Get(), &l.cookie);
    return l;
}

// Counts the shared objects loaded in this process whose path contains `library`. dl_iterate_phdr
// takes a plain C callback, so the lambda captures nothing and gets the text and the counter
// through the data pointer.
int CountLoaded(const char* library) {
    int count = 0;
    std::pair<const char*, int*> wanted(library, &count);
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* wanted = static_cast<std::pair<const char*, int*>*>(data);
            std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find(wanted->first) != std::string::npos) ++*wanted->second;
            // Zero tells dl_iterate_phdr to go on to the next object; any other value would end
            // the walk.
            return 0;
        },
        &wanted);
    return count;
}

// The component is loaded at run time into a process that uses the media library itself. A second
// copy of that library would bring its own separate globals, so exactly one must be present.
TEST(CodecListingTest, TheComponentSharesTheProcesssMediaLibrary) {
    ASSERT_TRUE(LoadedTrellon());
    EXPECT_EQ(CountLoaded("libTrellon.so"), 1);
    EXPECT_EQ(CountLoaded("libqv_media.so"), 1);
}

TEST(CodecListingTest, CopyAndNoCompressionFirstThenEveryCompressorWithTheCategoryAsPassed) {
    auto obj = LoadedTrellon();
    ASSERT_TRUE(obj);
    // Categories 1 and 2 both list the audio compressors, but the events must carry the number
    // that was passed in, not one worked out from the platform category.
    struct Case {
        int32_t category;
        CLSID platform;
    } cases[] = {{0, CLSID_VideoCompressorCategory},
                 {1, CLSID_AudioCompressorCategory},
                 {2, CLSID_AudioCompressorCategory}};
    for (const Case& c : cases) {
        // A new sink for each category, so the recorded calls start again at index 0.
        Listening l = Listen(obj.Get());
        // Starts as an error, so the check below passes only if the call writes the result.
        tagTrellonError result = tlErrorGeneric;
        EXPECT_EQ(obj->ListAVICompressionCodecs(tagMediaCategory(c.category), &result), S_OK);
        EXPECT_EQ(result, tlErrorNoError);
        auto expected = media::CompressorsOf(c.platform);
        // Two fixed entries come before the compressors. This is an ASSERT because the lines below
        // index into the calls: with 5 compressors there must be 7 calls, the last at index 6.
        ASSERT_EQ(l.sink->calls.size(), expected.size() + 2) << c.category;
        const std::string category = std::to_string(c.category);
        EXPECT_EQ(l.sink->calls[0].args,
                  (std::vector<std::string>{category, "copy", "Direct stream copy"}));
        // The empty identifier stands for no compression; passed to the insertion method, it
        // leaves the stream as it is.
        EXPECT_EQ(l.sink->calls[1].args,
                  (std::vector<std::string>{category, "", "<<< No Compression >>>"}));
        for (size_t i = 0; i < expected.size(); ++i) {
            const auto& args = l.sink->calls[i + 2].args;
            EXPECT_EQ(args[0], std::to_string(c.category));
            EXPECT_EQ(args[1], Identifier(c.platform, expected[i].factory));
            EXPECT_EQ(args[2], expected[i].friendly_name);
            ComPtr<IMoniker> moniker;
            // Each listed identifier must also parse back into a moniker, since that is how a
            // codec is found again from its text.
            EXPECT_EQ(MkParseDisplayName(nullptr, U16(args[1]).c_str(), nullptr, moniker.Put()),
                      S_OK);
        }
        // Ends this subscription, so the sink gets no events from the next category's listing.
        l.point->Unadvise(l.cookie);
    }
}

TEST(CodecListingTest, WithoutTheDeviceEnumeratorOnlyCopyAndNoCompressionAreListed) {
    TempStoreFolder empty_store;  // nothing registered: no device enumerator
    ComPtr<ITrellonObj> obj;
    // Made through Create, since LoadedTrellon looks the component up in the store and would find
    // nothing in this empty one.
    ASSERT_EQ(trellon::TrellonObj::Create(nullptr, ITrellonObj::iid, obj.PutVoid()), S_OK);
    Listening l = Listen(obj.Get());
    tagTrellonError result = tlErrorNoError;
    // The call fails, yet both fixed entries arrive: they do not depend on the enumerator. A
    // caller can get list entries together with an error.
    EXPECT_EQ(obj->ListAVICompressionCodecs(CodecCategoryVideo, &result), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(result, tlErrorSysDeviceEnumCreationFailed);
    ASSERT_EQ(l.sink->calls.size(), 2u);
    EXPECT_EQ(l.sink->calls[0].args[2], "Direct stream copy");
    EXPECT_EQ(l.sink->calls[1].args[2], "<<< No Compression >>>");
}

// Without the multiplexer (no plugins at all) the category's enumerator cannot be made. Run in
// a fresh process, so that GStreamer starts with the bare registry.
TEST(CodecListingDeathTest, ACategoryWhoseEnumeratorCannotBeMadeGivesCode4) {
    // The threadsafe style starts the test program again for the child instead of only forking, so
    // GStreamer has not yet read its plugins when the environment variables are set.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string bare = TempPath("bare-registry.bin");
    // The child reports through its exit code: the component's error value when the return code
    // and the two fixed entries are right, or 100 when they are not. The variables must be set
    // before the component is first used, because GStreamer reads them when it starts.
    EXPECT_EXIT(
        {
            setenv("GST_PLUGIN_SYSTEM_PATH_1_0", "/nonexistent", 1);
            setenv("GST_PLUGIN_PATH_1_0", "/nonexistent", 1);
            setenv("GST_REGISTRY_1_0", bare.c_str(), 1);
            ComPtr<ITrellonObj> obj;
            trellon::TrellonObj::Create(nullptr, ITrellonObj::iid, obj.PutVoid());
            Listening l = Listen(obj.Get());
            tagTrellonError result = tlErrorNoError;
            HRESULT hr = obj->ListAVICompressionCodecs(CodecCategoryAudio, &result);
            bool ok = hr == VFW_E_NOT_FOUND && l.sink->calls.size() == 2;
            std::exit(ok ? result : 100);
        },
        ::testing::ExitedWithCode(tlErrorCreateClassEnumeratorFailed), "");
}

TEST(CodecDialogsTest, UnresolvableCodecsAndCopyHaveNoDialogsAndShowNothing) {
    auto obj = LoadedTrellon();
    // `foreign` names a real encoder under the wrong category: x264enc is a video compressor, so
    // its audio identifier must not resolve.
    Bstr empty(""), garbage("garbage"), copy("copy"),
        foreign(Identifier(CLSID_AudioCompressorCategory, "x264enc"));
    for (BSTR id :
         {empty.Get(), garbage.Get(), copy.Get(), foreign.Get(), static_cast<BSTR>(nullptr)}) {
        // Both start as true, so the component has to write the false answers itself.
        VARIANT_BOOL about = VARIANT_TRUE, configure = VARIANT_TRUE;
        EXPECT_EQ(obj->DoesCodecHaveAboutBox(id, &about), S_OK);
        EXPECT_EQ(about, VARIANT_FALSE);
        EXPECT_EQ(obj->DoesCodecHaveConfigureBox(id, &configure), S_OK);
        EXPECT_EQ(configure, VARIANT_FALSE);
        // Showing a box that does not exist is no error. A modal box opened here would have no
        // user to close it and would hold up the test.
        EXPECT_EQ(obj->ShowCodecAboutBox(0, id), S_OK);
        EXPECT_EQ(obj->ShowCodecConfigureBox(0, id), S_OK);
    }
}

// ---- Insertion ----

class InsertionTest : public ::testing::Test {
protected:
    void SetUp() override {
        obj_ = LoadedTrellon();
        ASSERT_TRUE(obj_);
    }
    // Runs the insertion and returns the component's own error code. The HRESULT is expected to be
    // S_OK even when the insertion fails, so failures are seen only in the result. A null `video`
    // or `audio` is passed as an absent string, distinct from an empty one.
    tagTrellonError Insert(IUnknown* graph, const char* video, const char* audio) {
        Bstr v = video ? Bstr(video) : Bstr(), a = audio ? Bstr(audio) : Bstr();
        tagTrellonError result = tlErrorGeneric;
        EXPECT_EQ(obj_->InsertCompressorIntoRenderedGraph(graph, v.Get(), a.Get(), &result), S_OK);
        return result;
    }
    // Filter names in the order the graph lists them. The tests compare whole lists, so a filter
    // left behind or a changed order shows.
    static std::vector<std::string> Names(IGraphBuilder* graph) {
        std::vector<std::string> names;
        for (auto& f : Filters(graph)) names.push_back(Name(f.Get()));
        return names;
    }

    ComPtr<ITrellonObj> obj_;
};

TEST_F(InsertionTest, SplicesBothCompressorsAndTheFileReadsBackWithThem) {
    std::string path = TempPath("spliced.avi");
    // The second argument asks for an audio stream beside the video.
    WritingGraph w = MakeWritingGraph(path, true);
    ASSERT_EQ(Insert(w.graph.Get(), kX264.c_str(), kMp3.c_str()), tlErrorNoError);
    auto links = Links(w.graph.Get());
    // Each link reads "filter:pin -> filter:pin". The first two together show that the compressor
    // now sits between the source and the multiplexer input.
    EXPECT_TRUE(links.count("Source:out0 -> Video Compressor Filter:sink"));
    EXPECT_TRUE(links.count("Video Compressor Filter:src -> AVI Mux:video_0"));
    EXPECT_TRUE(links.count("Audio Compressor Filter:src -> AVI Mux:audio_0"));
    // The graph must run to its end before the file is probed, or the file would still be
    // incomplete.
    ASSERT_EQ(RunToEnd(w.graph.Get()), EC_COMPLETE);
    Probe video = ProbeStream(path, "v:0");
    EXPECT_EQ(video.codec, "h264");
    EXPECT_EQ(video.frames, kFrames);
    EXPECT_NEAR(video.duration_s, kSeconds, 0.001);
    Probe audio = ProbeStream(path, "a:0");
    EXPECT_EQ(audio.codec, "mp3");
    // A looser tolerance than for video: MP3 works in frames of a fixed number of samples and the
    // encoder adds padding, so the length does not match exactly.
    EXPECT_NEAR(audio.duration_s, kSeconds, 0.2);
}

TEST_F(InsertionTest, OnlyTheChosenStreamIsCompressed) {
    WritingGraph w = MakeWritingGraph(TempPath("video-only.avi"), true);
    EXPECT_EQ(Insert(w.graph.Get(), kMpeg4.c_str(), ""), tlErrorNoError);
    // The compressor comes last because it was added last, and there is no audio compressor in the
    // list.
    EXPECT_EQ(Names(w.graph.Get()), (std::vector<std::string>{"Source", "AVI Mux", "File writer",
                                                              "Video Compressor Filter"}));
}

TEST_F(InsertionTest, NothingChosenLeavesTheGraphUntouched) {
    // A null and an empty string mean the same here, in any mix. One graph serves all four cases,
    // so a change left by one would also show in the next.
    const char* cases[][2] = {{"", ""}, {nullptr, ""}, {"", nullptr}, {nullptr, nullptr}};
    WritingGraph w = MakeWritingGraph(TempPath("untouched.avi"), true);
    auto links = Links(w.graph.Get());
    auto names = Names(w.graph.Get());
    for (auto& c : cases) {
        EXPECT_EQ(Insert(w.graph.Get(), c[0], c[1]), tlErrorNoError);
        EXPECT_EQ(Links(w.graph.Get()), links);
        EXPECT_EQ(Names(w.graph.Get()), names);
    }
}

// A graph over one source description, each of its outputs rendered into the multiplexer.
WritingGraph Rendered(const std::string& description) {
    WritingGraph w;
    CreateFilterGraph(IGraphBuilder::iid, w.graph.PutVoid());
    w.source = Source(description);
    w.graph->AddFilter(w.source.Get(), u"Source");
    // The multiplexer and the writer have to be in the graph before the pins are rendered, so that
    // Render can connect to them. The writer gets no file name, as the graphs made here are not
    // run.
    CreateFilterFromFactory("avimux", w.mux.Put());
    CreateFilterFromFactory("filesink", w.writer.Put());
    w.graph->AddFilter(w.mux.Get(), u"AVI Mux");
    w.graph->AddFilter(w.writer.Get(), u"File writer");
    for (auto& pin : Pins(w.source.Get())) EXPECT_EQ(w.graph->Render(pin.Get()), S_OK);
    return w;
}

// A stream that reaches the multiplexer already coded is refused by a compressor; whatever
// was spliced before is undone, and the graph's links are the ones it had.
TEST_F(InsertionTest, RefusedFormatsLeaveTheGraphAsItWas) {
    // Used against a stream that is already MP3. Raw video goes before it in that case, so the
    // MPEG-4 compressor has been accepted by the time the audio is refused and has to be taken out
    // again.
    const std::string kAc3 = Identifier(CLSID_AudioCompressorCategory, "avenc_ac3");
    struct Case {
        std::string source;
        std::string video, audio;
        tagTrellonError expected;
    } cases[] = {
        {VideoSource() + " ! x264enc ! h264parse " + AudioSource(), kMpeg4, kMp3,
         tlErrorVideoCompressorPinConnect},
        {VideoSource() + " " + AudioSource() + " ! lamemp3enc ! mpegaudioparse", kMpeg4, kAc3,
         tlErrorAudioCompressorPinConnect},
        // Audio only: the spare input stands for the video, which has no upstream pin.
        {AudioSource(), kMpeg4, kMp3, tlErrorVideoCompressorCouldNotBeAddedToGraph},
    };
    for (const Case& c : cases) {
        // A new graph for each case, as each needs a different source.
        WritingGraph w = Rendered(c.source);
        auto links = Links(w.graph.Get());
        auto names = Names(w.graph.Get());
        EXPECT_EQ(Insert(w.graph.Get(), c.video.c_str(), c.audio.c_str()), c.expected) << c.source;
        EXPECT_EQ(Links(w.graph.Get()), links) << c.source;
        EXPECT_EQ(Names(w.graph.Get()), names) << c.source;
    }
}

// Copy is the front end's to do; a graph whose filters cannot copy refuses it, for either
// stream and beside a compressor for the other, before anything is spliced.
TEST_F(InsertionTest, CopyWithoutACopyingFrontEndIsRefusedAndLeavesTheGraphAsItWas) {
    // The last two pair a copy with a valid compressor: a refusal for one stream must also keep
    // the other from being spliced.
    const char* cases[][2] = {{"copy", ""},
                              {"", "copy"},
                              {"copy", "copy"},
                              {"copy", kMp3.c_str()},
                              {kX264.c_str(), "copy"}};
    // Shared by all the cases, so anything one of them left behind would fail the later
    // comparisons too.
    WritingGraph w = MakeWritingGraph(TempPath("no-copy.avi"), true);
    auto links = Links(w.graph.Get());
    auto names = Names(w.graph.Get());
    for (auto& c : cases) {
        EXPECT_EQ(Insert(w.graph.Get(), c[0], c[1]), tlErrorStreamCopyNotPossible)
            << c[0] << " " << c[1];
        EXPECT_EQ(Links(w.graph.Get()), links) << c[0] << " " << c[1];
        EXPECT_EQ(Names(w.graph.Get()), names) << c[0] << " " << c[1];
    }
}

// A paused graph cannot be taken apart: the video link stays and the compressor leaves.
TEST_F(InsertionTest, ConnectionThatCannotBeTakenApart) {
    WritingGraph w = MakeWritingGraph(TempPath("paused.avi"), false);
    auto links = Links(w.graph.Get());
    auto names = Names(w.graph.Get());
    auto control = w.graph.As<IMediaControl>(IMediaControl::iid);
    // A stopped graph would let its pins be disconnected; pausing is what makes the insertion fail
    // halfway, after the compressor has been added.
    control->Pause();
    EXPECT_EQ(Insert(w.graph.Get(), kMpeg4.c_str(), ""), tlErrorCouldNotDisconnect);
    EXPECT_EQ(Links(w.graph.Get()), links);
    EXPECT_EQ(Names(w.graph.Get()), names);
    // Stopped again before the graph is released at the end of the test.
    control->Stop();
}

TEST_F(InsertionTest, AudioCodecForASourceWithoutAudioTakesTheSpareInputAndFails) {
    WritingGraph w = MakeWritingGraph(TempPath("no-audio.avi"), false);
    auto links = Links(w.graph.Get());
    auto names = Names(w.graph.Get());
    // The video stream could be compressed, but the multiplexer's unconnected input is taken for
    // the audio and has no upstream pin to splice from. The failure for one stream undoes the
    // whole insertion.
    EXPECT_EQ(Insert(w.graph.Get(), kX264.c_str(), kMp3.c_str()),
              tlErrorAudioCompressorCouldNotBeAddedToGraph);
    EXPECT_EQ(Links(w.graph.Get()), links);
    EXPECT_EQ(Names(w.graph.Get()), names) << "neither compressor stays";
}

TEST_F(InsertionTest, GraphsWithoutAMultiplexerOrNoGraphAtAll) {
    ComPtr<IGraphBuilder> graph;
    CreateFilterGraph(IGraphBuilder::iid, graph.PutVoid());
    auto source = Source(VideoSource());
    ComPtr<IBaseFilter> writer;
    CreateFilterFromFactory("filesink", writer.Put());
    graph->AddFilter(source.Get(), u"Source");
    graph->AddFilter(writer.Get(), u"File writer");
    // Source and writer are linked directly, which gives a working connection with no multiplexer
    // anywhere in the graph.
    graph->Connect(Pins(source.Get())[0].Get(), Pins(writer.Get())[0].Get());
    auto links = Links(graph.Get());
    EXPECT_EQ(Insert(graph.Get(), kX264.c_str(), ""), tlErrorAviMuxNotFound);
    EXPECT_EQ(Links(graph.Get()), links);
    // Still only the source and the writer: the compressor has not been left in the graph.
    EXPECT_EQ(Filters(graph.Get()).size(), 2u);

    EXPECT_EQ(Insert(nullptr, kX264.c_str(), ""), tlErrorGraphObjectUnavailable);
    // A filter is a valid object but no graph, and gives the same error as a null pointer.
    EXPECT_EQ(Insert(source.Get(), kX264.c_str(), ""), tlErrorGraphObjectUnavailable);
    std::string unknown = Identifier(CLSID_AudioCompressorCategory, "nothing");
    // Both identifiers fail to resolve, one malformed and one naming no element. This graph has no
    // multiplexer either, so the result also shows that the compressors are created before the
    // multiplexer is looked for.
    EXPECT_EQ(Insert(graph.Get(), "garbage", unknown.c_str()), tlErrorCouldNotCreateCompressor);
}

TEST_F(InsertionTest, DispatchTakesGraphVideoAndAudioInThatOrder) {
    WritingGraph w = MakeWritingGraph(TempPath("dispatch.avi"), true);
    // Automation passes arguments last to first: args[0] is the audio codec, args[1] the video
    // codec and args[2] the graph. They only borrow what `audio`, `video` and `w` own, so they
    // must not be cleared.
    VARIANT args[3];
    for (VARIANT& v : args) VariantInit(&v);
    Bstr video(kX264), audio("");
    args[0].vt = VT_BSTR;
    args[0].bstrVal = audio.Get();
    args[1].vt = VT_BSTR;
    args[1].bstrVal = video.Get();
    args[2].vt = VT_UNKNOWN;
    args[2].punkVal = w.graph.Get();
    DISPPARAMS params{args, nullptr, 3, 0};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(obj_->Invoke(DISPID_InsertCompressorIntoRenderedGraph, IID_NULL, 0, DISPATCH_METHOD,
                           &params, &result, nullptr, nullptr),
              S_OK);
    // Through Invoke, the error code that is an out parameter in the direct call comes back as the
    // return value.
    EXPECT_EQ(result.lVal, tlErrorNoError);
    EXPECT_EQ(Names(w.graph.Get()).back(), "Video Compressor Filter");
}

}  // namespace
