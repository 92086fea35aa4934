// Trellon's automation side: its interfaces, the ITrellonObj methods and event firing.
#include "trellon_obj.h"

#include "codec-component/codec_methods.h"
#include "codec-component/error_texts.h"

namespace trellon {

// The connection point gets this object as its container, cast to the exact base because the class
// has many interface bases. The identifier given here is the one FindConnectionPoint compares
// against.
TrellonObj::TrellonObj(IUnknown* outer) noexcept
    : Object(outer),
      events_(static_cast<IConnectionPointContainer*>(this), DIID__ITrellonObjEvents) {}

HRESULT TrellonObj::Create(IUnknown* outer, REFIID riid, void** ppv) {
    return com::CreateObject<TrellonObj>(outer, riid, ppv);
}

// Looked up in the order in which a control host is expected to ask.
void* TrellonObj::FindInterface(REFIID riid) {
    // Each interface base has its own address within the object. The cast must happen before the
    // pointer turns into void*, or the caller would use the wrong method table. IDispatch is
    // reached through ITrellonObj, which derives from it.
    if (riid == ITrellonObj::iid || riid == IDispatch::iid) return static_cast<ITrellonObj*>(this);
    if (riid == IViewObject2::iid || riid == IViewObject::iid)
        return static_cast<IViewObject2*>(this);
    if (riid == IOleObject::iid) return static_cast<IOleObject*>(this);
    // IPersist is a base of both IPersistStreamInit and IPersistStorage, so one path has to be
    // chosen; GetClassID answers the same through either.
    if (riid == IPersistStreamInit::iid || riid == IPersist::iid)
        return static_cast<IPersistStreamInit*>(this);
    if (riid == IConnectionPointContainer::iid)
        return static_cast<IConnectionPointContainer*>(this);
    if (riid == ISpecifyPropertyPages::iid) return static_cast<ISpecifyPropertyPages*>(this);
    if (riid == IPersistStorage::iid) return static_cast<IPersistStorage*>(this);
    if (riid == IProvideClassInfo::iid || riid == IProvideClassInfo2::iid)
        return static_cast<IProvideClassInfo2*>(this);
    return nullptr;
}

// The strings are only lent to the sinks: nothing here frees them, so they remain the caller's.
// The order mirrors kEventParams, so args[2] is CodecName and args[0] is CodecCategory.
void TrellonObj::FireCompressionCodecListed(BSTR name, BSTR identifier, tagMediaCategory category) {
    // Automation order: the last parameter first.
    VARIANT args[3];
    args[0].vt = VT_I4;
    args[0].lVal = category;
    args[1].vt = VT_BSTR;
    args[1].bstrVal = identifier;
    args[2].vt = VT_BSTR;
    args[2].bstrVal = name;
    events_.FireEvent(DISPID_CompressionCodecListed, args);
}

HRESULT TrellonObj::ListAVICompressionCodecs(tagMediaCategory Category, tagTrellonError* pResult) {
    // The enumeration knows nothing of connection points: it reports each entry to this callback,
    // which turns it into an event while the call is still running.
    return ListCodecs(Category, pResult, [this](BSTR name, BSTR id, tagMediaCategory category) {
        FireCompressionCodecListed(name, id, category);
    });
}

HRESULT TrellonObj::TranslateError(tagTrellonError errNumber, BSTR* pResult) {
    // A C++ exception must not cross the COM boundary. If building the text throws, the assignment
    // never happens: the caller's value stays as it was and the method still returns S_OK.
    try {
        if (pResult) *pResult = SysAllocStringUtf8(ErrorMessage(errNumber));
    } catch (...) {
    }
    return S_OK;
}

HRESULT TrellonObj::TranslateHRESULT(LONG hr, BSTR* pResult) {
    try {
        if (pResult) *pResult = SysAllocStringUtf8(ResultText(hr));
    } catch (...) {
    }
    return S_OK;
}

HRESULT TrellonObj::DoesCodecHaveAboutBox(BSTR CodecGuid, VARIANT_BOOL* pResult) {
    bool has = CodecHasDialog(CodecGuid, CodecDialog::About);
    // VARIANT_TRUE is -1, not 1, so the bool is converted explicitly.
    if (pResult) *pResult = has ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// S_FALSE when the codec has the dialog, as the control always answered.
HRESULT TrellonObj::DoesCodecHaveConfigureBox(BSTR CodecGuid, VARIANT_BOOL* pResult) {
    bool has = CodecHasDialog(CodecGuid, CodecDialog::Configure);
    if (pResult) *pResult = has ? VARIANT_TRUE : VARIANT_FALSE;
    // Both codes count as success, so SUCCEEDED does not tell them apart; callers should read
    // pResult.
    return has ? S_FALSE : S_OK;
}

HRESULT TrellonObj::ShowCodecAboutBox(LONG HwndParent, BSTR CodecGuid) {
    ShowCodecDialog(HwndParent, CodecGuid, CodecDialog::About);
    return S_OK;
}

HRESULT TrellonObj::ShowCodecConfigureBox(LONG HwndParent, BSTR CodecGuid) {
    ShowCodecDialog(HwndParent, CodecGuid, CodecDialog::Configure);
    return S_OK;
}

HRESULT TrellonObj::InsertCompressorIntoRenderedGraph(IUnknown* pGraph, BSTR VideoCodecGuid,
                                                      BSTR AudioCodecGuid,
                                                      tagTrellonError* pResult) {
    // The work is done before pResult is looked at, so a caller that passes null still gets its
    // graph changed.
    tagTrellonError outcome = InsertCompressors(pGraph, VideoCodecGuid, AudioCodecGuid);
    if (pResult) *pResult = outcome;
    return S_OK;
}

HRESULT TrellonObj::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
    // A second event interface would need an entry here and a matching branch in
    // FindConnectionPoint.
    IConnectionPoint* points[] = {&events_};
    return com::CreateConnectionPointEnumerator(points, ppEnum);
}

HRESULT TrellonObj::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    // The out pointer is cleared before the lookup, so an unknown identifier leaves null behind.
    // On a match the caller receives a reference of its own to release.
    if (!ppCP) return E_POINTER;
    *ppCP = nullptr;
    if (riid != events_.Iid()) return CONNECT_E_NOCONNECTION;
    *ppCP = &events_;
    events_.AddRef();
    return S_OK;
}

// No pages is reported as success with an empty array, so the caller has nothing to free.
HRESULT TrellonObj::GetPages(CAUUID* pages) {
    if (!pages) return E_POINTER;
    pages->cElems = 0;
    pages->pElems = nullptr;
    return S_OK;
}

HRESULT TrellonObj::GetClassInfo(ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    return CreateClassTypeInfo(kTrellonClass, info);
}

// The identifier returned here is the one FindConnectionPoint accepts, so a host can go straight
// from one to the other. Any other kind yields GUID_NULL along with the error.
HRESULT TrellonObj::GetGUID(DWORD kind, GUID* guid) {
    if (!guid) return E_POINTER;
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
        *guid = GUID_NULL;
        return E_INVALIDARG;
    }
    *guid = DIID__ITrellonObjEvents;
    return S_OK;
}

}  // namespace trellon
