// A class factory over one create function, and the per-library table of class factories.
#include "class_factory.h"

#include <new>

#include "module.h"

namespace com {
namespace {

// Keeps only a function pointer, so one factory can serve any number of creations. Its constructor
// takes no module lock, unlike the enumerators' one; clients ask for that through LockServer.
class ClassFactory final : public RefCounted<IClassFactory> {
public:
    explicit ClassFactory(CreateFunction create) : create_(create) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return QueryOne(riid, ppv, IClassFactory::iid);
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        return create_(outer, riid, ppv);
    }
    HRESULT LockServer(BOOL lock) override {
        // The lock is a matter of pairs: each call with true needs a later one with false.
        if (lock)
            LockModule();
        else
            UnlockModule();
        return S_OK;
    }

private:
    CreateFunction create_;
};

}  // namespace

HRESULT CreateClassFactory(CreateFunction create, IClassFactory** factory) {
    if (!factory) return E_POINTER;
    *factory = new (std::nothrow) ClassFactory(create);
    return *factory ? S_OK : E_OUTOFMEMORY;
}

// The span does not own the entries, so they must outlive the table. factories_ has one slot per
// entry, at the same index.
ClassTable::ClassTable(std::span<const ClassEntry> classes)
    : classes_(classes), factories_(classes.size()) {}

HRESULT ClassTable::GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (size_t i = 0; i < classes_.size(); ++i) {
        if (classes_[i].clsid != clsid) continue;
        // Covers both the test and the creation, so two threads asking at once share one factory.
        std::lock_guard lock(mutex_);
        if (!factories_[i]) {
            // A failure leaves the slot empty, and the next request tries again.
            HRESULT hr = CreateClassFactory(classes_[i].create, factories_[i].Put());
            if (FAILED(hr)) return hr;
        }
        // The table keeps its own reference; the caller gets another through QueryInterface.
        return factories_[i]->QueryInterface(riid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace com
