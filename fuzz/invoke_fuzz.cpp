// Fuzz target: IDispatch::Invoke on Trellon and StringList with arbitrary argument variants,
// some of them named, exercising argument conversion, counting, naming and the calls behind it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "codec-component/string_list.h"
#include "codec-component/trellon_obj.h"
#include "com/com_ptr.h"

namespace {

// Reads the input front to back; past its end it reads zeros.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint64_t Bytes(int count) {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i) value |= static_cast<uint64_t>(Byte()) << (8 * i);
        return value;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

constexpr VARTYPE kTypes[] = {
    VT_EMPTY,
    VT_NULL,
    VT_I2,
    VT_I4,
    VT_R4,
    VT_R8,
    VT_BSTR,
    VT_DISPATCH,
    VT_BOOL,
    VT_UNKNOWN,
    VT_I1,
    VT_UI1,
    VT_UI2,
    VT_UI4,
    VT_I8,
    VT_UI8,
    VT_INT,
    VT_UINT,
    VT_ERROR,
    0x2003,
    VT_I4 | VT_BYREF,
    VT_BSTR | VT_BYREF,
    VT_VARIANT | VT_BYREF,
    VT_R8 | VT_BYREF,
};

// Storage that by-reference arguments point into; lives for one call.
struct Referenced {
    int64_t numbers[8] = {};
    BSTR texts[8] = {};
    VARIANT variants[8] = {};
    int used = 0;
    ~Referenced() {
        for (BSTR t : texts) SysFreeString(t);
        for (VARIANT& v : variants) VariantClear(&v);
    }
};

BSTR Text(Reader& in) {
    uint8_t length = in.Byte() % 64;
    if (length == 63) return nullptr;
    std::vector<char16_t> chars(length);
    for (char16_t& c : chars) c = static_cast<char16_t>(in.Bytes(2));
    return SysAllocStringLen(chars.data(), length);
}

VARIANT Argument(Reader& in, Referenced& ref, IUnknown* self) {
    VARIANT v;
    VariantInit(&v);
    v.vt = kTypes[in.Byte() % std::size(kTypes)];
    int slot = ref.used++ % 8;
    switch (v.vt) {
        case VT_BSTR:
            v.bstrVal = Text(in);
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            v.punkVal = (in.Byte() & 1) ? self : nullptr;
            if (v.punkVal) {
                v.vt = VT_UNKNOWN;
                self->AddRef();
            }
            break;
        case VT_I4 | VT_BYREF:
        case VT_R8 | VT_BYREF:
            ref.numbers[slot] = static_cast<int64_t>(in.Bytes(8));
            v.byref = &ref.numbers[slot];
            break;
        case VT_BSTR | VT_BYREF:
            SysFreeString(ref.texts[slot]);
            ref.texts[slot] = Text(in);
            v.byref = &ref.texts[slot];
            break;
        case VT_VARIANT | VT_BYREF:
            VariantClear(&ref.variants[slot]);
            ref.variants[slot].vt = VT_BSTR;
            ref.variants[slot].bstrVal = Text(in);
            v.pvarVal = &ref.variants[slot];
            break;
        default:
            v.ullVal = in.Bytes(8);
            break;
    }
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in(data, size);
    ComPtr<IDispatch> target;
    bool list = in.Byte() & 1;
    HRESULT hr = list ? trellon::StringList::Create(nullptr, IDispatch::iid, target.PutVoid())
                      : trellon::TrellonObj::Create(nullptr, IDispatch::iid, target.PutVoid());
    if (FAILED(hr)) return 0;
    if (list) target.As<IStringList>(IStringList::iid)->Add(nullptr);

    for (int call = 0; call < 4; ++call) {
        DISPID dispid = static_cast<DISPID>(in.Byte() % 10) - 1;
        WORD flags = static_cast<WORD>(in.Byte() % 16);
        uint8_t counts = in.Byte();
        uint32_t count = counts % 5;
        // The high half of the count names that many arguments (the first ones in rgvarg).
        uint32_t named_count = (counts >> 4) % (count + 1);
        Referenced ref;
        std::vector<VARIANT> args;
        for (uint32_t i = 0; i < count; ++i) args.push_back(Argument(in, ref, target.Get()));
        // DISPID_PROPERTYPUT, unknown, the parameters' positions and beyond.
        std::vector<DISPID> named(named_count);
        for (DISPID& id : named) id = static_cast<DISPID>(in.Byte() % 8) - 3;
        DISPPARAMS params{args.data(), named.data(), count, named_count};
        // The result is out only: it starts as stale bytes (freeing them would crash) that a
        // failed call leaves alone.
        VARIANT result;
        std::memset(&result, 0xA5, sizeof result);
        result.vt = VT_BSTR;
        const VARIANT stale = result;
        UINT arg_err = UINT32_MAX;
        hr = target->Invoke(dispid, IID_NULL, 0, flags, &params, &result, nullptr, &arg_err);
        // A refused argument is named by its place in rgvarg; a refused name is a named one.
        if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW) && arg_err >= count)
            __builtin_trap();
        if (hr == DISP_E_PARAMNOTFOUND && arg_err >= named_count) __builtin_trap();
        if (FAILED(hr) && std::memcmp(&result, &stale, sizeof result) != 0) __builtin_trap();
        if (SUCCEEDED(hr)) VariantClear(&result);
        for (VARIANT& v : args)
            if (!(v.vt & VT_BYREF)) VariantClear(&v);
    }
    return 0;
}
