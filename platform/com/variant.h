// Automation variants: a 24-byte tagged value with its type tag at offset 0 and its value at 8.
#pragma once

#include <cstddef>

#include "bstr.h"
#include "unknown.h"

struct IDispatch;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_ERROR = 10,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        int64_t llVal;
        uint64_t ullVal;
        LONG lVal;
        ULONG ulVal;
        int8_t cVal;
        uint8_t bVal;
        int16_t iVal;
        uint16_t uiVal;
        int32_t intVal;
        uint32_t uintVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        void* byref;
        VARIANT* pvarVal;
        struct {
            void* pvRecord;
            void* pRecInfo;
        } record;
    };
};
static_assert(sizeof(VARIANT) == 24);
static_assert(offsetof(VARIANT, lVal) == 8);

using VARIANTARG = VARIANT;

/// Sets the tag to VT_EMPTY without looking at the old value.
void VariantInit(VARIANT* v);
/// Frees what the variant owns (string, reference) and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANT* v);
/// Deep copy: a new string, an added reference. `dest` is cleared first.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
/// Converts `src` (following VT_BYREF) into `dest` of type `vt`, as an automation call converts
/// its arguments. DISP_E_TYPEMISMATCH when there is no conversion, DISP_E_OVERFLOW when the
/// value does not fit. `dest` may be `src`.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, uint16_t flags, VARTYPE vt);

/// Owns one VARIANT and clears it when it goes.
class Variant {
public:
    Variant() noexcept { VariantInit(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    ~Variant() noexcept { VariantClear(&v_); }
    VARIANT* Get() noexcept { return &v_; }
    const VARIANT* operator->() const noexcept { return &v_; }
    VARIANT* operator->() noexcept { return &v_; }

private:
    VARIANT v_;
};
