// Class factories and the table of a library's creatable classes (what DllGetClassObject serves).
#pragma once

#include <mutex>
#include <span>
#include <vector>

#include "com_ptr.h"

struct IClassFactory : IUnknown {
    static constexpr IID iid = MakeGuid("00000001-0000-0000-C000-000000000046");

    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;

protected:
    ~IClassFactory() = default;
};

inline constexpr IID IID_IClassFactory = IClassFactory::iid;

namespace com {

/// Makes a new object of one class: `outer` may be null; see CreateObject.
using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

struct ClassEntry {
    CLSID clsid;
    CreateFunction create;
};

/// A new class factory that creates through `create` (one reference for the caller).
HRESULT CreateClassFactory(CreateFunction create, IClassFactory** factory);

/// A library's classes. Each class factory is made on its first request and kept until the
/// table goes (when the library is unloaded).
class ClassTable {
public:
    explicit ClassTable(std::span<const ClassEntry> classes);
    ClassTable(const ClassTable&) = delete;
    ClassTable& operator=(const ClassTable&) = delete;

    /// DllGetClassObject: the factory of `clsid` queried for `riid`; the out pointer is set
    /// to null first; CLASS_E_CLASSNOTAVAILABLE for a class not in the table.
    HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv);

private:
    std::span<const ClassEntry> classes_;
    std::vector<ComPtr<IClassFactory>> factories_;
    std::mutex mutex_;
};

}  // namespace com
