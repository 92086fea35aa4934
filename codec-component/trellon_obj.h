// Trellon, the codec-manager control: the ITrellonObj methods, its CompressionCodecListed event
// and the control-hosting interfaces as far as this control is particular (fixed 32 x 32
// extent, a 12-byte persisted stream, no property pages, class information, its icon).
#pragma once

#include "codec-component/trellon.h"
#include "codec-component/type_library.h"
#include "com/connection_point.h"
#include "com/object.h"
#include "com/ole.h"

namespace trellon {

/// The extent of 32 x 32 pixels at 96 dots per inch in 0.01 mm: 32 * 2540 / 96, rounded.
inline constexpr LONG kNaturalExtent_himetric = 847;
inline constexpr uint32_t kStreamVersion = 0x0300;
inline constexpr size_t kStreamSize_bytes = 12;
/// Recompose on resize, can't link inside, inside out, activate when visible, invisible at
/// run time, set client site first.
inline constexpr DWORD kMiscStatus = 132497;

class TrellonObj final
    : public com::Object<DispatchImpl<ITrellonObj, kTrellonObjDesc>, IViewObject2, IOleObject,
                         IPersistStreamInit, IConnectionPointContainer, ISpecifyPropertyPages,
                         IPersistStorage, IProvideClassInfo2> {
public:
    explicit TrellonObj(IUnknown* outer) noexcept;
    ~TrellonObj() override = default;

    /// The class's create function for its class factory.
    static HRESULT Create(IUnknown* outer, REFIID riid, void** ppv);

    /// Calls every connected sink's CompressionCodecListed; a failing sink does not stop the
    /// others, and with no sink nothing happens.
    void FireCompressionCodecListed(BSTR name, BSTR identifier, tagMediaCategory category);

    // ITrellonObj
    HRESULT ListAVICompressionCodecs(tagMediaCategory Category, tagTrellonError* pResult) override;
    HRESULT TranslateError(tagTrellonError errNumber, BSTR* pResult) override;
    HRESULT TranslateHRESULT(LONG hr, BSTR* pResult) override;
    HRESULT DoesCodecHaveAboutBox(BSTR CodecGuid, VARIANT_BOOL* pResult) override;
    HRESULT DoesCodecHaveConfigureBox(BSTR CodecGuid, VARIANT_BOOL* pResult) override;
    HRESULT ShowCodecAboutBox(LONG HwndParent, BSTR CodecGuid) override;
    HRESULT ShowCodecConfigureBox(LONG HwndParent, BSTR CodecGuid) override;
    HRESULT InsertCompressorIntoRenderedGraph(IUnknown* pGraph, BSTR VideoCodecGuid,
                                              BSTR AudioCodecGuid,
                                              tagTrellonError* pResult) override;

    // IViewObject2
    HRESULT Draw(DWORD aspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC target,
                 HDC hdc, const RECTL* bounds, const RECTL* wbounds, BOOL (*cont)(uintptr_t),
                 uintptr_t arg) override;
    HRESULT GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override;
    HRESULT Freeze(DWORD, LONG, void*, DWORD*) override;
    HRESULT Unfreeze(DWORD) override;
    HRESULT SetAdvise(DWORD, DWORD, IAdviseSink*) override;
    HRESULT GetAdvise(DWORD*, DWORD*, IAdviseSink**) override;
    HRESULT GetExtent(DWORD aspect, LONG lindex, DVTARGETDEVICE* ptd, SIZEL* size) override;

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override;
    HRESULT GetClientSite(IOleClientSite** site) override;
    HRESULT SetHostNames(const OLECHAR*, const OLECHAR*) override;
    HRESULT Close(DWORD) override;
    HRESULT SetMoniker(DWORD, IMoniker*) override;
    HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override;
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override;
    HRESULT GetClipboardData(DWORD, IDataObject**) override;
    HRESULT DoVerb(LONG, MSG*, IOleClientSite*, LONG, HWND, const RECTL*) override;
    HRESULT EnumVerbs(IEnumOLEVERB**) override;
    HRESULT Update() override;
    HRESULT IsUpToDate() override;
    HRESULT GetUserClassID(CLSID* clsid) override;
    HRESULT GetUserType(DWORD, LPOLESTR*) override;
    HRESULT SetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT GetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT Advise(IAdviseSink*, DWORD*) override;
    HRESULT Unadvise(DWORD) override;
    HRESULT EnumAdvise(IEnumSTATDATA**) override;
    HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;
    HRESULT SetColorScheme(LOGPALETTE*) override;

    // IPersistStreamInit and IPersistStorage
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;
    HRESULT GetSizeMax(uint64_t* size) override;
    HRESULT InitNew() override;
    HRESULT InitNew(IStorage* storage) override;
    HRESULT Load(IStorage* storage) override;
    HRESULT Save(IStorage* storage, BOOL same_as_load) override;
    HRESULT SaveCompleted(IStorage* storage) override;
    HRESULT HandsOffStorage() override;

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    // ISpecifyPropertyPages
    HRESULT GetPages(CAUUID* pages) override;

    // IProvideClassInfo2
    HRESULT GetClassInfo(ITypeInfo** info) override;
    HRESULT GetGUID(DWORD kind, GUID* guid) override;

protected:
    void* FindInterface(REFIID riid) override;

private:
    com::ConnectionPoint events_;
    ComPtr<IOleClientSite> site_;
    SIZEL extent_{kNaturalExtent_himetric, kNaturalExtent_himetric};
    RECTL position_px_{0, 0, 32, 32};
    bool dirty_ = false;
};

}  // namespace trellon
