// The compressor catalogue: the system device enumerator, device monikers with their property
// bags and display names ("@device:cm:{CATEGORY}\factory"), bind contexts and the parsing of
// display names back into monikers.
#pragma once

#include <string>
#include <vector>

#include "com/variant.h"
#include "media/graph/interfaces.h"
#include "media/media_export.h"

inline constexpr CLSID CLSID_SystemDeviceEnum = MakeGuid("62BE5D10-60EB-11D0-BD3B-00A0C911CE86");
inline constexpr CLSID CLSID_VideoCompressorCategory =
    MakeGuid("33D9A760-90C8-11D0-BD43-00A0C911CE86");
inline constexpr CLSID CLSID_AudioCompressorCategory =
    MakeGuid("33D9A761-90C8-11D0-BD43-00A0C911CE86");
inline constexpr HRESULT MK_E_SYNTAX = MakeFailure(0x800401E4);
inline constexpr HRESULT MK_E_NOOBJECT = MakeFailure(0x800401E5);

struct IErrorLog;

struct IBindCtx : IUnknown {
    static constexpr IID iid = MakeGuid("0000000E-0000-0000-C000-000000000046");

protected:
    ~IBindCtx() = default;
};

struct IPropertyBag : IUnknown {
    static constexpr IID iid = MakeGuid("55272A00-42CB-11CE-8135-00AA004BB851");
    /// Reads a property into `value` (VT_EMPTY or the wanted type on entry).
    virtual HRESULT Read(const OLECHAR* name, VARIANT* value, IErrorLog* log) = 0;
    virtual HRESULT Write(const OLECHAR* name, VARIANT* value) = 0;

protected:
    ~IPropertyBag() = default;
};

struct IMoniker : IUnknown {
    static constexpr IID iid = MakeGuid("0000000F-0000-0000-C000-000000000046");
    /// A new instance of the object the moniker names (a compressor filter).
    virtual HRESULT BindToObject(IBindCtx* ctx, IMoniker* left, REFIID riid, void** ppv) = 0;
    /// Its property bag ("FriendlyName").
    virtual HRESULT BindToStorage(IBindCtx* ctx, IMoniker* left, REFIID riid, void** ppv) = 0;
    /// The display name as a new task-memory string (CoTaskMemFree).
    virtual HRESULT GetDisplayName(IBindCtx* ctx, IMoniker* left, LPOLESTR* name) = 0;

protected:
    ~IMoniker() = default;
};

struct IEnumMoniker : IUnknown {
    static constexpr IID iid = MakeGuid("00000102-0000-0000-C000-000000000046");
    virtual HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMoniker** copy) = 0;

protected:
    ~IEnumMoniker() = default;
};

struct ICreateDevEnum : IUnknown {
    static constexpr IID iid = MakeGuid("29840822-5B84-11D0-BD3B-00A0C911CE86");
    /// The monikers of a category; S_FALSE and no enumerator when the category is empty;
    /// VFW_E_NOT_FOUND for the compressor categories when the AVI multiplexer is missing.
    virtual HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** monikers,
                                          DWORD flags) = 0;

protected:
    ~ICreateDevEnum() = default;
};

QV_MEDIA_EXPORT HRESULT CreateSystemDeviceEnum(REFIID riid, void** ppv);
QV_MEDIA_EXPORT HRESULT CreateBindCtx(DWORD reserved, IBindCtx** ctx);
/// The moniker of a display name made by a device moniker; MK_E_SYNTAX for anything else,
/// also for a compressor that is not in the named category.
QV_MEDIA_EXPORT HRESULT MkParseDisplayName(IBindCtx* ctx, const OLECHAR* name, ULONG* eaten,
                                           IMoniker** moniker);

namespace media {

/// One listed compressor.
struct Compressor {
    std::string factory;
    std::string friendly_name;
    std::string codec;  ///< the codec an independent reader names in the written file
};

/// The compressors of a category, in a stable order: the installed encoders that the AVI
/// multiplexer takes and whose files read back right.
QV_MEDIA_EXPORT std::vector<Compressor> CompressorsOf(REFCLSID category);

}  // namespace media
