// A small dual interface and class used to exercise the object model in tests.
#pragma once

#include "com/object.h"
#include "com/type_info.h"

enum tagShade : int32_t { ShadeLight = 0, ShadeDark = 1 };

// The order of the virtual methods is the binary layout that callers rely on, so a new method
// belongs at the end and the descriptions in kCalcDesc must keep matching signatures.
struct ICalc : IDispatch {
    static constexpr IID iid = MakeGuid("5E0A8C11-7D3B-4F4A-9E21-0C6B2A9D4E01");
    virtual HRESULT Sum(LONG a, LONG b, LONG* pResult) = 0;
    virtual HRESULT Echo(BSTR text, BSTR* pResult) = 0;
    virtual HRESULT Negate(VARIANT_BOOL flag, VARIANT_BOOL* pResult) = 0;
    virtual HRESULT IsNull(IUnknown* object, VARIANT_BOOL* pResult) = 0;
    virtual HRESULT Flip(tagShade shade, tagShade* pResult) = 0;
    virtual HRESULT Touch() = 0;
    /// a / b; fails without a result when b is 0.
    virtual HRESULT Divide(LONG a, LONG b, LONG* pResult) = 0;

protected:
    // Protected and non-virtual: an object cannot be deleted through an interface pointer, so its
    // life ends through Release.
    ~ICalc() = default;
};

/// Another interface of the same object, never dispatched.
struct ICounter : IUnknown {
    static constexpr IID iid = MakeGuid("5E0A8C11-7D3B-4F4A-9E21-0C6B2A9D4E02");
    virtual HRESULT Touches(LONG* count) = 0;

protected:
    ~ICounter() = default;
};

extern const InterfaceDesc kCalcDesc;

class Calc final : public com::Object<DispatchImpl<ICalc, kCalcDesc>, ICounter> {
public:
    explicit Calc(IUnknown* outer) noexcept : Object(outer) {}
    // Has the signature that class factories and class table entries take, so &Calc::Create can be
    // handed to them directly.
    static HRESULT Create(IUnknown* outer, REFIID riid, void** ppv) {
        return com::CreateObject<Calc>(outer, riid, ppv);
    }

    HRESULT Sum(LONG a, LONG b, LONG* r) override {
        *r = a + b;
        return S_OK;
    }
    // Copies by stored length, so embedded zeros survive, and keeps null as null. The caller owns
    // the new string.
    HRESULT Echo(BSTR text, BSTR* r) override {
        *r = text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
        return S_OK;
    }
    HRESULT Negate(VARIANT_BOOL flag, VARIANT_BOOL* r) override {
        *r = flag ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    }
    HRESULT IsNull(IUnknown* object, VARIANT_BOOL* r) override {
        *r = object ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    }
    HRESULT Flip(tagShade shade, tagShade* r) override {
        *r = shade == ShadeLight ? ShadeDark : ShadeLight;
        return S_OK;
    }
    // Returns a success code other than S_OK, which lets the dispatch tests see that Invoke passes
    // the method's own code on.
    HRESULT Touch() override {
        ++touches_;
        return S_FALSE;
    }
    HRESULT Divide(LONG a, LONG b, LONG* r) override {
        // Leaves before *r is written, so a failed call has no result.
        if (b == 0) return E_INVALIDARG;
        *r = a / b;
        return S_OK;
    }
    HRESULT Touches(LONG* count) override {
        *count = touches_;
        return S_OK;
    }

protected:
    // Each cast picks the base subobject whose vtable the caller will use; returning plain this as
    // void* could give the wrong one. IDispatch is answered through ICalc, and null means the
    // interface is not supported.
    void* FindInterface(REFIID riid) override {
        if (riid == ICalc::iid || riid == IDispatch::iid) return static_cast<ICalc*>(this);
        if (riid == ICounter::iid) return static_cast<ICounter*>(this);
        return nullptr;
    }

private:
    LONG touches_ = 0;
};
