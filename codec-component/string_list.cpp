// StringList: a doubly linked list of strings with a small pool of spare links.
#include "string_list.h"

#include <new>

namespace trellon {
namespace {

// Keeps strings in a doubly linked list and recycles removed links through a small pool. Text
// counts only up to its first null character, both when it is stored and when it is compared. A
// link is always either in the list or in the pool or freed, and `count_` has to match the list
// because reading and clearing rely on it.
UINT LengthToFirstNull(BSTR text) {
    UINT n = 0;
    UINT length = SysStringLen(text);
    while (n < length && text[n] != 0) ++n;
    return n;
}

bool SameText(BSTR a, BSTR b) {
    UINT n = LengthToFirstNull(a);
    if (n != LengthToFirstNull(b)) return false;
    for (UINT i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

HRESULT StringList::Create(IUnknown* outer, REFIID riid, void** ppv) {
    return com::CreateObject<StringList>(outer, riid, ppv);
}

// RemoveAll moves up to ten links into the pool, so the pool can be freed only after it.
StringList::~StringList() {
    RemoveAll();
    while (pool_) delete std::exchange(pool_, pool_->next);
}

void* StringList::FindInterface(REFIID riid) {
    if (riid == IStringList::iid || riid == IDispatch::iid) return static_cast<IStringList*>(this);
    return nullptr;
}

// A link from the pool still carries old pointers, including that of a freed string, so the caller
// must set all its fields. Null means that memory ran out.
StringList::Link* StringList::TakeLink() {
    if (!pool_) return new (std::nothrow) Link{};
    --pool_size_;
    return std::exchange(pool_, pool_->next);
}

// Takes the link out of the list, frees its string and keeps or frees the link.
void StringList::Unlink(Link* link) {
    (link->prev ? link->prev->next : head_) = link->next;
    (link->next ? link->next->prev : tail_) = link->prev;
    --count_;
    SysFreeString(link->text);
    // With an empty pool, removing twelve entries keeps ten links and frees two.
    if (pool_size_ < kPoolLimit) {
        link->next = pool_;
        pool_ = link;
        ++pool_size_;
    } else {
        delete link;
    }
}

HRESULT StringList::Add(BSTR Item) {
    try {
        Link* link = TakeLink();
        if (!link) return S_OK;
        // The text is copied before the link joins the list, so a failed allocation leaves the
        // list unchanged.
        link->text = Item ? SysAllocStringLen(Item, LengthToFirstNull(Item)) : nullptr;
        if (Item && !link->text) {
            delete link;
            return S_OK;
        }
        link->prev = tail_;
        link->next = nullptr;
        (tail_ ? tail_->next : head_) = link;
        tail_ = link;
        ++count_;
    } catch (...) {
    }
    return S_OK;
}

HRESULT StringList::Get(LONG Index, BSTR* pResult) {
    // An index out of range leaves `*pResult` untouched and still gives S_OK, so the caller should
    // set it beforehand.
    if (Index < 0 || Index >= count_ || !pResult) return S_OK;
    // The walk visits every entry, so its cost depends on the length of the list only.
    const Link* found = nullptr;
    LONG position = 0;
    for (const Link* l = head_; l; l = l->next, ++position)
        if (position == Index) found = l;
    // The range check guarantees a match as long as `count_` equals the number of links. An absent
    // string is read back as an empty one.
    BSTR text = found->text;
    *pResult = SysAllocStringLen(text ? text : u"", SysStringLen(text));
    return S_OK;
}

HRESULT StringList::RemoveAll() {
    while (count_ > 0) RemoveTail();
    return S_OK;
}

HRESULT StringList::RemoveTail() {
    if (tail_) Unlink(tail_);
    return S_OK;
}

HRESULT StringList::RemoveHead() {
    if (head_) Unlink(head_);
    return S_OK;
}

HRESULT StringList::Find(BSTR Item, LONG* pResult) {
    if (!pResult) return S_OK;
    LONG position = 0;
    for (const Link* l = head_; l; l = l->next, ++position) {
        // A null Item finds the first absent string, while "" matches only an entry that has a
        // text. The position counts from 0 at the head.
        bool match = Item ? (l->text && SameText(l->text, Item)) : !l->text;
        if (match) {
            *pResult = position;
            return S_OK;
        }
    }
    *pResult = -1;
    return S_OK;
}

}  // namespace trellon
