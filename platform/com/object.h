// The base of our objects: one reference count, aggregation by an outer object, module locking.
#pragma once

#include <atomic>
#include <new>

#include "module.h"
#include "unknown.h"

namespace com {

/// The part of an object that owns its identity and its reference count. When the object is
/// aggregated, every interface delegates QueryInterface, AddRef and Release to the outer object
/// and only the non-delegating unknown (`Inner()`) answers for the object itself.
class ObjectRoot {
public:
    ObjectRoot(const ObjectRoot&) = delete;
    ObjectRoot& operator=(const ObjectRoot&) = delete;

    /// The non-delegating IUnknown: the one an outer object holds.
    IUnknown* Inner() noexcept { return &inner_; }

protected:
    explicit ObjectRoot(IUnknown* outer) noexcept : outer_(outer ? outer : &inner_), inner_(this) {
        LockModule();
    }
    virtual ~ObjectRoot() { UnlockModule(); }

    /// The interface `riid` of this object without a new reference, or null.
    virtual void* FindInterface(REFIID riid) = 0;
    /// Where the interfaces' IUnknown methods go: the outer object or our own inner one.
    IUnknown* Controlling() const noexcept { return outer_; }

private:
    class InnerUnknown final : public IUnknown {
    public:
        explicit InnerUnknown(ObjectRoot* owner) noexcept : owner_(owner) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override {
            if (!ppv) return E_POINTER;
            *ppv = riid == IID_IUnknown ? this : owner_->FindInterface(riid);
            if (!*ppv) return E_NOINTERFACE;
            if (*ppv == this)
                AddRef();
            else
                owner_->outer_->AddRef();
            return S_OK;
        }
        ULONG AddRef() override { return ++refs_; }
        ULONG Release() override {
            ULONG left = --refs_;
            if (left == 0) delete owner_;
            return left;
        }

    private:
        ObjectRoot* owner_;
        std::atomic<ULONG> refs_{1};
    };

    IUnknown* outer_;
    InnerUnknown inner_;
};

/// An object implementing `Ifaces...`; their IUnknown methods go to the controlling unknown.
template <typename... Ifaces>
class Object : public Ifaces..., public ObjectRoot {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Controlling()->QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return Controlling()->AddRef(); }
    ULONG Release() override { return Controlling()->Release(); }

protected:
    explicit Object(IUnknown* outer) noexcept : ObjectRoot(outer) {}
};

/// Creates a `T` (constructed from the outer unknown, which may be null) and queries it for
/// `riid`. With an outer object only IUnknown may be asked for. A failed query destroys the
/// new object and gives the query's result.
template <typename T>
HRESULT CreateObject(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    T* object = new (std::nothrow) T(outer);
    if (!object) return E_OUTOFMEMORY;
    IUnknown* inner = object->Inner();
    HRESULT hr = inner->QueryInterface(riid, ppv);
    inner->Release();
    return hr;
}

}  // namespace com
