// IUnknown and a small base that gives an object its atomic reference count.
#pragma once

#include <atomic>

#include "guid.h"
#include "types.h"

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

/// Reference counting for an object implementing Iface; the object deletes itself at zero.
/// It starts with one reference, owned by whoever created it.
template <typename Iface>
class RefCounted : public Iface {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;

    /// Answers IUnknown and `own`; writes null and gives E_NOINTERFACE otherwise.
    HRESULT QueryOne(REFIID riid, void** ppv, REFIID own) {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == own) {
            *ppv = static_cast<Iface*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

private:
    std::atomic<ULONG> refs_{1};
};
