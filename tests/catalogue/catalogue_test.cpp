// The compressor catalogue: device monikers, their property bags and display names, and a
// short file written with every listed compressor and read back by ffprobe.
#include "media/catalogue/catalogue.h"

#include <gtest/gtest.h>

#include "com/activation.h"
#include "com/ole.h"
#include "graph_helpers.h"
#include "leak_check.h"

namespace {

using namespace graph_test;

// Registered while globals are built, before main runs, so the check surrounds every test in the
// program. The framework owns the object and deletes it, and the pointer is there only to make the
// call happen.
const auto* const kLeakCheck = ::testing::AddGlobalTestEnvironment(new NoObjectLeftBehind);

// Plain copies of the text, so a listing can be kept and compared after the COM objects it came
// from have been released.
struct Listed {
    std::string name;
    std::u16string display_name;
};

std::vector<Listed> List(REFCLSID category) {
    std::vector<Listed> listed;
    ComPtr<ICreateDevEnum> devices;
    CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, ICreateDevEnum::iid,
                     devices.PutVoid());
    ComPtr<IEnumMoniker> monikers;
    // A category with no entries gives S_FALSE, which counts as success in COM, so the test is for
    // S_OK exactly. The enumerator is null in that case and must not be used.
    if (devices->CreateClassEnumerator(category, monikers.Put(), 0) != S_OK) return listed;
    for (ComPtr<IMoniker> m; monikers->Next(1, m.Put(), nullptr) == S_OK;) {
        ComPtr<IPropertyBag> bag;
        m->BindToStorage(nullptr, nullptr, IPropertyBag::iid, bag.PutVoid());
        VARIANT name;
        // A VARIANT on the stack starts with undefined content; it has to be initialised before it
        // is filled or cleared.
        VariantInit(&name);
        bag->Read(u"FriendlyName", &name, nullptr);
        LPOLESTR display = nullptr;
        m->GetDisplayName(nullptr, nullptr, &display);
        // Both texts are copied here, before the two calls below free the originals. The VARIANT
        // and the display name come from different allocators, and each has its own way of being
        // freed.
        listed.push_back({Utf8FromBstr(name.bstrVal), display});
        VariantClear(&name);
        CoTaskMemFree(display);
    }
    return listed;
}

ComPtr<IMoniker> Parse(const std::u16string& name) {
    ComPtr<IBindCtx> ctx;
    CreateBindCtx(0, ctx.Put());
    ComPtr<IMoniker> moniker;
    ULONG eaten = 0;
    // The result code is not looked at; a name that does not parse leaves the moniker null, and
    // callers test for that.
    MkParseDisplayName(ctx.Get(), name.c_str(), &eaten, moniker.Put());
    return moniker;
}

TEST(CatalogueTest, ListsBothCategoriesInAStableOrderWithNamesAndIdentifiers) {
    for (const CLSID& category : {CLSID_VideoCompressorCategory, CLSID_AudioCompressorCategory}) {
        auto first = List(category);
        ASSERT_FALSE(first.empty());
        // The listing is made twice and compared entry by entry, because a saved identifier or a
        // position in a list is of use only if the order does not change between calls.
        auto again = List(category);
        ASSERT_EQ(first.size(), again.size());
        std::u16string prefix = U16("@device:cm:" + GuidToString(category) + "\\");
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(first[i].display_name, again[i].display_name);
            EXPECT_FALSE(first[i].name.empty());
            EXPECT_EQ(first[i].display_name.substr(0, prefix.size()), prefix);
        }
    }
    auto video = List(CLSID_VideoCompressorCategory);
    EXPECT_EQ(video[0].name, "x264 H.264 Encoder");
}

TEST(CatalogueTest, OtherCategoriesAreEmpty) {
    ComPtr<ICreateDevEnum> devices;
    CreateSystemDeviceEnum(ICreateDevEnum::iid, devices.PutVoid());
    // The pointer starts as a value that is neither null nor valid, so finding null afterwards
    // proves that the call wrote it. It is a raw pointer because a ComPtr would try to release
    // that value.
    IEnumMoniker* monikers = reinterpret_cast<IEnumMoniker*>(1);
    EXPECT_EQ(devices->CreateClassEnumerator(CLSID_FilterGraph, &monikers, 0), S_FALSE);
    EXPECT_EQ(monikers, nullptr);
}

TEST(CatalogueTest, DisplayNamesParseBackToTheSameCompressor) {
    for (const CLSID& category : {CLSID_VideoCompressorCategory, CLSID_AudioCompressorCategory}) {
        for (const Listed& entry : List(category)) {
            // A display name is what can be stored and used later, so it must lead back to the
            // same entry, and the moniker must still be able to create the filter.
            ComPtr<IMoniker> moniker = Parse(entry.display_name);
            ASSERT_TRUE(moniker) << entry.name;
            LPOLESTR display = nullptr;
            moniker->GetDisplayName(nullptr, nullptr, &display);
            EXPECT_EQ(std::u16string(display), entry.display_name);
            CoTaskMemFree(display);
            ComPtr<IBaseFilter> filter;
            EXPECT_EQ(moniker->BindToObject(nullptr, nullptr, IBaseFilter::iid, filter.PutVoid()),
                      S_OK);
            EXPECT_TRUE(filter);
        }
    }
}

TEST(CatalogueTest, GarbageAndForeignIdentifiersResolveToNothing) {
    std::string video = "@device:cm:" + GuidToString(CLSID_VideoCompressorCategory) + "\\";
    std::string audio = "@device:cm:" + GuidToString(CLSID_AudioCompressorCategory) + "\\";
    // Each text breaks one part of the form "@device:cm:", category, backslash, identifier. The
    // bare category has no identifier at all, and the last case has the wrong device type with the
    // rest correct.
    const std::string cases[] = {
        "",
        "garbage",
        video,
        video + "lamemp3enc",        // an audio compressor under the video category
        audio + "x264enc",           // and the other way round
        video + "videotestsrc",      // an element that is no compressor
        video + "avenc_mpeg1video",  // an encoder whose files do not read back
        "@device:cm:{NOT-A-GUID}\\x264enc",
        "@device:sw:" + GuidToString(CLSID_VideoCompressorCategory) + "\\x264enc",
    };
    for (const std::string& text : cases) {
        ComPtr<IMoniker> moniker;
        // The bind context and the count of characters read are both passed as null, so the parser
        // has to accept callers that do not want them.
        EXPECT_EQ(MkParseDisplayName(nullptr, U16(text).c_str(), nullptr, moniker.Put()),
                  MK_E_SYNTAX)
            << text;
        EXPECT_FALSE(moniker) << text;
    }
}

// One short file per listed compressor, read back by ffprobe.
struct EncoderCase {
    media::Compressor compressor;
    bool video;
};

// The framework calls this when it registers the tests, before any of them runs, so the catalogue
// must work that early. A newly listed compressor gets its test without a change here.
std::vector<EncoderCase> AllListed() {
    std::vector<EncoderCase> cases;
    for (auto& c : media::CompressorsOf(CLSID_VideoCompressorCategory)) cases.push_back({c, true});
    for (auto& c : media::CompressorsOf(CLSID_AudioCompressorCategory)) cases.push_back({c, false});
    return cases;
}

// The framework finds this by its name and the argument's type. Without it a failing case would be
// printed as raw bytes.
void PrintTo(const EncoderCase& c, std::ostream* os) { *os << c.compressor.factory; }

class EncoderTest : public ::testing::TestWithParam<EncoderCase> {};

TEST_P(EncoderTest, WritesAnAviThatFfprobeReadsBack) {
    const EncoderCase& c = GetParam();
    CLSID category = c.video ? CLSID_VideoCompressorCategory : CLSID_AudioCompressorCategory;
    // The encoder is created through its display name, the way a stored choice would be, and not
    // straight from the factory name.
    ComPtr<IMoniker> moniker =
        Parse(U16("@device:cm:" + GuidToString(category) + "\\" + c.compressor.factory));
    ASSERT_TRUE(moniker);
    ComPtr<IBaseFilter> encoder;
    ASSERT_EQ(moniker->BindToObject(nullptr, nullptr, IBaseFilter::iid, encoder.PutVoid()), S_OK);

    std::string path = TempPath(c.compressor.factory + ".avi");
    ComPtr<IGraphBuilder> graph;
    CreateFilterGraph(IGraphBuilder::iid, graph.PutVoid());
    auto source = Source(c.video ? VideoSource() : AudioSource());
    ComPtr<IBaseFilter> mux, writer;
    CreateFilterFromFactory("avimux", mux.Put());
    CreateFilterFromFactory("filesink", writer.Put());
    writer.As<IFileSinkFilter>(IFileSinkFilter::iid)->SetFileName(U16(path).c_str(), nullptr);
    graph->AddFilter(source.Get(), u"Source");
    graph->AddFilter(encoder.Get(), u"Compressor");
    graph->AddFilter(mux.Get(), u"AVI Mux");
    graph->AddFilter(writer.Get(), u"File writer");
    // The filters were added beforehand, so rendering from the source's output pin should connect
    // those and not bring in others. The line after confirms that the mux reached this test's own
    // writer through exactly one link.
    ASSERT_EQ(graph->Render(Pins(source.Get())[0].Get()), S_OK);
    ASSERT_EQ(Links(graph.Get()).count("AVI Mux:src -> File writer:sink"), 1u);
    // A run that breaks off ends with another event code, so this also shows that the file was
    // finished before it is read.
    ASSERT_EQ(RunToEnd(graph.Get()), EC_COMPLETE);

    Probe probe = ProbeStream(path, c.video ? "v:0" : "a:0");
    EXPECT_EQ(probe.codec, c.compressor.codec);
    if (c.video) {
        EXPECT_EQ(probe.frames, kFrames);
        // Video is held to the exact frame count, and its duration to a millisecond.
        EXPECT_NEAR(probe.duration_s, kSeconds, 0.001);
    } else {
        // Coded audio carries the encoder's delay and padding.
        EXPECT_NEAR(probe.duration_s, kSeconds, 0.2);
    }
}

// The factory name becomes part of the test name, which must be unique and made of letters, digits
// and underscores. A factory with a hyphen, or one listed in both categories, would stop the suite
// from registering.
INSTANTIATE_TEST_SUITE_P(Listed, EncoderTest, ::testing::ValuesIn(AllListed()),
                         [](const auto& info) { return info.param.compressor.factory; });

}  // namespace
