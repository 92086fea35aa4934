// Listing compressors through the system device enumerator, resolving identifiers, and the
// codecs' dialogs.
#include "codec-component/codec_methods.h"
#include "com/activation.h"
#include "com/ole.h"
#include "media/catalogue/catalogue.h"
#include "media/dialogs/property_frame.h"
#include "media/stream_copy/stream_copy.h"

namespace trellon {
namespace {

// Selectors of IAMVfwCompressDialogs::ShowDialog.
constexpr int kConfigure = 1;
constexpr int kAbout = 2;
// The two query selectors open nothing; they ask whether the dialog exists, and S_OK means yes.
constexpr int kQueryConfigure = 4;
constexpr int kQueryAbout = 8;

struct IAMVfwCompressDialogs : IUnknown {
    static constexpr IID iid = MakeGuid("D8D715A3-6E5E-11D0-B3F0-00AA003761C5");
    virtual HRESULT ShowDialog(int dialog, HWND owner) = 0;

protected:
    // Protected and not virtual: nobody can delete through the interface, so lifetime goes through
    // Release, and the destructor takes no slot in the method table.
    ~IAMVfwCompressDialogs() = default;
};

// Reports one moniker; a moniker without a readable name is passed over.
void ListMoniker(IMoniker* moniker, tagMediaCategory category, const CodecListed& listed) {
    ComPtr<IPropertyBag> bag;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IPropertyBag::iid, bag.PutVoid())) || !bag)
        return;
    VARIANT name;
    VariantInit(&name);
    // The type set beforehand asks Read for a string, which is why bstrVal can be used below
    // without a check of vt.
    name.vt = VT_BSTR;
    name.bstrVal = nullptr;
    if (FAILED(bag->Read(u"FriendlyName", &name, nullptr))) return;
    ComPtr<IBindCtx> ctx;
    CreateBindCtx(0, ctx.Put());
    LPOLESTR display = nullptr;
    moniker->GetDisplayName(ctx.Get(), nullptr, &display);
    // Adopt takes over the fresh copy, so the original can be freed at once. If no display name
    // was given, the identifier is empty.
    Bstr identifier = Bstr::Adopt(SysAllocString(display ? display : u""));
    CoTaskMemFree(display);
    // Both strings are freed when this function ends, so the callback must copy whatever it wants
    // to keep.
    listed(name.bstrVal, identifier.Get(), category);
    VariantClear(&name);
}

// The property frame over the filter's pages, captioned with its name: the first page for the
// about box, all of them for the configuration box.
void ShowPages(LONG owner, IBaseFilter* filter, ISpecifyPropertyPages* pages, CodecDialog dialog) {
    FILTER_INFO info{};
    filter->QueryFilterInfo(&info);
    // QueryFilterInfo hands out a counted reference to the graph; without this Release the graph
    // would be kept alive.
    if (info.pGraph) info.pGraph->Release();
    CAUUID list{};
    if (FAILED(pages->GetPages(&list))) return;
    if (list.cElems > 0) {
        IUnknown* object = filter;
        ULONG shown = dialog == CodecDialog::About ? 1 : list.cElems;
        // Passing through uint32_t keeps a negative owner from being sign-extended in a wider
        // handle: -1 becomes 4294967295.
        OleCreatePropertyFrame(static_cast<HWND>(static_cast<uint32_t>(owner)), 0, 0, info.achName,
                               1, &object, shown, list.pElems, 0, 0, nullptr);
    }
    // GetPages allocates the array and leaves it to the caller to free.
    CoTaskMemFree(list.pElems);
}

}  // namespace

// Reports two fixed entries and then each readable moniker of the category, calling back as it
// goes. Entries already reported stay reported when a later step fails. The result pointer may be
// null.
HRESULT ListCodecs(tagMediaCategory category, tagTrellonError* result, const CodecListed& listed) {
    tagTrellonError outcome = tlErrorNoError;
    HRESULT hr = S_OK;
    try {
        Bstr copy(media::kStreamCopyName), copy_id(media::kStreamCopyId);
        listed(copy.Get(), copy_id.Get(), category);
        Bstr none(kNoCompressionName);
        Bstr empty("");
        listed(none.Get(), empty.Get(), category);
        ComPtr<ICreateDevEnum> devices;
        hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                              ICreateDevEnum::iid, devices.PutVoid());
        if (FAILED(hr)) {
            outcome = tlErrorSysDeviceEnumCreationFailed;
        } else {
            // Every category other than CodecCategoryVideo is listed as audio.
            const CLSID& platform_category = category == CodecCategoryVideo
                                                 ? CLSID_VideoCompressorCategory
                                                 : CLSID_AudioCompressorCategory;
            ComPtr<IEnumMoniker> monikers;
            hr = devices->CreateClassEnumerator(platform_category, monikers.Put(), 0);
            if (FAILED(hr)) {
                outcome = tlErrorCreateClassEnumeratorFailed;
            } else {
                // An empty category gives S_FALSE and no enumerator. That counts as success here,
                // and the loop tests the pointer before using it.
                hr = S_OK;
                for (ComPtr<IMoniker> m; monikers && monikers->Next(1, m.Put(), nullptr) == S_OK;)
                    ListMoniker(m.Get(), category, listed);
            }
        }
    } catch (...) {
        // This also catches what the callback throws. The return value is then S_OK, so a caller
        // learns of the exception only through the result.
        outcome = tlErrorException;
        hr = S_OK;
    }
    if (result) *result = outcome;
    return hr;
}

// Parses the identifier into a moniker and binds that to a new filter instance. A null identifier
// is parsed as an empty string, and each failing step returns an empty pointer.
ComPtr<IBaseFilter> ResolveCodec(BSTR identifier) {
    ComPtr<IBindCtx> ctx;
    if (FAILED(CreateBindCtx(0, ctx.Put()))) return {};
    ComPtr<IMoniker> moniker;
    ULONG eaten = 0;
    const OLECHAR* name = identifier ? identifier : u"";
    if (FAILED(MkParseDisplayName(ctx.Get(), name, &eaten, moniker.Put())) || !moniker) return {};
    ComPtr<IBaseFilter> filter;
    if (FAILED(moniker->BindToObject(ctx.Get(), nullptr, IBaseFilter::iid, filter.PutVoid())))
        return {};
    return filter;
}

bool CodecHasDialog(BSTR identifier, CodecDialog dialog) {
    try {
        ComPtr<IBaseFilter> filter = ResolveCodec(identifier);
        if (!filter) return false;
        // Property pages count for either dialog, whatever their number; the older interface is
        // asked only when they are missing.
        if (filter.As<ISpecifyPropertyPages>(ISpecifyPropertyPages::iid)) return true;
        auto vfw = filter.As<IAMVfwCompressDialogs>(IAMVfwCompressDialogs::iid);
        int query = dialog == CodecDialog::About ? kQueryAbout : kQueryConfigure;
        // Only S_OK means yes, so S_FALSE, though a success code, counts as no dialog.
        return vfw && vfw->ShowDialog(query, 0) == S_OK;
    } catch (...) {
        return false;
    }
}

void ShowCodecDialog(LONG owner, BSTR identifier, CodecDialog dialog) {
    try {
        ComPtr<IBaseFilter> filter = ResolveCodec(identifier);
        if (!filter) return;
        // Keeps the order of CodecHasDialog, pages first, so that the dialog shown is the one that
        // was announced. The return stops a filter with both interfaces from opening two dialogs.
        if (auto pages = filter.As<ISpecifyPropertyPages>(ISpecifyPropertyPages::iid)) {
            ShowPages(owner, filter.Get(), pages.Get(), dialog);
            return;
        }
        if (auto vfw = filter.As<IAMVfwCompressDialogs>(IAMVfwCompressDialogs::iid))
            vfw->ShowDialog(dialog == CodecDialog::About ? kAbout : kConfigure,
                            static_cast<HWND>(static_cast<uint32_t>(owner)));
    } catch (...) {
    }
}

}  // namespace trellon
