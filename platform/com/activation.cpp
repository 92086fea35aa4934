// Class activation: ProgID and CLSID lookups in the registry store, and libraries loaded once
// per process and kept until it ends.
#include "activation.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

#include "bstr.h"
#include "registry/store.h"

namespace {

using GetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);

// Loads each library at most once; a library that was loaded stays loaded.
HRESULT LoadEntryPoint(const std::string& path, GetClassObjectFunction& entry) {
    static std::mutex mutex;
    static std::map<std::string, void*> loaded;
    std::lock_guard lock(mutex);
    void*& handle = loaded[path];
    if (!handle) handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        loaded.erase(path);
        return CO_E_DLLNOTFOUND;
    }
    entry = reinterpret_cast<GetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
    return entry ? S_OK : CO_E_ERRORINDLL;
}

}  // namespace

HRESULT CLSIDFromProgID(std::string_view progid, CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = GUID_NULL;
    if (progid.empty() || progid.find('\\') != std::string_view::npos) return CO_E_CLASSSTRING;
    std::unique_ptr<registry::Store> store;
    if (FAILED(registry::Store::OpenDefault(store))) return REGDB_E_READREGDB;
    auto text = store->QueryString(registry::Hive::ClassesRoot, std::string(progid) + "\\CLSID");
    auto guid = text ? ParseGuid(*text) : std::nullopt;
    if (!guid) return CO_E_CLASSSTRING;
    *clsid = *guid;
    return S_OK;
}

HRESULT CLSIDFromProgID(const OLECHAR* progid, CLSID* clsid) {
    if (!progid) return E_INVALIDARG;
    Bstr text = Bstr::Adopt(SysAllocString(progid));
    return CLSIDFromProgID(text.Utf8(), clsid);
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    std::unique_ptr<registry::Store> store;
    if (FAILED(registry::Store::OpenDefault(store))) return REGDB_E_READREGDB;
    auto path = store->QueryString(registry::Hive::ClassesRoot,
                                   "CLSID\\" + GuidToString(clsid) + "\\InprocServer32");
    if (!path) return REGDB_E_CLASSNOTREG;
    // Only a full path: a bare name would be searched for along the library path.
    if (path->empty() || path->front() != '/') return CO_E_DLLNOTFOUND;
    GetClassObjectFunction entry = nullptr;
    HRESULT hr = LoadEntryPoint(*path, entry);
    if (FAILED(hr)) return hr;
    return entry(clsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    ComPtr<IClassFactory> factory;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IClassFactory::iid, factory.PutVoid());
    if (FAILED(hr)) return hr;
    return factory->CreateInstance(outer, riid, ppv);
}

HRESULT CreateInstanceByProgID(std::string_view progid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(progid, &clsid);
    if (FAILED(hr)) return hr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
}
