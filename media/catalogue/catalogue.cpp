// Device monikers over the encoders that write readable AVI files.
#include "media/catalogue/catalogue.h"

#include <cstring>
#include <string_view>

#include "com/com_ptr.h"
#include "com/object.h"
#include "media/graph/enumerator.h"
#include "media/graph/internal.h"
#include "media/gst_support.h"

namespace {

using media::Compressor;

// DisplayName puts this prefix in front and MkParseDisplayName demands it, so both must keep the
// same form for a name to lead back to its moniker.
constexpr std::string_view kPrefix = "@device:cm:";

// Ties a GStreamer element name, looked up in CompressorsOf, to the codec name passed on in its
// Compressor entry. The order of the rows is the order of the listing.
struct Verified {
    const char* factory;
    const char* codec;
};

// Encoders whose AVI files an independent reader reads back with their codec, frame count and
// duration (checked by the catalogue test). Left out, as their files come out unreadable or
// their formats never meet the multiplexer's: avenc_mpeg1video, avenc_mpeg2video (not
// negotiated), avenc_h263 and avenc_dvvideo (fixed picture sizes only), the OpenMAX encoders
// (no device).
constexpr Verified kVideo[] = {
    {"x264enc", "h264"},
    {"openh264enc", "h264"},
    {"avenc_mpeg4", "mpeg4"},
    {"avenc_msmpeg4", "msmpeg4v3"},
    {"avenc_msmpeg4v2", "msmpeg4v2"},
    {"avenc_wmv1", "wmv1"},
    {"avenc_wmv2", "wmv2"},
    {"avenc_h263p", "h263"},
    {"mpeg2enc", "mpeg1video"},
    {"vp8enc", "vp8"},
    {"jpegenc", "mjpeg"},
    {"avenc_mjpeg", "mjpeg"},
    {"avenc_ljpeg", "mjpeg"},
    {"avenc_huffyuv", "huffyuv"},
    {"pngenc", "png"},
    {"avenc_png", "png"},
    {"openjpegenc", "jpeg2000"},
};
// Checked against the multiplexer's "audio_%u" inputs, where the video table is checked against
// "video_%u".
constexpr Verified kAudio[] = {
    {"lamemp3enc", "mp3"},     {"twolamemp2enc", "mp2"}, {"avenc_mp2", "mp2"},
    {"avenc_mp2fixed", "mp2"}, {"avenc_ac3", "ac3"},     {"avenc_ac3_fixed", "ac3"},
    {"voaacenc", "aac"},       {"avenc_aac", "aac"},     {"avenc_wmav1", "wmav1"},
    {"avenc_wmav2", "wmav2"},  {"alawenc", "pcm_alaw"},  {"mulawenc", "pcm_mulaw"},
};

// The caps of the multiplexer's inputs of one kind ("video_%u" or "audio_%u").
GstRef<GstCaps> MuxInputCaps(const char* templ_name) {
    // Static pad templates belong to the factory, so the caps are read without creating a
    // multiplexer element.
    GstRef<GstElementFactory> mux =
        GstRef<GstElementFactory>::Adopt(gst_element_factory_find("avimux"));
    if (!mux) return {};
    for (const GList* l = gst_element_factory_get_static_pad_templates(mux.Get()); l; l = l->next) {
        auto* templ = static_cast<GstStaticPadTemplate*>(l->data);
        if (std::strcmp(templ->name_template, templ_name) == 0)
            return GstRef<GstCaps>::Adopt(gst_static_caps_get(&templ->static_caps));
    }
    // A missing multiplexer and a missing template both give an empty reference, which callers
    // test before using the caps.
    return {};
}

bool IsCategory(REFCLSID category) {
    return category == CLSID_VideoCompressorCategory || category == CLSID_AudioCompressorCategory;
}

// For x264enc in the video category this gives
// "@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\x264enc". The friendly name is not part of
// it, so the factory name alone identifies the encoder within its category.
std::u16string DisplayName(REFCLSID category, const std::string& factory) {
    return media::Utf16((std::string(kPrefix) + GuidToString(category) + "\\" + factory).c_str());
}

// A read-only view of one catalogue entry. It holds its own copy, so it stays valid after the
// moniker that made it is released.
class PropertyBag final : public com::Object<IPropertyBag> {
public:
    explicit PropertyBag(Compressor entry) noexcept : Object(nullptr), entry_(std::move(entry)) {}

    HRESULT Read(const OLECHAR* name, VARIANT* value, IErrorLog*) override {
        if (!name || !value) return E_POINTER;
        std::string key = media::Utf8(name);
        // Property names are matched exactly, case included. The codec name is not offered, and
        // asking for it fails like any unknown name.
        const std::string* text = key == "FriendlyName" ? &entry_.friendly_name
                                  : key == "Factory"    ? &entry_.factory
                                                        : nullptr;
        if (!text) return E_INVALIDARG;
        // The text is not converted to other types: a caller asking for anything but a BSTR is
        // refused. The checks come before the clearing below, so a refused read leaves the
        // caller's variant as it was.
        if (value->vt != VT_EMPTY && value->vt != VT_BSTR) return E_INVALIDARG;
        // Releases a string the caller's variant may still hold from an earlier read, which would
        // leak when overwritten.
        VariantClear(value);
        value->vt = VT_BSTR;
        value->bstrVal = SysAllocStringUtf8(*text);
        return S_OK;
    }
    HRESULT Write(const OLECHAR*, VARIANT*) override { return E_ACCESSDENIED; }

protected:
    void* FindInterface(REFIID riid) override {
        return riid == IPropertyBag::iid ? static_cast<IPropertyBag*>(this) : nullptr;
    }

private:
    Compressor entry_;
};

// Names one encoder by category and factory without creating it; the filter or property bag is
// made only when a bind method is called. The bind context and left moniker play no part in
// either.
class DeviceMoniker final : public com::Object<IMoniker> {
public:
    DeviceMoniker(const CLSID& category, Compressor entry) noexcept
        : Object(nullptr), category_(category), entry_(std::move(entry)) {}

    HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // Each call builds a new filter. The local pointer gives up its reference on return, so
        // the caller's reference from QueryInterface is what remains, and a filter lacking the
        // requested interface is not kept.
        ComPtr<IBaseFilter> filter;
        HRESULT hr = media::CreateCompressorFilter(entry_.factory.c_str(), filter.Put());
        if (FAILED(hr)) return hr;
        return filter->QueryInterface(riid, ppv);
    }
    HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // Adopt takes over the reference the new bag starts with instead of adding another, so the
        // bag lives on only through what QueryInterface hands out.
        auto bag = ComPtr<IPropertyBag>::Adopt(new PropertyBag(entry_));
        return bag->QueryInterface(riid, ppv);
    }
    HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override {
        if (!name) return E_POINTER;
        *name = media::TaskString(DisplayName(category_, entry_.factory));
        return *name ? S_OK : E_OUTOFMEMORY;
    }

protected:
    void* FindInterface(REFIID riid) override {
        return riid == IMoniker::iid ? static_cast<IMoniker*>(this) : nullptr;
    }

private:
    CLSID category_;
    Compressor entry_;
};

class DeviceEnumerator final : public com::Object<ICreateDevEnum> {
public:
    DeviceEnumerator() noexcept : Object(nullptr) {}

    // Turns the list from CompressorsOf into monikers. The two early checks let the caller tell a
    // GStreamer that did not start (E_FAIL) and an absent multiplexer from a category that is
    // merely empty.
    HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** out, DWORD) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsCategory(category) && !EnsureGstreamer()) return E_FAIL;
        // Without the multiplexer no compressor can be told to write AVI files.
        if (IsCategory(category) && !MuxInputCaps("video_%u")) return VFW_E_NOT_FOUND;
        std::vector<ComPtr<IMoniker>> monikers;
        for (Compressor& entry : media::CompressorsOf(category))
            monikers.push_back(ComPtr<IMoniker>::Adopt(new DeviceMoniker(category, entry)));
        // An unknown category ends here too, since CompressorsOf lists nothing for it. S_FALSE
        // counts as success, so callers must compare with S_OK or check the pointer before using
        // the enumerator.
        if (monikers.empty()) return S_FALSE;
        return media::Enumerator<IEnumMoniker, IMoniker>::Make(std::move(monikers), 0, out);
    }

protected:
    void* FindInterface(REFIID riid) override {
        return riid == ICreateDevEnum::iid ? static_cast<ICreateDevEnum*>(this) : nullptr;
    }
};

// Holds no state, because the monikers and the parser here ignore the context they are given.
class BindCtx final : public com::Object<IBindCtx> {
public:
    BindCtx() noexcept : Object(nullptr) {}

protected:
    void* FindInterface(REFIID riid) override {
        return riid == IBindCtx::iid ? static_cast<IBindCtx*>(this) : nullptr;
    }
};

}  // namespace

namespace media {

// Walks the table of the category and keeps the encoders that are installed and whose output the
// multiplexer can take. An unknown category, a failed GStreamer start and a missing multiplexer
// all give an empty list.
std::vector<Compressor> CompressorsOf(REFCLSID category) {
    std::vector<Compressor> list;
    bool video = category == CLSID_VideoCompressorCategory;
    if (!IsCategory(category) || !EnsureGstreamer()) return list;
    GstRef<GstCaps> accepted = MuxInputCaps(video ? "video_%u" : "audio_%u");
    if (!accepted) return list;
    auto add = [&](const Verified& v) {
        GstRef<GstElementFactory> factory =
            GstRef<GstElementFactory>::Adopt(gst_element_factory_find(v.factory));
        // One caps structure in common with the multiplexer's input is enough. An encoder that is
        // not installed is skipped without an error.
        if (!factory || !gst_element_factory_can_src_any_caps(factory.Get(), accepted.Get()))
            return;
        // The factory owns this text; the entry copies it before the factory reference is dropped.
        const char* longname =
            gst_element_factory_get_metadata(factory.Get(), GST_ELEMENT_METADATA_LONGNAME);
        list.push_back({v.factory, longname ? longname : v.factory, v.codec});
    };
    if (video)
        for (const Verified& v : kVideo) add(v);
    else
        for (const Verified& v : kAudio) add(v);
    return list;
}

}  // namespace media

HRESULT CreateSystemDeviceEnum(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    auto made = ComPtr<ICreateDevEnum>::Adopt(new DeviceEnumerator());
    return made->QueryInterface(riid, ppv);
}

HRESULT CreateBindCtx(DWORD, IBindCtx** ctx) {
    if (!ctx) return E_POINTER;
    *ctx = new BindCtx();
    return S_OK;
}

// Splits the name into prefix, braced category and factory, then looks the factory up in the
// current list. An encoder no longer installed therefore gives the same syntax error as a
// malformed name.
HRESULT MkParseDisplayName(IBindCtx*, const OLECHAR* name, ULONG* eaten, IMoniker** moniker) {
    if (!name || !moniker) return E_POINTER;
    *moniker = nullptr;
    if (eaten) *eaten = 0;
    std::string text = media::Utf8(name);
    if (text.compare(0, kPrefix.size(), kPrefix) != 0) return MK_E_SYNTAX;
    std::string_view rest = std::string_view(text).substr(kPrefix.size());
    size_t slash = rest.find('\\');
    // After the 11-character prefix, a braced GUID takes 38 characters, so the backslash is at
    // index 38 and the factory starts at 39. Without a backslash the category stays empty and the
    // check below returns before `slash + 1` is used.
    auto category =
        slash == std::string_view::npos ? std::nullopt : ParseGuid(rest.substr(0, slash));
    // The brace is checked separately, so a GUID written without braces is refused whatever
    // ParseGuid makes of it.
    if (!category || rest.substr(0, 1) != "{" || !IsCategory(*category)) return MK_E_SYNTAX;
    std::string_view factory = rest.substr(slash + 1);
    for (Compressor& entry : media::CompressorsOf(*category)) {
        if (entry.factory != factory) continue;
        *moniker = new DeviceMoniker(*category, entry);
        // Counts UTF-16 units of the caller's string, not bytes of the UTF-8 copy. A match always
        // consumes the whole name.
        if (eaten) *eaten = static_cast<ULONG>(std::u16string(name).size());
        return S_OK;
    }
    return MK_E_SYNTAX;
}
