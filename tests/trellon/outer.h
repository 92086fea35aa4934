// An outer object for aggregation tests: it aggregates one inner object and passes the listed
// interface through to it.
#pragma once

#include "com/class_factory.h"
#include "com/com_ptr.h"

class Outer final : public RefCounted<IUnknown> {
public:
    Outer(com::CreateFunction create, const IID& passed) : passed_(passed) {
        created = create(this, IID_IUnknown, inner.PutVoid());
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid == passed_) return inner->QueryInterface(riid, ppv);
        return QueryOne(riid, ppv, IID_IUnknown);
    }
    ULONG Count() {
        AddRef();
        return Release();
    }

    HRESULT created;
    ComPtr<IUnknown> inner;

private:
    IID passed_;
};
