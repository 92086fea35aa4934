// Byte streams and structured storage, with in-memory forms for hosts that persist controls.
#pragma once

#include "com_ptr.h"

// Declares the stream and storage interfaces, their constants and the STATSTG record that both
// Stat methods take. Control runs from storage to stream: IStorage creates or opens a stream by
// name and hands it back through an out pointer, and the caller then moves bytes with the Read and
// Write that IStream inherits from ISequentialStream. The two factory functions give in-memory
// objects behind the same interfaces. All three interfaces derive from IUnknown, so the reference
// count governs lifetime.
struct STATSTG {
    LPOLESTR pwcsName;
    DWORD type;
    uint64_t cbSize;
    // The times are plain 64-bit integers here, while IStorage::SetElementTimes takes FILETIME
    // pointers, so a value cannot be handed from one to the other as it stands.
    int64_t mtime;
    int64_t ctime;
    int64_t atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

// The three origins go into the dwOrigin of Seek; with STREAM_SEEK_CUR at position 10, a move of
// -4 leads to position 6.
inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;
// The STGM_ values are separate bits to be combined with OR: read-write, exclusive and create
// together give 0x1012.
inline constexpr DWORD STGM_READWRITE = 0x2;
inline constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x10;
inline constexpr DWORD STGM_CREATE = 0x1000;

struct ISequentialStream : IUnknown {
    static constexpr IID iid = MakeGuid("0C733A30-2A1C-11CE-ADE5-00AA0044773D");
    /// Reads up to `cb` bytes; fewer at the end of the stream (see `pcbRead`).
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;

protected:
    // Protected and not virtual: `delete` through an interface pointer does not compile, so a
    // holder can give the object up only with Release.
    ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
    // Hides the iid inherited from ISequentialStream, so code that names IStream::iid asks for the
    // full stream and not just its sequential part.
    static constexpr IID iid = MakeGuid("0000000C-0000-0000-C000-000000000046");
    // The move is signed so that it can go backwards, while the resulting position is unsigned.
    virtual HRESULT Seek(int64_t dlibMove, DWORD dwOrigin, uint64_t* plibNewPosition) = 0;
    virtual HRESULT SetSize(uint64_t libNewSize) = 0;
    virtual HRESULT CopyTo(IStream* pstm, uint64_t cb, uint64_t* pcbRead, uint64_t* pcbWritten) = 0;
    virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(uint64_t libOffset, uint64_t cb, DWORD dwLockType) = 0;
    virtual HRESULT UnlockRegion(uint64_t libOffset, uint64_t cb, DWORD dwLockType) = 0;
    virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
    virtual HRESULT Clone(IStream** ppstm) = 0;

protected:
    ~IStream() = default;
};

// Declarations are enough because the signatures below use these types only through pointers.
struct IEnumSTATSTG;
struct FILETIME;

// The order of the virtual methods fixes their slots in the vtable, so inserting or moving one
// breaks callers built against the old order.
struct IStorage : IUnknown {
    static constexpr IID iid = MakeGuid("0000000B-0000-0000-C000-000000000046");
    virtual HRESULT CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1,
                                 DWORD reserved2, IStream** ppstm) = 0;
    virtual HRESULT OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode,
                               DWORD reserved2, IStream** ppstm) = 0;
    virtual HRESULT CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1,
                                  DWORD reserved2, IStorage** ppstg) = 0;
    virtual HRESULT OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode,
                                OLECHAR** snbExclude, DWORD reserved, IStorage** ppstg) = 0;
    virtual HRESULT CopyTo(DWORD ciidExclude, const IID* rgiidExclude, OLECHAR** snbExclude,
                           IStorage* pstgDest) = 0;
    virtual HRESULT MoveElementTo(const OLECHAR* pwcsName, IStorage* pstgDest,
                                  const OLECHAR* pwcsNewName, DWORD grfFlags) = 0;
    virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3,
                                 IEnumSTATSTG** ppenum) = 0;
    virtual HRESULT DestroyElement(const OLECHAR* pwcsName) = 0;
    virtual HRESULT RenameElement(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) = 0;
    virtual HRESULT SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime,
                                    const FILETIME* patime, const FILETIME* pmtime) = 0;
    virtual HRESULT SetClass(REFCLSID clsid) = 0;
    virtual HRESULT SetStateBits(DWORD grfStateBits, DWORD grfMask) = 0;
    virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;

protected:
    ~IStorage() = default;
};

namespace com {

/// A growable stream in memory, starting with a copy of `size` bytes of `data` (may be null).
HRESULT CreateMemoryStream(const void* data, size_t size, IStream** stream);
/// A storage in memory holding named streams (no nested storages).
HRESULT CreateMemoryStorage(IStorage** storage);

}  // namespace com
