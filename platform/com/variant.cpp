// Variant lifetime and the argument conversions of automation calls.
#include "variant.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "dispatch.h"

namespace {

// A source value reduced to the few kinds the conversions care about.
struct Scalar {
    // `kind` says which of the fields below is valid. Other stands for what the conversions cannot
    // read, and Convert refuses it.
    enum class Kind { Empty, Null, Int, UInt, Real, Bool, String, Unknown, Dispatch, Other };
    Kind kind = Kind::Other;
    int64_t i = 0;
    uint64_t u = 0;
    double r = 0;
    // The string and the interface are borrowed from the source variant: no copy, no reference. A
    // Scalar must not outlive that variant.
    BSTR s = nullptr;
    IUnknown* unk = nullptr;
};

Scalar Int(int64_t v) {
    Scalar s;
    s.kind = Scalar::Kind::Int;
    s.i = v;
    return s;
}

Scalar UInt(uint64_t v) {
    Scalar s;
    s.kind = Scalar::Kind::UInt;
    s.u = v;
    return s;
}

// `direct` also supplies the type, so a by-reference variant is read as a pointer to the same type
// that its direct member has. With VT_BYREF set, `direct` itself is not read.
template <typename T>
T Read(const VARIANT* v, const T& direct) {
    return (v->vt & VT_BYREF) ? *static_cast<const T*>(v->byref) : direct;
}

Scalar Reduce(const VARIANT* v) {
    using K = Scalar::Kind;
    // A reference that leads nowhere becomes Other and so fails in Convert with DISP_E_BADVARTYPE,
    // before Read could dereference it.
    if ((v->vt & VT_BYREF) && !v->byref) return {};
    Scalar s;
    switch (v->vt & ~VT_BYREF) {
        case VT_EMPTY:
            s.kind = K::Empty;
            return s;
        case VT_NULL:
            s.kind = K::Null;
            return s;
        case VT_I1:
            return Int(Read(v, v->cVal));
        case VT_I2:
            return Int(Read(v, v->iVal));
        case VT_I4:
            return Int(Read(v, v->lVal));
        case VT_INT:
            return Int(Read(v, v->intVal));
        case VT_I8:
            return Int(Read(v, v->llVal));
        case VT_UI1:
            return UInt(Read(v, v->bVal));
        case VT_UI2:
            return UInt(Read(v, v->uiVal));
        case VT_UI4:
            return UInt(Read(v, v->ulVal));
        case VT_UINT:
            return UInt(Read(v, v->uintVal));
        case VT_UI8:
            return UInt(Read(v, v->ullVal));
        case VT_R4:
            s.kind = K::Real;
            s.r = Read(v, v->fltVal);
            return s;
        case VT_R8:
            s.kind = K::Real;
            s.r = Read(v, v->dblVal);
            return s;
        case VT_BOOL:
            s.kind = K::Bool;
            // Any non-zero value becomes -1. Converted to a number, True is therefore -1, and to
            // an unsigned type it fails with DISP_E_OVERFLOW.
            s.i = Read(v, v->boolVal) ? -1 : 0;
            return s;
        case VT_BSTR:
            s.kind = K::String;
            s.s = Read(v, v->bstrVal);
            return s;
        case VT_UNKNOWN:
            s.kind = K::Unknown;
            s.unk = Read(v, v->punkVal);
            return s;
        case VT_DISPATCH:
            s.kind = K::Dispatch;
            s.unk = Read(v, v->pdispVal);
            return s;
        default:
            return s;
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view t) {
    while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
    return t;
}

// Only `a` is folded to lower case, so `b` must already be in lower case.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// Numeric text as an automation call reads it: blanks around, a sign, a decimal number.
std::optional<Scalar> ParseNumber(BSTR text) {
    // The views below point into this string, so it has to stay alive until parsing is done.
    std::string utf8 = Utf8FromBstr(text);
    std::string_view t = Trim(utf8);
    if (t.empty()) return std::nullopt;
    // from_chars accepts a minus but no plus, so the plus is removed by hand. The check after it
    // refuses "+" alone and "+-5".
    if (t.front() == '+') {
        t.remove_prefix(1);
        if (t.empty() || t.front() == '-') return std::nullopt;
    }
    int64_t whole = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), whole);
    // An integer must use up the whole text. "2.5" stops at the point and "9223372036854775808" is
    // out of range, so both are tried again as a real number.
    if (ec == std::errc() && end == t.data() + t.size()) return Int(whole);
    double real = 0;
    auto [rend, rec] = std::from_chars(t.data(), t.data() + t.size(), real);
    // Trailing characters, as in "12abc", are refused, and so are "inf" and "nan", which
    // from_chars would accept.
    if (rec != std::errc() || rend != t.data() + t.size() || !std::isfinite(real))
        return std::nullopt;
    Scalar s;
    s.kind = Scalar::Kind::Real;
    s.r = real;
    return s;
}

// Brings a value to Int, UInt or Real, the only kinds that ToInteger and ToReal then need to tell
// apart. Empty counts as 0; Null and interfaces have no number and give a type mismatch.
std::optional<Scalar> Numeric(const Scalar& s) {
    using K = Scalar::Kind;
    switch (s.kind) {
        case K::Empty:
            return Int(0);
        case K::Bool:
            return Int(s.i);
        case K::Int:
        case K::UInt:
        case K::Real:
            return s;
        case K::String:
            return ParseNumber(s.s);
        default:
            return std::nullopt;
    }
}

// Integers take the nearest value, halves to even, as automation rounds.
HRESULT ToInteger(const Scalar& src, long double lo, long double hi, int64_t& out_signed,
                  uint64_t& out_unsigned) {
    auto n = Numeric(src);
    if (!n) return DISP_E_TYPEMISMATCH;
    // Where long double has a 64-bit mantissa, as with GCC on x86, it holds every int64_t and
    // uint64_t exactly, so one comparison serves both ranges.
    long double value = 0;
    if (n->kind == Scalar::Kind::Int)
        value = n->i;
    else if (n->kind == Scalar::Kind::UInt)
        value = n->u;
    else if (std::isnan(n->r))
        return DISP_E_OVERFLOW;
    else
        value = std::nearbyint(static_cast<long double>(n->r));
    // Checked after rounding: for VT_I1, 127.4 becomes 127 and fits, while 127.5 becomes 128 and
    // overflows. In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    if (value < lo || value > hi) return DISP_E_OVERFLOW;
    if (value < 0) {
        // Reached only for signed targets, since an unsigned one has 0 as its lower limit.
        out_signed = static_cast<int64_t>(value);
        out_unsigned = 0;
    } else {
        out_unsigned = static_cast<uint64_t>(value);
        // Casting a value above INT64_MAX to int64_t would be undefined, so the signed result is 0
        // there. Only an unsigned 64-bit target admits such values, and it reads the other output.
        out_signed = value <= static_cast<long double>(INT64_MAX) ? static_cast<int64_t>(value) : 0;
    }
    return S_OK;
}

// Takes the limits from the type of the target field, so each integer case in Convert needs no
// range of its own. `out` is left alone on failure.
template <typename T>
HRESULT ToIntegral(const Scalar& src, T& out) {
    int64_t s = 0;
    uint64_t u = 0;
    HRESULT hr = ToInteger(src, static_cast<long double>(std::numeric_limits<T>::min()),
                           static_cast<long double>(std::numeric_limits<T>::max()), s, u);
    if (FAILED(hr)) return hr;
    out = std::is_signed_v<T> ? static_cast<T>(s) : static_cast<T>(u);
    return S_OK;
}

// Integers beyond 2^53 may lose their last digits here. NaN and infinity from a real source pass
// through unchanged.
HRESULT ToReal(const Scalar& src, double& out) {
    auto n = Numeric(src);
    if (!n) return DISP_E_TYPEMISMATCH;
    if (n->kind == Scalar::Kind::Int)
        out = static_cast<double>(n->i);
    else if (n->kind == Scalar::Kind::UInt)
        out = static_cast<double>(n->u);
    else
        out = n->r;
    return S_OK;
}

HRESULT ToBool(const Scalar& src, VARIANT_BOOL& out) {
    if (src.kind == Scalar::Kind::String) {
        // Copied into a string of its own because Trim returns a view into a temporary that is
        // gone after this statement.
        std::string t(Trim(Utf8FromBstr(src.s)));
        if (EqualsNoCase(t, "true") || EqualsNoCase(t, "false")) {
            out = EqualsNoCase(t, "true") ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
    }
    // Other text must be a number: "2" gives true, "0.0" gives false and "yes" is a type mismatch.
    double value = 0;
    HRESULT hr = ToReal(src, value);
    if (FAILED(hr)) return hr;
    out = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

std::string Text(const Scalar& s) {
    using K = Scalar::Kind;
    char buffer[64];
    if (s.kind == K::Int) return std::to_string(s.i);
    if (s.kind == K::UInt) return std::to_string(s.u);
    if (s.kind == K::Bool) return s.i ? "True" : "False";
    // Reads `r`, so only a Real may get this far. to_chars writes the shortest text that reads
    // back as the same double, with a point in any locale: 0.1 gives "0.1", but a float 0.1
    // widened to double gives "0.10000000149011612".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, s.r);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

HRESULT ToString(const Scalar& src, BSTR& out) {
    using K = Scalar::Kind;
    if (src.kind == K::String) {
        // Copied by length, so embedded zero characters survive. A null string stays null and
        // counts as success.
        out = src.s ? SysAllocStringLen(src.s, SysStringLen(src.s)) : nullptr;
        return src.s && !out ? E_OUTOFMEMORY : S_OK;
    }
    if (src.kind == K::Empty)
        out = SysAllocStringLen(u"", 0);
    else if (src.kind == K::Int || src.kind == K::UInt || src.kind == K::Bool ||
             src.kind == K::Real)
        out = SysAllocStringUtf8(Text(src));
    else
        return DISP_E_TYPEMISMATCH;
    return out ? S_OK : E_OUTOFMEMORY;
}

// On success `out` holds a reference of its own, which VariantClear later releases. A null
// interface converts to null.
HRESULT ToInterface(const Scalar& src, VARTYPE vt, IUnknown*& out) {
    if (src.kind != Scalar::Kind::Unknown && src.kind != Scalar::Kind::Dispatch)
        return DISP_E_TYPEMISMATCH;
    out = nullptr;
    if (!src.unk) return S_OK;
    // A pointer to IDispatch serves both targets, and any interface serves VT_UNKNOWN, so one more
    // reference is enough. Only an IUnknown wanted as IDispatch has to be queried.
    if (vt == VT_UNKNOWN || src.kind == Scalar::Kind::Dispatch) {
        src.unk->AddRef();
        out = src.unk;
        return S_OK;
    }
    void* p = nullptr;
    if (FAILED(src.unk->QueryInterface(IDispatch::iid, &p))) return DISP_E_TYPEMISMATCH;
    // QueryInterface has already counted the reference, so no AddRef follows. The void* is cast
    // first to the interface asked for and only then to its base.
    out = static_cast<IUnknown*>(static_cast<IDispatch*>(p));
    return S_OK;
}

// Fills `out` (already VT_EMPTY) with `src` converted to `vt`.
HRESULT Convert(const Scalar& src, VARTYPE vt, VARIANT& out) {
    if (src.kind == Scalar::Kind::Other) return DISP_E_BADVARTYPE;
    HRESULT hr = DISP_E_TYPEMISMATCH;
    switch (vt) {
        // Any readable source converts to empty; its value is simply dropped.
        case VT_EMPTY:
            hr = S_OK;
            break;
        case VT_I1:
            hr = ToIntegral(src, out.cVal);
            break;
        case VT_I2:
            hr = ToIntegral(src, out.iVal);
            break;
        case VT_I4:
            hr = ToIntegral(src, out.lVal);
            break;
        case VT_INT:
            hr = ToIntegral(src, out.intVal);
            break;
        case VT_I8:
            hr = ToIntegral(src, out.llVal);
            break;
        case VT_UI1:
            hr = ToIntegral(src, out.bVal);
            break;
        case VT_UI2:
            hr = ToIntegral(src, out.uiVal);
            break;
        case VT_UI4:
            hr = ToIntegral(src, out.ulVal);
            break;
        case VT_UINT:
            hr = ToIntegral(src, out.uintVal);
            break;
        case VT_UI8:
            hr = ToIntegral(src, out.ullVal);
            break;
        case VT_R8:
            hr = ToReal(src, out.dblVal);
            break;
        case VT_R4: {
            double d = 0;
            hr = ToReal(src, d);
            // Only finite values can overflow: 1e39 exceeds the float maximum of about 3.4e38 and
            // is refused, while infinity and NaN carry over.
            if (SUCCEEDED(hr) && std::isfinite(d) &&
                std::fabs(d) > std::numeric_limits<float>::max())
                hr = DISP_E_OVERFLOW;
            out.fltVal = static_cast<float>(d);
            break;
        }
        case VT_BOOL:
            hr = ToBool(src, out.boolVal);
            break;
        case VT_BSTR:
            hr = ToString(src, out.bstrVal);
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            hr = ToInterface(src, vt, out.punkVal);
            break;
        default:
            hr = DISP_E_BADVARTYPE;
            break;
    }
    // The type is set last, so after a failure `out` is still VT_EMPTY and owns nothing to be
    // freed.
    if (SUCCEEDED(hr)) out.vt = vt;
    return hr;
}

}  // namespace

// Overwrites without freeing: a variant that owns a string or an interface must go through
// VariantClear instead.
void VariantInit(VARIANT* v) {
    if (!v) return;
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->record = {nullptr, nullptr};
}

HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_INVALIDARG;
    // Compares the full type, so with VT_BYREF added no case matches, and the string or interface
    // of somebody else is not released.
    switch (v->vt) {
        case VT_BSTR:
            SysFreeString(v->bstrVal);
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            if (v->punkVal) v->punkVal->Release();
            break;
        default:
            break;
    }
    // Resetting the type means that a second clear finds nothing left to release.
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_INVALIDARG;
    if (dest == src) return S_OK;
    // A shallow copy, which is enough for plain values. Strings and interfaces get their own copy
    // or reference below, while a by-reference variant goes on pointing at the same target.
    VARIANT copy = *src;
    if (src->vt == VT_BSTR && src->bstrVal) {
        copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal) {
        src->punkVal->AddRef();
    }
    // Cleared only once the copy is complete: a failed allocation leaves `dest` intact, and an
    // interface held by both variants does not drop to zero references in between.
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

// The unnamed parameter, the conversion flags, has no effect. `dest` must be initialised, since
// its old value is released; it may be the same variant as `src`.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, uint16_t, VARTYPE vt) {
    if (!dest || !src) return E_INVALIDARG;
    const VARIANT* from = src;
    if (src->vt == (VT_BYREF | VT_VARIANT)) {
        from = src->pvarVal;
        // A variant reached by reference must hold a value, not another reference.
        if (!from || (from->vt & VT_BYREF)) return DISP_E_BADVARTYPE;
    }
    // The result is built aside because `src` may be `dest` and must stay readable during the
    // conversion; on failure `dest` keeps its old value.
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = Convert(Reduce(from), vt, result);
    if (FAILED(hr)) return hr;
    VariantClear(dest);
    *dest = result;
    return S_OK;
}
