// The control-hosting interfaces our controls implement: persistence, extent, drawing, property
// pages and class information. Declared in the platform's slot order.
#pragma once

#include <cstdlib>

#include "stream.h"
#include "type_info.h"

// Declares the binary contract between a control and its host: plain structures passed by pointer,
// and abstract interfaces built on IUnknown. A host queries a control for each interface it needs;
// ControlSite, for one, uses IPersistStreamInit to load state and IProvideClassInfo2 to find the
// event interface. Callers reach methods by slot, so adding, removing or reordering a virtual
// method breaks code built against the old order. Extents in SIZEL are in units of 0.01 mm, not
// pixels: one inch is 2540.
struct SIZEL {
    LONG cx;
    LONG cy;
};

// Edges, not a size: the width is right - left, so left 10 and right 110 span 100.
struct RECTL {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

/// What a control draws into: 32-bit 0xAARRGGBB pixels, rows top first (our device context).
struct PixelSurface {
    uint32_t* pixels;
    int width;
    int height;
    int stride_px;
};
using HDC = PixelSurface*;
using HWND = uintptr_t;

/// A counted array of GUIDs whose block the receiver frees with CoTaskMemFree.
struct CAUUID {
    // The number of GUIDs in the block, not its size in bytes.
    ULONG cElems;
    GUID* pElems;
};

// Memory that changes owner across an interface comes from here and goes back through
// CoTaskMemFree, so both must stay on the same heap. The block is not initialised, and null means
// the allocation failed.
inline void* CoTaskMemAlloc(size_t size) { return std::malloc(size); }
inline void CoTaskMemFree(void* block) { std::free(block); }

inline constexpr DWORD DVASPECT_CONTENT = 1;
// ControlSite::Create passes this to GetGUID to learn which connection point its sink belongs to.
inline constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

// Adds no methods to IUnknown, so a holder can only count references and query for other
// interfaces.
struct IOleClientSite : IUnknown {
    static constexpr IID iid = MakeGuid("00000118-0000-0000-C000-000000000046");

protected:
    // Protected and not virtual: deleting through an interface pointer does not compile, so
    // lifetime stays with Release, and no destructor takes up slots in the table. The other
    // interfaces here follow the same pattern.
    ~IOleClientSite() = default;
};

// These types appear here only behind pointers, so declaring their names is enough.
struct IMoniker;
struct IDataObject;
struct IEnumOLEVERB;
struct IAdviseSink;
struct IEnumSTATDATA;
struct LOGPALETTE;
struct MSG;
struct DVTARGETDEVICE;

struct IPersist : IUnknown {
    static constexpr IID iid = MakeGuid("0000010C-0000-0000-C000-000000000046");
    virtual HRESULT GetClassID(CLSID* pClassID) = 0;

protected:
    ~IPersist() = default;
};

// An object gets its first state from either InitNew or Load, not both; LoadBlock chooses by
// whether there is a persisted block.
struct IPersistStreamInit : IPersist {
    static constexpr IID iid = MakeGuid("7FD52380-4E07-101B-AE2D-08002B2EC713");
    // S_OK means changed and S_FALSE unchanged. Both are success codes, so compare with S_OK
    // instead of using SUCCEEDED.
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* pStm) = 0;
    virtual HRESULT Save(IStream* pStm, BOOL fClearDirty) = 0;
    virtual HRESULT GetSizeMax(uint64_t* pCbSize) = 0;
    virtual HRESULT InitNew() = 0;

protected:
    ~IPersistStreamInit() = default;
};

// InitNew comes before Load here, while IPersistStreamInit has it last; the two tables are not
// interchangeable.
struct IPersistStorage : IPersist {
    static constexpr IID iid = MakeGuid("0000010A-0000-0000-C000-000000000046");
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT InitNew(IStorage* pStg) = 0;
    virtual HRESULT Load(IStorage* pStg) = 0;
    virtual HRESULT Save(IStorage* pStgSave, BOOL fSameAsLoad) = 0;
    virtual HRESULT SaveCompleted(IStorage* pStgNew) = 0;
    // Asks the object to release its storage; it gets one again through SaveCompleted.
    virtual HRESULT HandsOffStorage() = 0;

protected:
    ~IPersistStorage() = default;
};

struct IOleObject : IUnknown {
    static constexpr IID iid = MakeGuid("00000112-0000-0000-C000-000000000046");
    virtual HRESULT SetClientSite(IOleClientSite* pClientSite) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** ppClientSite) = 0;
    virtual HRESULT SetHostNames(const OLECHAR* szContainerApp, const OLECHAR* szContainerObj) = 0;
    virtual HRESULT Close(DWORD dwSaveOption) = 0;
    virtual HRESULT SetMoniker(DWORD dwWhichMoniker, IMoniker* pmk) = 0;
    virtual HRESULT GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) = 0;
    virtual HRESULT InitFromData(IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved) = 0;
    virtual HRESULT GetClipboardData(DWORD dwReserved, IDataObject** ppDataObject) = 0;
    virtual HRESULT DoVerb(LONG iVerb, MSG* lpmsg, IOleClientSite* pActiveSite, LONG lindex,
                           HWND hwndParent, const RECTL* lprcPosRect) = 0;
    virtual HRESULT EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT IsUpToDate() = 0;
    virtual HRESULT GetUserClassID(CLSID* pClsid) = 0;
    virtual HRESULT GetUserType(DWORD dwFormOfType, LPOLESTR* pszUserType) = 0;
    virtual HRESULT SetExtent(DWORD dwDrawAspect, SIZEL* psizel) = 0;
    virtual HRESULT GetExtent(DWORD dwDrawAspect, SIZEL* psizel) = 0;
    // The cookie written here is what Unadvise takes to end the connection.
    virtual HRESULT Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection) = 0;
    virtual HRESULT Unadvise(DWORD dwConnection) = 0;
    virtual HRESULT EnumAdvise(IEnumSTATDATA** ppenumAdvise) = 0;
    virtual HRESULT GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) = 0;
    virtual HRESULT SetColorScheme(LOGPALETTE* pLogpal) = 0;

protected:
    ~IOleObject() = default;
};

struct IViewObject : IUnknown {
    static constexpr IID iid = MakeGuid("0000010D-0000-0000-C000-000000000046");
    // HDC is a PixelSurface pointer here, so hdcDraw is the surface to draw on. pfnContinue may be
    // null; otherwise it receives dwContinue and returns zero to stop the drawing.
    virtual HRESULT Draw(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd,
                         HDC hdcTargetDev, HDC hdcDraw, const RECTL* lprcBounds,
                         const RECTL* lprcWBounds, BOOL (*pfnContinue)(uintptr_t),
                         uintptr_t dwContinue) = 0;
    virtual HRESULT GetColorSet(DWORD dwDrawAspect, LONG lindex, void* pvAspect,
                                DVTARGETDEVICE* ptd, HDC hicTargetDev, LOGPALETTE** ppColorSet) = 0;
    // The value written to pdwFreeze is the key that Unfreeze needs.
    virtual HRESULT Freeze(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DWORD* pdwFreeze) = 0;
    virtual HRESULT Unfreeze(DWORD dwFreeze) = 0;
    virtual HRESULT SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) = 0;
    virtual HRESULT GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) = 0;

protected:
    ~IViewObject() = default;
};

// The added method follows the inherited slots, so a pointer to this interface also works as an
// IViewObject.
struct IViewObject2 : IViewObject {
    static constexpr IID iid = MakeGuid("00000127-0000-0000-C000-000000000046");
    virtual HRESULT GetExtent(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd,
                              SIZEL* lpsizel) = 0;

protected:
    ~IViewObject2() = default;
};

struct ISpecifyPropertyPages : IUnknown {
    static constexpr IID iid = MakeGuid("B196B28B-BAB4-101A-B69C-00AA00341D07");
    virtual HRESULT GetPages(CAUUID* pPages) = 0;

protected:
    ~ISpecifyPropertyPages() = default;
};

struct IProvideClassInfo : IUnknown {
    static constexpr IID iid = MakeGuid("B196B283-BAB4-101A-B69C-00AA00341D07");
    virtual HRESULT GetClassInfo(ITypeInfo** ppTI) = 0;

protected:
    ~IProvideClassInfo() = default;
};

// Extends IProvideClassInfo with a lookup that gives an identifier directly, without going through
// type information.
struct IProvideClassInfo2 : IProvideClassInfo {
    static constexpr IID iid = MakeGuid("A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851");
    virtual HRESULT GetGUID(DWORD dwGuidKind, GUID* pGUID) = 0;

protected:
    ~IProvideClassInfo2() = default;
};
