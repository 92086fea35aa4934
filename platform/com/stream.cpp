// In-memory streams and a flat in-memory storage of named streams.
#include "stream.h"

#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <vector>

namespace com {
namespace {

using Bytes = std::shared_ptr<std::vector<uint8_t>>;

// Keeps streams, and a one-level storage of named streams, entirely in memory. Each stream pairs a
// shared byte vector with a position of its own, and the storage maps names to such vectors. A
// write through one stream is therefore visible to its clones and to other streams opened on the
// same entry, and the bytes last until their last holder goes. Writes take effect at once, so
// Commit and Revert have nothing to do. No lock guards the bytes, so threads sharing them must
// take turns.
class MemoryStream final : public RefCounted<IStream> {
public:
    explicit MemoryStream(Bytes bytes) : bytes_(std::move(bytes)) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        // QueryOne is given a single interface, so the base interface of IStream is answered here,
        // with its own reference.
        if (ppv && riid == ISequentialStream::iid) {
            *ppv = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        return QueryOne(riid, ppv, IStream::iid);
    }
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (!pv && cb) return E_POINTER;
        // The position may lie past the end after a Seek or a shrinking SetSize; testing first
        // keeps the unsigned subtraction from wrapping.
        size_t left = pos_ < bytes_->size() ? bytes_->size() - pos_ : 0;
        // A short read still succeeds: with 10 bytes, position 8 and cb 4, n is 2. Callers find
        // the end through pcbRead.
        ULONG n = cb < left ? cb : static_cast<ULONG>(left);
        if (n) std::memcpy(pv, bytes_->data() + pos_, n);
        pos_ += n;
        if (pcbRead) *pcbRead = n;
        return S_OK;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (!pv && cb) return E_POINTER;
        // Growth fills any gap with zeros: with 4 bytes and position 6, writing 2 makes the size 8
        // and leaves bytes 4 and 5 zero. A write that ends inside the data keeps the size.
        if (pos_ + cb > bytes_->size()) bytes_->resize(pos_ + cb);
        if (cb) std::memcpy(bytes_->data() + pos_, pv, cb);
        pos_ += cb;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }
    HRESULT Seek(int64_t move, DWORD origin, uint64_t* new_pos) override {
        // An unknown origin gives -1, which no valid base can be, and is refused below.
        int64_t base = origin == STREAM_SEEK_SET   ? 0
                       : origin == STREAM_SEEK_CUR ? static_cast<int64_t>(pos_)
                       : origin == STREAM_SEEK_END ? static_cast<int64_t>(bytes_->size())
                                                   : -1;
        if (base < 0) return STG_E_INVALIDFUNCTION;
        // The result may not fall before the start: from 5, a move of -5 gives 0 and -6 is
        // refused. Going past the end is allowed, and the size stays as it is until a write.
        if (move < -base || move > INT32_MAX) return STG_E_INVALIDFUNCTION;
        pos_ = static_cast<size_t>(base + move);
        if (new_pos) *new_pos = pos_;
        return S_OK;
    }
    HRESULT SetSize(uint64_t size) override {
        if (size > UINT32_MAX) return E_OUTOFMEMORY;
        // The position stays put even when the new end lies before it.
        bytes_->resize(size);
        return S_OK;
    }
    HRESULT CopyTo(IStream*, uint64_t, uint64_t*, uint64_t*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(uint64_t, uint64_t, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(uint64_t, uint64_t, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* stat, DWORD) override {
        if (!stat) return E_POINTER;
        *stat = STATSTG{};
        stat->type = 2;  // a stream
        stat->cbSize = bytes_->size();
        return S_OK;
    }
    HRESULT Clone(IStream** ppstm) override {
        if (!ppstm) return E_POINTER;
        // The clone shares the bytes but not the position: it starts at the same place, and later
        // moves are separate.
        auto* copy = new (std::nothrow) MemoryStream(bytes_);
        if (copy) copy->pos_ = pos_;
        *ppstm = copy;
        return copy ? S_OK : E_OUTOFMEMORY;
    }

private:
    Bytes bytes_;
    size_t pos_ = 0;
};

// Streams opened from here stay usable after their entry is replaced or destroyed, because they
// share ownership of the bytes. Nested storages, enumeration and renaming are refused with
// E_NOTIMPL.
class MemoryStorage final : public RefCounted<IStorage> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return QueryOne(riid, ppv, IStorage::iid);
    }
    HRESULT CreateStream(const OLECHAR* name, DWORD mode, DWORD, DWORD, IStream** out) override {
        if (!name || !out) return E_POINTER;
        *out = nullptr;
        // A new name gets a null slot here, so a non-null slot means the stream already exists.
        auto& slot = streams_[name];
        if (slot && !(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
        // A fresh vector replaces the old one instead of clearing it, so streams already open keep
        // the previous contents.
        slot = std::make_shared<std::vector<uint8_t>>();
        return Open(slot, out);
    }
    HRESULT OpenStream(const OLECHAR* name, void*, DWORD, DWORD, IStream** out) override {
        if (!name || !out) return E_POINTER;
        *out = nullptr;
        auto it = streams_.find(name);
        // An entry without bytes counts as missing, so Open always has a vector to share.
        if (it == streams_.end() || !it->second) return STG_E_FILENOTFOUND;
        return Open(it->second, out);
    }
    HRESULT CreateStorage(const OLECHAR*, DWORD, DWORD, DWORD, IStorage**) override {
        return E_NOTIMPL;
    }
    HRESULT OpenStorage(const OLECHAR*, IStorage*, DWORD, OLECHAR**, DWORD, IStorage**) override {
        return E_NOTIMPL;
    }
    HRESULT CopyTo(DWORD, const IID*, OLECHAR**, IStorage*) override { return E_NOTIMPL; }
    HRESULT MoveElementTo(const OLECHAR*, IStorage*, const OLECHAR*, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG**) override { return E_NOTIMPL; }
    HRESULT DestroyElement(const OLECHAR* name) override {
        if (!name) return E_POINTER;
        // Removes only the name; the bytes go once no open stream holds them.
        return streams_.erase(name) ? S_OK : STG_E_FILENOTFOUND;
    }
    HRESULT RenameElement(const OLECHAR*, const OLECHAR*) override { return E_NOTIMPL; }
    HRESULT SetElementTimes(const OLECHAR*, const FILETIME*, const FILETIME*,
                            const FILETIME*) override {
        return E_NOTIMPL;
    }
    HRESULT SetClass(REFCLSID) override { return S_OK; }
    HRESULT SetStateBits(DWORD, DWORD) override { return S_OK; }
    HRESULT Stat(STATSTG* stat, DWORD) override {
        if (!stat) return E_POINTER;
        *stat = STATSTG{};
        stat->type = 1;  // a storage
        return S_OK;
    }

private:
    // Each call makes a separate stream positioned at the start.
    static HRESULT Open(const Bytes& bytes, IStream** out) {
        *out = new (std::nothrow) MemoryStream(bytes);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    std::map<std::u16string, Bytes> streams_;
};

}  // namespace

// Copies the data, so the caller's buffer need not outlive the call. Null data or a zero size
// gives an empty stream.
HRESULT CreateMemoryStream(const void* data, size_t size, IStream** stream) {
    if (!stream) return E_POINTER;
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    if (data && size) {
        auto* p = static_cast<const uint8_t*>(data);
        bytes->assign(p, p + size);
    }
    *stream = new (std::nothrow) MemoryStream(std::move(bytes));
    return *stream ? S_OK : E_OUTOFMEMORY;
}

HRESULT CreateMemoryStorage(IStorage** storage) {
    if (!storage) return E_POINTER;
    *storage = new (std::nothrow) MemoryStorage();
    return *storage ? S_OK : E_OUTOFMEMORY;
}

}  // namespace com
