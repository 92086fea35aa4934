// Trellon's control side: a fixed 32 x 32 extent, the persisted extent, drawing its icon.
#include <array>

#include "codec-component/icon.h"
#include "codec-component/trellon_obj.h"

namespace trellon {
namespace {

// Load and Save on an IStorage both use this name, so changing it leaves existing storages
// unreadable.
constexpr const OLECHAR* kContentsStream = u"Contents";

// The lowest byte goes first whatever the host's byte order. 847 is 0x34F and becomes 4F 03 00 00.
void PutLittleEndian(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The first three bytes promote to int and stay in range when shifted. The fourth is widened to
// unsigned first, because shifting a value of 0x80 or more by 24 would reach the sign bit of an
// int.
uint32_t GetLittleEndian(const uint8_t* at) {
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// Reads exactly `size` bytes, or fails.
bool ReadExactly(IStream* stream, uint8_t* into, ULONG size) {
    // A stream may succeed and still deliver fewer bytes at its end, so the count is checked as
    // well as the result.
    ULONG read = 0;
    return SUCCEEDED(stream->Read(into, size, &read)) && read == size;
}

}  // namespace

// IViewObject2

HRESULT TrellonObj::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdc,
                         const RECTL* bounds, const RECTL*, BOOL (*)(uintptr_t), uintptr_t) {
    if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
    // Drawing writes into the pixels behind the device context, so a context without any is
    // refused like a null one.
    if (!hdc || !bounds || !hdc->pixels) return E_INVALIDARG;
    // Only the top left corner of the bounds is passed on: the right and bottom edges play no
    // part, and the icon is not scaled to them.
    DrawIcon(*hdc, bounds->left, bounds->top);
    return S_OK;
}

HRESULT TrellonObj::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) {
    return E_NOTIMPL;
}
HRESULT TrellonObj::Freeze(DWORD, LONG, void*, DWORD*) { return E_NOTIMPL; }
HRESULT TrellonObj::Unfreeze(DWORD) { return E_NOTIMPL; }
HRESULT TrellonObj::SetAdvise(DWORD, DWORD, IAdviseSink*) { return E_NOTIMPL; }
HRESULT TrellonObj::GetAdvise(DWORD*, DWORD*, IAdviseSink**) { return E_NOTIMPL; }

// IViewObject2 and IOleObject both ask for the extent. This overload ignores the index and the
// device and forwards, so the two answers cannot differ.
HRESULT TrellonObj::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, SIZEL* size) {
    return GetExtent(aspect, size);
}

// IOleObject

HRESULT TrellonObj::SetClientSite(IOleClientSite* site) {
    site_ = ComPtr<IOleClientSite>(site);
    return S_OK;
}

// The temporary copy holds its own reference, and Detach hands that one to the caller, who must
// release it; site_ keeps its own. With no site set the caller gets null and S_OK.
HRESULT TrellonObj::GetClientSite(IOleClientSite** site) {
    if (!site) return E_POINTER;
    *site = ComPtr<IOleClientSite>(site_).Detach();
    return S_OK;
}

HRESULT TrellonObj::SetHostNames(const OLECHAR*, const OLECHAR*) { return S_OK; }
HRESULT TrellonObj::Close(DWORD) { return S_OK; }
HRESULT TrellonObj::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }
HRESULT TrellonObj::GetMoniker(DWORD, DWORD, IMoniker**) { return E_NOTIMPL; }
HRESULT TrellonObj::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }
HRESULT TrellonObj::GetClipboardData(DWORD, IDataObject**) { return E_NOTIMPL; }
HRESULT TrellonObj::DoVerb(LONG, MSG*, IOleClientSite*, LONG, HWND, const RECTL*) {
    return E_NOTIMPL;
}
HRESULT TrellonObj::EnumVerbs(IEnumOLEVERB**) { return E_NOTIMPL; }
HRESULT TrellonObj::Update() { return S_OK; }
HRESULT TrellonObj::IsUpToDate() { return S_OK; }

HRESULT TrellonObj::GetUserClassID(CLSID* clsid) { return GetClassID(clsid); }
HRESULT TrellonObj::GetUserType(DWORD, LPOLESTR*) { return E_NOTIMPL; }

// The control has one size: any other extent is refused.
HRESULT TrellonObj::SetExtent(DWORD aspect, SIZEL* size) {
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
    // Both sides must equal 847 exactly. A host that rounds 32 pixels down to 846 gets E_FAIL, and
    // extent_ stays as it was.
    if (size->cx != kNaturalExtent_himetric || size->cy != kNaturalExtent_himetric) return E_FAIL;
    extent_ = *size;
    return S_OK;
}

HRESULT TrellonObj::GetExtent(DWORD aspect, SIZEL* size) {
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
    *size = extent_;
    return S_OK;
}

HRESULT TrellonObj::Advise(IAdviseSink*, DWORD*) { return E_NOTIMPL; }
HRESULT TrellonObj::Unadvise(DWORD) { return E_NOTIMPL; }
HRESULT TrellonObj::EnumAdvise(IEnumSTATDATA**) { return E_NOTIMPL; }

// Unlike GetExtent, an aspect other than content is no error here: it succeeds with a status of 0.
HRESULT TrellonObj::GetMiscStatus(DWORD aspect, DWORD* status) {
    if (!status) return E_POINTER;
    *status = aspect == DVASPECT_CONTENT ? kMiscStatus : 0;
    return S_OK;
}

HRESULT TrellonObj::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

// IPersistStreamInit: the stream is the version 0x0300, then _cx and _cy, little-endian.

HRESULT TrellonObj::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_Trellon;
    return S_OK;
}

// S_FALSE is a success code too, so callers must compare with S_OK; SUCCEEDED is true for both
// answers.
HRESULT TrellonObj::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

// The members change only after every check has passed, so a refused or truncated stream leaves
// the extent and the dirty flag untouched.
HRESULT TrellonObj::Load(IStream* stream) {
    if (!stream) return E_POINTER;
    std::array<uint8_t, kStreamSize_bytes> bytes{};
    if (!ReadExactly(stream, bytes.data(), 4)) return E_FAIL;
    // Older versions are accepted and read with the same layout. A newer one is refused after four
    // bytes, before its unknown remainder is read.
    if (GetLittleEndian(bytes.data()) > kStreamVersion) return E_FAIL;
    if (!ReadExactly(stream, bytes.data() + 4, 8)) return E_FAIL;
    // The control has one size: a stream with another is refused as SetExtent refuses it.
    SIZEL extent{static_cast<LONG>(GetLittleEndian(bytes.data() + 4)),
                 static_cast<LONG>(GetLittleEndian(bytes.data() + 8))};
    if (extent.cx != kNaturalExtent_himetric || extent.cy != kNaturalExtent_himetric) return E_FAIL;
    extent_ = extent;
    dirty_ = false;
    return S_OK;
}

HRESULT TrellonObj::Save(IStream* stream, BOOL clear_dirty) {
    if (!stream) return E_POINTER;
    std::array<uint8_t, kStreamSize_bytes> bytes{};
    PutLittleEndian(bytes.data(), kStreamVersion);
    PutLittleEndian(bytes.data() + 4, static_cast<uint32_t>(extent_.cx));
    PutLittleEndian(bytes.data() + 8, static_cast<uint32_t>(extent_.cy));
    ULONG written = 0;
    HRESULT hr = stream->Write(bytes.data(), kStreamSize_bytes, &written);
    if (FAILED(hr)) return hr;
    // A write can succeed yet store fewer bytes. That counts as a failure, and the dirty flag is
    // then not cleared.
    if (written != kStreamSize_bytes) return STG_E_ACCESSDENIED;
    if (clear_dirty) dirty_ = false;
    return S_OK;
}

// The size is exact rather than an upper bound: 4 bytes of version and 4 for each side make 12.
HRESULT TrellonObj::GetSizeMax(uint64_t* size) {
    if (!size) return E_POINTER;
    *size = kStreamSize_bytes;
    return S_OK;
}

HRESULT TrellonObj::InitNew() {
    extent_ = {kNaturalExtent_himetric, kNaturalExtent_himetric};
    dirty_ = false;
    return S_OK;
}

// IPersistStorage: the same 12 bytes in a stream named "Contents".

HRESULT TrellonObj::InitNew(IStorage*) { return InitNew(); }

HRESULT TrellonObj::Load(IStorage* storage) {
    if (!storage) return E_POINTER;
    ComPtr<IStream> stream;
    // Structured storage requires exclusive sharing for a stream opened inside a storage.
    HRESULT hr = storage->OpenStream(kContentsStream, nullptr,
                                     STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, stream.Put());
    return FAILED(hr) ? hr : Load(stream.Get());
}

HRESULT TrellonObj::Save(IStorage* storage, BOOL) {
    if (!storage) return E_POINTER;
    ComPtr<IStream> stream;
    // STGM_CREATE replaces a stream of the same name, so saving repeatedly into one storage works.
    HRESULT hr = storage->CreateStream(
        kContentsStream, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.Put());
    return FAILED(hr) ? hr : Save(stream.Get(), 1);
}

HRESULT TrellonObj::SaveCompleted(IStorage*) { return S_OK; }
// No member holds the storage or its stream after a call returns, so there is nothing to let go
// of.
HRESULT TrellonObj::HandsOffStorage() { return S_OK; }

}  // namespace trellon
