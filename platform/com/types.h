// Fixed-size scalar types and result codes of the object model; their values match the
// Windows ones so that texts, tests and components agree.
#pragma once

#include <cstdint>

using HRESULT = int32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using WORD = uint16_t;
using LCID = uint32_t;
using DISPID = int32_t;
using VARIANT_BOOL = int16_t;
using OLECHAR = char16_t;
using BSTR = OLECHAR*;

// All bits are set, so comparing a VARIANT_BOOL with 1 or `true` fails; test it against
// VARIANT_FALSE instead.
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Only the sign counts, so S_FALSE (1) is a success as well; code that must tell it from S_OK has
// to compare directly.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

/// A Win32 error number as a result code (facility 7), as HRESULT_FROM_WIN32 does.
constexpr HRESULT HRESULT_FROM_WIN32(uint32_t error) {
    // Zero stays S_OK and does not become a failure with an empty code. Otherwise only the low 16
    // bits survive: error 5 gives 0x80070005, the same as E_ACCESSDENIED.
    return error == 0 ? 0 : static_cast<HRESULT>((error & 0xFFFFu) | 0x80070000u);
}

// The literals exceed the range of int32_t, so the cast turns them into negative values:
// 0x80004005 has its top bit set, and FAILED holds for it.
constexpr HRESULT MakeFailure(uint32_t code) { return static_cast<HRESULT>(code); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeFailure(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = MakeFailure(0x80004002);
inline constexpr HRESULT E_POINTER = MakeFailure(0x80004003);
inline constexpr HRESULT E_ABORT = MakeFailure(0x80004004);
inline constexpr HRESULT E_FAIL = MakeFailure(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = MakeFailure(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = MakeFailure(0x80070005);
inline constexpr HRESULT E_HANDLE = MakeFailure(0x80070006);
// Facility 7 with error 14, so it equals HRESULT_FROM_WIN32(14), and SystemErrorText words it
// through ENOMEM.
inline constexpr HRESULT E_OUTOFMEMORY = MakeFailure(0x8007000E);
// Error 87 (0x57) in facility 7, which SystemErrorText words through EINVAL.
inline constexpr HRESULT E_INVALIDARG = MakeFailure(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeFailure(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeFailure(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeFailure(0x80040154);
// The VFW_E_ codes lie in the same 0x8004 range as the class and connection codes and have no
// entry in SystemErrorText, which returns an empty string for them.
inline constexpr HRESULT VFW_E_NOT_CONNECTED = MakeFailure(0x80040209);
inline constexpr HRESULT VFW_E_INVALID_FILE_FORMAT = MakeFailure(0x8004022F);
inline constexpr HRESULT VFW_E_UNKNOWN_FILE_TYPE = MakeFailure(0x80040240);
inline constexpr HRESULT VFW_E_NOT_FOUND = MakeFailure(0x80040216);
inline constexpr HRESULT VFW_E_TIMEOUT = MakeFailure(0x8004022E);
inline constexpr HRESULT VFW_E_ALREADY_CONNECTED = MakeFailure(0x80040204);
inline constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = MakeFailure(0x80040207);
inline constexpr HRESULT VFW_E_CANNOT_CONNECT = MakeFailure(0x80040217);
inline constexpr HRESULT VFW_E_CANNOT_RENDER = MakeFailure(0x80040218);
inline constexpr HRESULT VFW_E_WRONG_STATE = MakeFailure(0x80040227);
inline constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = MakeFailure(0x8004022A);

using BOOL = int32_t;
using SCODE = int32_t;
using VARTYPE = uint16_t;
using LPOLESTR = OLECHAR*;

// Automation dispatch failures.
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeFailure(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeFailure(0x80020003);
// DispInvoke gives this for a named argument whose position is out of range or already filled, and
// reports the argument's index in rgvarg.
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeFailure(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeFailure(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeFailure(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = MakeFailure(0x80020007);
// VariantChangeType reports this for a type it does not handle, but DispInvoke passes it on as
// DISP_E_TYPEMISMATCH.
inline constexpr HRESULT DISP_E_BADVARTYPE = MakeFailure(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = MakeFailure(0x80020009);
// Passes through DispInvoke unchanged, so a caller can tell a value out of range from one of the
// wrong type.
inline constexpr HRESULT DISP_E_OVERFLOW = MakeFailure(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = MakeFailure(0x8002000B);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeFailure(0x8002000E);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MakeFailure(0x8002802B);

// Connection points, class activation and persistence.
inline constexpr HRESULT CONNECT_E_NOCONNECTION = MakeFailure(0x80040200);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeFailure(0x80040202);
inline constexpr HRESULT CO_E_CLASSSTRING = MakeFailure(0x800401F3);
inline constexpr HRESULT CO_E_DLLNOTFOUND = MakeFailure(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = MakeFailure(0x800401F9);
inline constexpr HRESULT REGDB_E_READREGDB = MakeFailure(0x80040150);
inline constexpr HRESULT REGDB_E_WRITEREGDB = MakeFailure(0x80040151);
inline constexpr HRESULT REGDB_E_KEYMISSING = MakeFailure(0x80040152);
// The same number as CONNECT_E_NOCONNECTION, so the value alone does not tell them apart: the call
// that returned it decides the meaning, and one switch cannot have a case for both.
inline constexpr HRESULT SELFREG_E_TYPELIB = MakeFailure(0x80040200);
inline constexpr HRESULT SELFREG_E_CLASS = MakeFailure(0x80040201);
// The STG_E_ codes are facility 3, so SystemErrorText does not map them to errno, although 2 in
// facility 7 would give ENOENT.
inline constexpr HRESULT STG_E_FILENOTFOUND = MakeFailure(0x80030002);
inline constexpr HRESULT STG_E_ACCESSDENIED = MakeFailure(0x80030005);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = MakeFailure(0x80030001);
inline constexpr HRESULT STG_E_READFAULT = MakeFailure(0x8003001E);
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = MakeFailure(0x80030050);
inline constexpr HRESULT OLE_E_BLANK = MakeFailure(0x80040007);
inline constexpr HRESULT OLE_E_NOCONNECTION = MakeFailure(0x80040004);
// Error 122 (0x7A) in facility 7; kErrnoMap has no entry for it, so its system text is empty.
inline constexpr HRESULT E_NOT_SUFFICIENT_BUFFER = MakeFailure(0x8007007A);
