// A minimal control site and a dispatch event sink that forwards to a function.
#include "control_site.h"

#include <algorithm>
#include <new>
#include <vector>

#include "activation.h"
#include "ole.h"

namespace com {
namespace {

// Connects a hosted control to a caller's function. ControlSite::Create makes the control,
// LoadBlock gives it its state, and only then is the sink advised on the control's default event
// interface. Each event then reaches the sink's Invoke, which hands its arguments to the handler.
// The site keeps the connection point and cookie so that Reset can undo the connection.
class EventSink final : public RefCounted<IDispatch> {
public:
    EventSink(const IID& events, EventHandler handler)
        : events_(events), handler_(std::move(handler)) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        // The source may ask for its own event interface rather than IDispatch; both get the same
        // pointer, because events arrive through Invoke.
        if (ppv && riid == events_) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return QueryOne(riid, ppv, IDispatch::iid);
    }
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        if (!params || (params->cArgs && !params->rgvarg)) return E_INVALIDARG;
        // Reversing a copy leaves the caller's array in its order: for an event (1, 2), rgvarg
        // holds [2, 1] and the handler sees [1, 2].
        std::vector<VARIANT> args(params->rgvarg, params->rgvarg + params->cArgs);
        std::reverse(args.begin(), args.end());
        try {
            if (handler_) handler_(dispid, args);
        } catch (...) {
            // No exception from the handler may cross the interface call, so it becomes a failure
            // code.
            return E_FAIL;
        }
        return S_OK;
    }

private:
    IID events_;
    EventHandler handler_;
};

HRESULT LoadBlock(IUnknown* control, std::span<const uint8_t> persisted) {
    ComPtr<IPersistStreamInit> persist;
    HRESULT hr = control->QueryInterface(IPersistStreamInit::iid, persist.PutVoid());
    // A control without this interface is acceptable only when there is no state to load.
    if (FAILED(hr)) return persisted.empty() ? S_OK : hr;
    if (persisted.empty()) return persist->InitNew();
    ComPtr<IStream> stream;
    hr = CreateMemoryStream(persisted.data(), persisted.size(), stream.Put());
    return FAILED(hr) ? hr : persist->Load(stream.Get());
}

}  // namespace

HRESULT CreateEventSink(const IID& events, EventHandler handler, IDispatch** sink) {
    if (!sink) return E_POINTER;
    *sink = new (std::nothrow) EventSink(events, std::move(handler));
    return *sink ? S_OK : E_OUTOFMEMORY;
}

HRESULT ControlSite::Create(std::string_view progid, std::span<const uint8_t> persisted,
                            IDispatch* sink) {
    // Dropping the old control first means a failed Create leaves the site empty, not with its
    // former control.
    Reset();
    ComPtr<IUnknown> control;
    HRESULT hr = CreateInstanceByProgID(progid, IID_IUnknown, control.PutVoid());
    if (SUCCEEDED(hr)) hr = LoadBlock(control.Get(), persisted);
    if (FAILED(hr)) return hr;
    if (sink) {
        auto info = control.As<IProvideClassInfo2>(IProvideClassInfo2::iid);
        auto container = control.As<IConnectionPointContainer>(IConnectionPointContainer::iid);
        GUID events{};
        if (!info || !container) return E_NOINTERFACE;
        hr = info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events);
        if (SUCCEEDED(hr)) hr = container->FindConnectionPoint(events, point_.Put());
        if (SUCCEEDED(hr)) hr = point_->Advise(sink, &cookie_);
        if (FAILED(hr)) {
            point_.Reset();
            return hr;
        }
    }
    // Stored last, so on an earlier failure the local pointer releases the new control.
    control_ = std::move(control);
    return S_OK;
}

void ControlSite::Reset() {
    // Unadvise needs the point still held, so it comes before the releases.
    if (point_ && cookie_) point_->Unadvise(cookie_);
    cookie_ = 0;
    point_.Reset();
    control_.Reset();
}

}  // namespace com
