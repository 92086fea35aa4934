// StringList: an ordered list of automation strings with adding at the tail, reading by
// position, searching and removing at either end. An absent string is kept apart from "".
#pragma once

#include "codec-component/trellon.h"
#include "codec-component/type_library.h"
#include "com/object.h"

namespace trellon {

class StringList final : public com::Object<DispatchImpl<IStringList, kStringListDesc>> {
public:
    explicit StringList(IUnknown* outer) noexcept : Object(outer) {}
    ~StringList() override;

    /// The class's create function for its class factory.
    static HRESULT Create(IUnknown* outer, REFIID riid, void** ppv);

    HRESULT Add(BSTR Item) override;
    HRESULT Get(LONG Index, BSTR* pResult) override;
    HRESULT RemoveAll() override;
    HRESULT RemoveTail() override;
    HRESULT RemoveHead() override;
    HRESULT Find(BSTR Item, LONG* pResult) override;

    /// The number of entries.
    LONG Count() const noexcept { return count_; }
    /// The number of spare links kept for reuse.
    int PoolSize() const noexcept { return pool_size_; }

protected:
    void* FindInterface(REFIID riid) override;

private:
    struct Link {
        Link* prev;
        Link* next;
        BSTR text;  // null for an absent string
    };

    static constexpr int kPoolLimit = 10;

    Link* TakeLink();
    void Unlink(Link* link);

    Link* head_ = nullptr;
    Link* tail_ = nullptr;
    LONG count_ = 0;
    Link* pool_ = nullptr;  // spare links, chained through `next`
    int pool_size_ = 0;
};

}  // namespace trellon
