/*
 * Tests the Trellon control through its COM interfaces: identity and aggregation, events,
 * persistence, extent and drawing, class information and late-bound calls. The fixture gives each
 * test a fresh object, held by one owning pointer, with a second plain pointer for firing events
 * directly. Interface pointers taken in a test must be gone by its end, because the teardown
 * expects the last release to bring the count to zero and the module lock count to be back at its
 * starting value. Persistence is checked by passing bytes through memory streams and comparing
 * them with one default block.
 */
#include "codec-component/trellon_obj.h"

#include <gtest/gtest.h>

#include <vector>

#include "../com/sink.h"
#include "codec-component/icon.h"
#include "com/com_ptr.h"
#include "com/control_site.h"
#include "outer.h"

namespace {

using trellon::TrellonObj;

class TrellonObjTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before Create, so that a module lock which the object takes and does not give back
        // shows up as a difference in TearDown.
        locks_before_ = com::ModuleLockCount();
        ASSERT_EQ(TrellonObj::Create(nullptr, ITrellonObj::iid, obj_.PutVoid()), S_OK);
        // The cast takes no reference, so impl_ is usable only as long as obj_ holds the object.
        impl_ = static_cast<TrellonObj*>(obj_.Get());
    }
    void TearDown() override {
        impl_ = nullptr;
        // Detach gives up the pointer without releasing it, which leaves the one remaining
        // reference to the explicit Release, whose returned count can then be checked.
        EXPECT_EQ(obj_.Detach()->Release(), 0u) << "the test holds the last reference";
        EXPECT_EQ(com::ModuleLockCount(), locks_before_);
    }
    // Queries by T's own identifier. The result owns a reference, and when used as a temporary it
    // gives that back at the end of the full expression.
    template <typename T>
    ComPtr<T> As() {
        return obj_.As<T>(T::iid);
    }
    // Returns what Save writes. The stream is rewound first because saving leaves its position
    // behind the last byte, and the 64-byte buffer is then cut to the count Read reports, so a
    // 12-byte save gives a vector of 12.
    std::vector<uint8_t> Saved() {
        ComPtr<IStream> stream;
        com::CreateMemoryStream(nullptr, 0, stream.Put());
        EXPECT_EQ(As<IPersistStreamInit>()->Save(stream.Get(), 1), S_OK);
        std::vector<uint8_t> bytes(64);
        ULONG read = 0;
        stream->Seek(0, STREAM_SEEK_SET, nullptr);
        stream->Read(bytes.data(), 64, &read);
        bytes.resize(read);
        return bytes;
    }
    // Hands back Load's result unchecked, so that callers can test refusals as well as successes.
    // An empty vector stands for a stream with nothing in it.
    HRESULT LoadBytes(std::vector<uint8_t> bytes) {
        ComPtr<IStream> stream;
        com::CreateMemoryStream(bytes.data(), bytes.size(), stream.Put());
        return As<IPersistStreamInit>()->Load(stream.Get());
    }
    // The call's result is not checked; size starts at zero, so a GetExtent that fails without
    // writing gives 0 by 0, which matches no expected extent.
    SIZEL Extent() {
        SIZEL size{};
        As<IOleObject>()->GetExtent(DVASPECT_CONTENT, &size);
        return size;
    }

    long locks_before_ = 0;
    ComPtr<ITrellonObj> obj_;
    TrellonObj* impl_ = nullptr;
};

// Three little-endian 32-bit values: the version 0x300, then width and height. The bytes 4F 03
// make 0x34F, which is 3 * 256 + 79 = 847.
const std::vector<uint8_t> kDefaultStream = {0x00, 0x03, 0, 0, 0x4F, 0x03, 0, 0, 0x4F, 0x03, 0, 0};

TEST_F(TrellonObjTest, AnswersTheControlInterfacesAndRefusesOthers) {
    const IID accepted[] = {IID_IUnknown,
                            ITrellonObj::iid,
                            IDispatch::iid,
                            IViewObject2::iid,
                            IViewObject::iid,
                            IOleObject::iid,
                            IPersistStreamInit::iid,
                            IPersist::iid,
                            IConnectionPointContainer::iid,
                            ISpecifyPropertyPages::iid,
                            IPersistStorage::iid,
                            IProvideClassInfo::iid,
                            IProvideClassInfo2::iid};
    for (const IID& iid : accepted) EXPECT_TRUE(obj_.As<IUnknown>(iid)) << GuidToString(iid);
    for (const IID& iid : {IStringList::iid, IClassFactory::iid, IConnectionPoint::iid,
                           IStream::iid, DIID__ITrellonObjEvents}) {
        // Starts non-null so that the check below proves a refused query writes null to the
        // output.
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(obj_->QueryInterface(iid, &p), E_NOINTERFACE) << GuidToString(iid);
        EXPECT_EQ(p, nullptr);
    }
    // COM identity: asking for IUnknown must give the same pointer whichever interface the
    // question goes through.
    EXPECT_EQ(As<IPersist>().As<IUnknown>(IID_IUnknown).Get(),
              obj_.As<IUnknown>(IID_IUnknown).Get());
}

TEST_F(TrellonObjTest, AggregatesUnderAnOuterObject) {
    auto outer = ComPtr<Outer>::Adopt(new Outer(&TrellonObj::Create, ITrellonObj::iid));
    ASSERT_EQ(outer->created, S_OK);
    auto inner = outer.As<ITrellonObj>(ITrellonObj::iid);
    ASSERT_TRUE(inner);
    // Taken while inner is already held, so the only change measured below is the reference that
    // container adds.
    ULONG refs = outer->Count();
    ComPtr<IConnectionPointContainer> container;
    // The connection point container is the inner object's, but it counts on the outer one.
    outer->inner->QueryInterface(IConnectionPointContainer::iid, container.PutVoid());
    EXPECT_EQ(outer->Count(), refs + 1);
    // Identity must also lead outwards: a client that holds only an inner interface reaches the
    // outer object's IUnknown.
    EXPECT_EQ(container.As<IUnknown>(IID_IUnknown).Get(), static_cast<IUnknown*>(outer.Get()));
    void* p = nullptr;
    // With an outer object, creation may ask only for IUnknown, the one interface that does not
    // delegate to the outer object. Any other identifier is refused.
    EXPECT_EQ(TrellonObj::Create(outer.Get(), ITrellonObj::iid, &p), CLASS_E_NOAGGREGATION);
}

TEST_F(TrellonObjTest, FiresTheEventToEverySinkInConnectionOrder) {
    // Connected first on purpose: if firing stopped at the first sink that returns an error, the
    // healthy one would record no call.
    auto failing = ComPtr<RecordingSink>::Adopt(new RecordingSink(DIID__ITrellonObjEvents, E_FAIL));
    auto healthy = ComPtr<RecordingSink>::Adopt(new RecordingSink(DIID__ITrellonObjEvents));
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(
        As<IConnectionPointContainer>()->FindConnectionPoint(DIID__ITrellonObjEvents, point.Put()),
        S_OK);
    DWORD first = 0, second = 0;
    ASSERT_EQ(point->Advise(failing.Get(), &first), S_OK);
    ASSERT_EQ(point->Advise(healthy.Get(), &second), S_OK);

    Bstr name("MPEG-4 Video"), id("@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\x");
    impl_->FireCompressionCodecListed(name.Get(), id.Get(), CodecCategoryAudio);
    for (RecordingSink* sink : {failing.Get(), healthy.Get()}) {
        ASSERT_EQ(sink->calls.size(), 1u);
        EXPECT_EQ(sink->calls[0].dispid, DISPID_CompressionCodecListed);
        // A dispatch call carries its arguments last first, so firing (name, id, category) is
        // recorded as category 1, id, name.
        EXPECT_EQ(sink->calls[0].args, (std::vector<std::string>{"1", id.Utf8(), name.Utf8()}));
        EXPECT_EQ(sink->calls[0].types, (std::vector<VARTYPE>{VT_I4, VT_BSTR, VT_BSTR}));
        EXPECT_TRUE(sink->iid_was_null);
        EXPECT_EQ(sink->last_lcid, 0x400u);
        EXPECT_EQ(sink->last_flags, DISPATCH_METHOD);
        EXPECT_TRUE(sink->result_given);
    }
    EXPECT_EQ(Utf8FromBstr(name.Get()), "MPEG-4 Video") << "the sinks got copies";

    point->Unadvise(first);
    // The disconnected sink must stay at one call while the other goes to two. The null identifier
    // arrives as an empty string, and the video category as 0.
    impl_->FireCompressionCodecListed(name.Get(), nullptr, CodecCategoryVideo);
    EXPECT_EQ(failing->calls.size(), 1u);
    ASSERT_EQ(healthy->calls.size(), 2u);
    EXPECT_EQ(healthy->calls[1].args, (std::vector<std::string>{"0", "", "MPEG-4 Video"}));
    point->Unadvise(second);
}

TEST_F(TrellonObjTest, AnEventSinkGetsTheArgumentsInDeclarationOrder) {
    // Declared before the sink because the callback captures it by reference and must not outlive
    // it.
    std::vector<std::string> seen;
    ComPtr<IDispatch> sink;
    ASSERT_EQ(com::CreateEventSink(
                  DIID__ITrellonObjEvents,
                  [&](DISPID dispid, std::span<const VARIANT> args) {
                      // This sink puts the arguments back in declaration order: name at 0,
                      // identifier at 1, category at 2, the reverse of what a raw Invoke receives.
                      seen.push_back(std::to_string(dispid));
                      seen.push_back(Utf8FromBstr(args[0].bstrVal));
                      seen.push_back(Utf8FromBstr(args[1].bstrVal));
                      seen.push_back(std::to_string(args[2].lVal));
                  },
                  sink.Put()),
              S_OK);
    ComPtr<IConnectionPoint> point;
    As<IConnectionPointContainer>()->FindConnectionPoint(DIID__ITrellonObjEvents, point.Put());
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(sink.Get(), &cookie), S_OK);
    // The temporary strings live until the end of this statement, which covers the whole call
    // because the sink has run by the time it returns. In the expected list, the first "1" is the
    // event's dispatch identifier and the last is the category.
    impl_->FireCompressionCodecListed(Bstr("<<< No Compression >>>").Get(), Bstr("").Get(),
                                      CodecCategoryAudio);
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "<<< No Compression >>>", "", "1"}));
    point->Unadvise(cookie);
}

TEST_F(TrellonObjTest, FiringWithoutSinksDoesNothing) {
    Bstr name("<<< No Compression >>>"), id("");
    impl_->FireCompressionCodecListed(name.Get(), id.Get(), CodecCategoryVideo);
    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(As<IConnectionPointContainer>()->EnumConnectionPoints(points.Put()), S_OK);
    IConnectionPoint* found[2] = {};
    ULONG fetched = 0;
    // Asking for two when there is one gives S_FALSE with the count set to 1, so the count decides
    // which entries may be used.
    EXPECT_EQ(points->Next(2, found, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u) << "one connection point";
    IID iid{};
    found[0]->GetConnectionInterface(&iid);
    EXPECT_EQ(iid, DIID__ITrellonObjEvents);
    // The enumerator handed over a reference in a plain pointer, so it is released by hand.
    found[0]->Release();
    ComPtr<IConnectionPoint> none;
    // The control implements this interface but does not fire it, so there is no connection point
    // for it.
    EXPECT_EQ(As<IConnectionPointContainer>()->FindConnectionPoint(ITrellonObj::iid, none.Put()),
              CONNECT_E_NOCONNECTION);
}

TEST_F(TrellonObjTest, SavesTwelveBytesOfVersionAndExtent) {
    EXPECT_EQ(Saved(), kDefaultStream);
    uint64_t size = 0;
    As<IPersistStreamInit>()->GetSizeMax(&size);
    EXPECT_EQ(size, 12u);

    ComPtr<IStorage> storage;
    com::CreateMemoryStorage(storage.Put());
    ASSERT_EQ(As<IPersistStorage>()->Save(storage.Get(), 1), S_OK);
    ComPtr<IStream> contents;
    // Storage persistence puts the same block into a stream of this name.
    ASSERT_EQ(storage->OpenStream(u"Contents", nullptr, 0, 0, contents.Put()), S_OK);
    // Larger than the expected 12 bytes, so that surplus output would show in the comparison.
    std::vector<uint8_t> bytes(16);
    ULONG read = 0;
    contents->Read(bytes.data(), 16, &read);
    bytes.resize(read);
    EXPECT_EQ(bytes, kDefaultStream);
    ASSERT_EQ(As<IPersistStorage>()->Load(storage.Get()), S_OK);
    CLSID clsid{};
    As<IPersist>()->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_Trellon);
}

// Versions up to 0x300 load and 0x301 does not; both extents must be present and equal to 847. The
// near misses are 0x350 = 848 for the width and 0x34E = 846 for the height.
TEST_F(TrellonObjTest, LoadRefusesHigherVersionsShortStreamsAndOtherExtents) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        HRESULT hr;
    } cases[] = {
        {"the dialog's block", kDefaultStream, S_OK},
        {"an older version", {0x00, 0x02, 0, 0, 0x4F, 0x03, 0, 0, 0x4F, 0x03, 0, 0}, S_OK},
        {"a higher version", {0x01, 0x03, 0, 0, 0x4F, 0x03, 0, 0, 0x4F, 0x03, 0, 0}, E_FAIL},
        {"no extent", {0x00, 0x03, 0, 0}, E_FAIL},
        {"half a version", {0x00, 0x03}, E_FAIL},
        {"one value", {0x00, 0x03, 0, 0, 0x4F, 0x03, 0, 0}, E_FAIL},
        {"empty", {}, E_FAIL},
        // The control has one size, whatever the stream says.
        {"an older version's other extent", {0x00, 0x02, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0}, E_FAIL},
        {"one unit wider", {0x00, 0x03, 0, 0, 0x50, 0x03, 0, 0, 0x4F, 0x03, 0, 0}, E_FAIL},
        {"one unit lower", {0x00, 0x03, 0, 0, 0x4F, 0x03, 0, 0, 0x4E, 0x03, 0, 0}, E_FAIL},
        {"no size", {0x00, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, E_FAIL},
        {"the largest size",
         {0x00, 0x03, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         E_FAIL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadBytes(c.bytes), c.hr) << c.what;
        // Checked after refusals too: a failed load must leave the state as it was. All cases
        // share one object, so a change left by one would also show in those after it.
        EXPECT_EQ(Extent().cx, 847) << c.what;
        EXPECT_EQ(Extent().cy, 847) << c.what;
        EXPECT_EQ(Saved(), kDefaultStream) << c.what;
    }
}

TEST_F(TrellonObjTest, RefusesEveryExtentButItsOwnAndDrawsItsIcon) {
    auto ole = As<IOleObject>();
    SIZEL other{1000, 500};
    EXPECT_EQ(ole->SetExtent(DVASPECT_CONTENT, &other), E_FAIL);
    // OLE extents are in units of 0.01 mm; 847 corresponds to 32 pixels at 96 dpi, since 32 * 2540
    // / 96 is about 846.7.
    SIZEL own{847, 847};
    EXPECT_EQ(ole->SetExtent(DVASPECT_CONTENT, &own), S_OK);
    EXPECT_EQ(Extent().cx, 847);
    SIZEL from_view{};
    As<IViewObject2>()->GetExtent(DVASPECT_CONTENT, -1, nullptr, &from_view);
    EXPECT_EQ(from_view.cx, 847);
    DWORD status = 0;
    ole->GetMiscStatus(DVASPECT_CONTENT, &status);
    EXPECT_EQ(status, 132497u);

    std::vector<uint32_t> pixels(64 * 64, 0);
    PixelSurface surface{pixels.data(), 64, 64, 64};
    RECTL bounds{10, 20, 60, 64};  // larger than the icon: the icon keeps its size
    ASSERT_EQ(As<IViewObject>()->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, &surface,
                                      &bounds, nullptr, nullptr, 0),
              S_OK);
    int drawn = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Shifts by the top left corner of bounds, so surface pixel (10, 20) is icon pixel (0,
            // 0). Coordinates outside the icon, including negative ones, must give a zero top byte
            // for the comparison to hold.
            uint32_t icon = trellon::IconPixel(x - 10, y - 20);
            // A pixel with a zero top byte must leave the surface at its initial 0; others are
            // expected unchanged, without blending.
            uint32_t expected = (icon >> 24) ? icon : 0;
            ASSERT_EQ(pixels[y * 64 + x], expected) << x << "," << y;
            drawn += expected != 0;
        }
    }
    // A blank icon would pass the comparison above, so at least 641 visible pixels are required.
    EXPECT_GT(drawn, 32 * 20);
    EXPECT_EQ(As<IViewObject>()->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr,
                                      &bounds, nullptr, nullptr, 0),
              E_INVALIDARG);
}

TEST_F(TrellonObjTest, OffersNoPagesAndItsClassInformation) {
    // Junk start values show that GetPages overwrites both fields even when it has nothing to
    // list.
    CAUUID pages{7, reinterpret_cast<GUID*>(1)};
    ASSERT_EQ(As<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
    EXPECT_EQ(pages.cElems, 0u);
    EXPECT_EQ(pages.pElems, nullptr);

    auto info2 = As<IProvideClassInfo2>();
    GUID source{};
    ASSERT_EQ(info2->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_EQ(source, DIID__ITrellonObjEvents);
    EXPECT_EQ(info2->GetGUID(7, &source), E_INVALIDARG);

    ComPtr<ITypeInfo> coclass;
    ASSERT_EQ(info2->GetClassInfo(coclass.Put()), S_OK);
    GUID guid{};
    coclass->GetGuid(&guid);
    EXPECT_EQ(guid, CLSID_Trellon);
    Bstr help;
    coclass->GetDocumentation(MEMBERID_NIL, nullptr, help.Put());
    EXPECT_EQ(help.Utf8(), "TrellonObj Class");
    int32_t flags = 0;
    ComPtr<ITypeInfo> events;
    // Index 1 is the coclass's second interface, which must be flagged as the default source.
    ASSERT_EQ(coclass->GetImplType(1, &flags, events.Put()), S_OK);
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    events->GetGuid(&guid);
    EXPECT_EQ(guid, DIID__ITrellonObjEvents);
    Bstr event_name;
    events->GetDocumentation(1, event_name.Put(), nullptr);
    EXPECT_EQ(event_name.Utf8(), "CompressionCodecListed");

    // The type information is our own interface, not laid out as the platform's ITypeInfo.
    const IID platform_type_info = MakeGuid("00020401-0000-0000-C000-000000000046");
    ComPtr<IUnknown> p;
    EXPECT_EQ(coclass->QueryInterface(platform_type_info, p.PutVoid()), E_NOINTERFACE);
    EXPECT_EQ(events->QueryInterface(platform_type_info, p.PutVoid()), E_NOINTERFACE);
    // The counterpart to the two refusals: the same object does answer to the project's own
    // identifier.
    EXPECT_EQ(coclass->QueryInterface(ITypeInfo::iid, p.PutVoid()), S_OK);
}

TEST_F(TrellonObjTest, DispatchTakesEachMethodsDeclaredArguments) {
    VARIANT args[3];
    for (VARIANT& v : args) VariantInit(&v);
    args[0].vt = VT_BSTR;     // audio identifier (the last parameter first)
    args[1].vt = VT_BSTR;     // video identifier
    args[2].vt = VT_UNKNOWN;  // graph
    // Both blocks share the array. As arguments run last first, the shorter one drops the graph,
    // which is the first parameter.
    DISPPARAMS three{args, nullptr, 3, 0}, two{args, nullptr, 2, 0};
    Variant result;
    EXPECT_EQ(obj_->Invoke(DISPID_InsertCompressorIntoRenderedGraph, IID_NULL, 0, DISPATCH_METHOD,
                           &three, result.Get(), nullptr, nullptr),
              S_OK)
        << "three arguments reach the slot";
    // Two levels of outcome: Invoke succeeds because the method ran, while the method's own error
    // arrives as the return value.
    EXPECT_EQ(result.Get()->lVal, tlErrorGraphObjectUnavailable);
    EXPECT_EQ(obj_->Invoke(DISPID_InsertCompressorIntoRenderedGraph, IID_NULL, 0, DISPATCH_METHOD,
                           &two, result.Get(), nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    VARIANT category;
    category.vt = VT_I4;
    category.lVal = CodecCategoryAudio;
    DISPPARAMS one{&category, nullptr, 1, 0};
    tagTrellonError slot_result = tlErrorNoError;
    // The direct call supplies the expected result, so the test holds whether or not listing
    // codecs succeeds on this machine.
    HRESULT slot_hr = obj_->ListAVICompressionCodecs(CodecCategoryAudio, &slot_result);
    EXPECT_EQ(obj_->Invoke(DISPID_ListAVICompressionCodecs, IID_NULL, 0, DISPATCH_METHOD, &one,
                           result.Get(), nullptr, nullptr),
              slot_hr);
    if (FAILED(slot_hr)) {
        EXPECT_EQ(result->vt, VT_EMPTY) << "a failed call gives no result";
    }
}

// Automation clients may name the arguments: the graph, video and audio identifiers by name,
// in any order, reach the same slot as by position.
TEST_F(TrellonObjTest, DispatchTakesNamedArguments) {
    auto dispatch = As<IDispatch>();
    OLECHAR method[] = u"InsertCompressorIntoRenderedGraph", audio[] = u"AudioCodecGuid",
            graph[] = u"pGraph", video[] = u"videocodecguid";
    LPOLESTR names[] = {method, audio, graph, video};
    DISPID ids[4] = {};
    // The first name is the method and the rest are its parameters, so ids[0] is the member and
    // ids[1] to ids[3] belong to audio, graph and video. The lower-case video name must match
    // regardless of case.
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 4, 0, ids), S_OK);
    VARIANT args[3];
    for (VARIANT& v : args) VariantInit(&v);
    args[0].vt = VT_BSTR;     // audio identifier
    args[1].vt = VT_UNKNOWN;  // graph
    args[2].vt = VT_BSTR;     // video identifier
    // Skipping ids[0] lines the parameter identifiers up with args, entry by entry. Both counts
    // are 3 because every argument is named.
    DISPPARAMS named{args, ids + 1, 3, 3};
    Variant result;
    // They reach the method, which finds no graph in the empty argument.
    EXPECT_EQ(dispatch->Invoke(ids[0], IID_NULL, 0, DISPATCH_METHOD, &named, result.Get(), nullptr,
                               nullptr),
              S_OK);
    EXPECT_EQ(result.Get()->lVal, tlErrorGraphObjectUnavailable);
    // The graph given by name as a string is refused at its own place in rgvarg.
    args[1].vt = VT_BSTR;
    // Starts outside the valid range to show that Invoke sets it. The expected 1 is the graph's
    // index in args, not its place as first parameter.
    UINT arg_err = 99;
    EXPECT_EQ(dispatch->Invoke(ids[0], IID_NULL, 0, DISPATCH_METHOD, &named, result.Get(), nullptr,
                               &arg_err),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(arg_err, 1u);
}

}  // namespace
