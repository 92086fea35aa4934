// Connection points, their enumerators and event firing to dispatch sinks.
#include "connection_point.h"

#include <new>

#include "module.h"

namespace com {
namespace {

// A snapshot enumerator: `Item` is copied out with a reference for the caller.
template <typename Iface, typename Item, typename Traits>
class Enumerator final : public RefCounted<Iface> {
public:
    // The items arrive as plain pointers, so the enumerator takes a reference on each. It also
    // locks the module, whose code must stay loaded while the enumerator lives.
    explicit Enumerator(std::vector<Item> items) : items_(std::move(items)) {
        for (Item& i : items_) Traits::Hold(i);
        LockModule();
    }
    ~Enumerator() override {
        for (Item& i : items_) Traits::Drop(i);
        UnlockModule();
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return this->QueryOne(riid, ppv, Iface::iid);
    }
    // With three items and the position at 2, Next(2) hands out one, sets fetched to 1 and returns
    // S_FALSE. Only a request for at most one item may leave out fetched, as the result alone then
    // tells the count.
    HRESULT Next(ULONG count, Item* out, ULONG* fetched) override {
        if (!out || (count > 1 && !fetched)) return E_POINTER;
        ULONG n = 0;
        for (; n < count && pos_ < items_.size(); ++n, ++pos_) {
            out[n] = items_[pos_];
            Traits::Hold(out[n]);
        }
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        // pos_ never passes the end, so this cannot wrap. With 3 left, Skip(5) moves to the end
        // and returns S_FALSE.
        size_t left = items_.size() - pos_;
        pos_ += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        pos_ = 0;
        return S_OK;
    }
    HRESULT Clone(Iface** ppEnum) override {
        if (!ppEnum) return E_POINTER;
        // The constructor takes the copy's own references; the position is carried over
        // separately.
        auto* copy = new (std::nothrow) Enumerator(items_);
        if (!copy) return E_OUTOFMEMORY;
        copy->pos_ = pos_;
        *ppEnum = copy;
        return S_OK;
    }

private:
    std::vector<Item> items_;
    size_t pos_ = 0;
};

// Hold and Drop tell Enumerator where the counted pointer sits in an item. Here it is pUnk; the
// cookie needs no care.
struct ConnectDataTraits {
    static void Hold(CONNECTDATA& d) { d.pUnk->AddRef(); }
    static void Drop(CONNECTDATA& d) { d.pUnk->Release(); }
};
struct PointTraits {
    static void Hold(IConnectionPoint*& p) { p->AddRef(); }
    static void Drop(IConnectionPoint*& p) { p->Release(); }
};

using ConnectionEnumerator = Enumerator<IEnumConnections, CONNECTDATA, ConnectDataTraits>;
using PointEnumerator = Enumerator<IEnumConnectionPoints, IConnectionPoint*, PointTraits>;

}  // namespace

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IConnectionPoint::iid) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* pIID) {
    if (!pIID) return E_POINTER;
    *pIID = iid_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
    if (!ppCPC) return E_POINTER;
    *ppCPC = container_;
    container_->AddRef();
    return S_OK;
}

// Stores the pointer the sink returns for iid_, not the one passed in; FireEvent relies on this
// when it casts.
HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    ComPtr<IUnknown> held;
    if (FAILED(sink->QueryInterface(iid_, held.PutVoid())) || !held) return CONNECT_E_CANNOTCONNECT;
    // Takes the first free slot, and the cookie is the slot plus one, so 0 never names a
    // connection. If the second of three sinks has left, the next one gets cookie 2. slots_ is not
    // shortened, so other cookies stay valid.
    size_t slot = 0;
    while (slot < slots_.size() && slots_[slot]) ++slot;
    if (slot == slots_.size()) slots_.emplace_back();
    slots_[slot] = std::move(held);
    *cookie = static_cast<DWORD>(slot + 1);
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
    if (cookie == 0 || cookie > slots_.size() || !slots_[cookie - 1]) return CONNECT_E_NOCONNECTION;
    // Empties the slot before the sink is released at the end of the method, so a sink that calls
    // back from its Release finds itself already disconnected.
    ComPtr<IUnknown> gone = std::move(slots_[cookie - 1]);
    slots_[cookie - 1].Reset();
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** ppEnum) {
    if (!ppEnum) return E_POINTER;
    // These pointers are borrowed from the slots; the enumerator's constructor adds the
    // references, so a failed allocation has nothing to release.
    std::vector<CONNECTDATA> items;
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i]) items.push_back({slots_[i].Get(), static_cast<DWORD>(i + 1)});
    *ppEnum = new (std::nothrow) ConnectionEnumerator(std::move(items));
    return *ppEnum ? S_OK : E_OUTOFMEMORY;
}

void ConnectionPoint::FireEvent(DISPID dispid, std::span<const VARIANT> args) {
    // Sinks connected by a handler during the call wait for the next event.
    size_t count = slots_.size();
    // The size is read again on each round because handlers may call Advise or Unadvise; indexing
    // stays valid even when slots_ is reallocated.
    for (size_t i = 0; i < count && i < slots_.size(); ++i) {
        if (!slots_[i]) continue;
        // A reference for the length of the call keeps the sink alive if its handler disconnects
        // it. The cast holds only when iid_ names an interface derived from IDispatch.
        ComPtr<IDispatch> sink(static_cast<IDispatch*>(slots_[i].Get()));
        // Each sink gets its own copies, so a handler that changes its arguments does not affect
        // the next sink.
        std::vector<VARIANT> copies(args.size());
        for (size_t k = 0; k < args.size(); ++k) {
            VariantInit(&copies[k]);
            VariantCopy(&copies[k], &args[k]);
        }
        // The arguments go out in the order given, with none named. By the IDispatch convention
        // the last argument comes first, so the caller must pass them that way.
        DISPPARAMS params{copies.data(), nullptr, static_cast<uint32_t>(copies.size()), 0};
        VARIANT result;
        VariantInit(&result);
        // The result code is ignored, so a sink that fails does not keep the others from the
        // event.
        sink->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                     nullptr, nullptr);
        for (VARIANT& v : copies) VariantClear(&v);
        VariantClear(&result);
    }
}

// Copies the pointers, so the caller's array may go afterwards; the enumerator holds a reference
// on each point.
HRESULT CreateConnectionPointEnumerator(std::span<IConnectionPoint* const> points,
                                        IEnumConnectionPoints** ppEnum) {
    if (!ppEnum) return E_POINTER;
    *ppEnum = new (std::nothrow)
        PointEnumerator(std::vector<IConnectionPoint*>(points.begin(), points.end()));
    return *ppEnum ? S_OK : E_OUTOFMEMORY;
}

}  // namespace com
