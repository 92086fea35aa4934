// Class activation: ProgID and CLSID lookups in the registry store, and libraries loaded once
// per process and kept until it ends.
#include "activation.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "bstr.h"
#include "registry/lookup.h"

namespace {

using GetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);

// Loads each library at most once and looks its entry point up once: looking up a symbol
// waits while another library loads. A library that was loaded stays loaded.
HRESULT LoadEntryPoint(const std::string& path, GetClassObjectFunction& entry) {
    static std::mutex mutex;
    static std::map<std::string, GetClassObjectFunction> entries;
    std::lock_guard lock(mutex);
    if (auto known = entries.find(path); known != entries.end()) {
        entry = known->second;
        return S_OK;
    }
    if (HRESULT usable = CheckLibraryFile(path); FAILED(usable)) return usable;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return CO_E_DLLNOTFOUND;
    entry = reinterpret_cast<GetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
    if (!entry) return CO_E_ERRORINDLL;
    entries[path] = entry;
    return S_OK;
}

// The text of a default value under HKEY_CLASSES_ROOT, from the user's store or else the
// system store: S_OK, S_FALSE when it is not there, REGDB_E_READREGDB when a store cannot be read.
HRESULT ReadClassesRoot(const std::string& key, std::string& text) {
    return registry::LookUpString(registry::Hive::ClassesRoot, key, "", text);
}

}  // namespace

HRESULT CheckLibraryFile(const std::string& path, std::string* why) {
    struct stat st {};
    HRESULT hr = S_OK;
    std::string reason;
    if (stat(path.c_str(), &st) != 0) {
        hr = CO_E_DLLNOTFOUND;
        reason = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        hr = CO_E_DLLNOTFOUND;
        reason = "it is not a regular file";
    } else if (st.st_uid != geteuid() && st.st_uid != 0) {
        hr = E_ACCESSDENIED;
        reason = "it belongs to another user";
    } else if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        hr = E_ACCESSDENIED;
        reason = "it can be changed by other users";
    }
    if (why) *why = reason;
    return hr;
}

HRESULT CLSIDFromProgID(std::string_view progid, CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = GUID_NULL;
    if (progid.empty() || progid.find('\\') != std::string_view::npos) return CO_E_CLASSSTRING;
    std::string text;
    HRESULT hr = ReadClassesRoot(std::string(progid) + "\\CLSID", text);
    if (FAILED(hr)) return hr;
    auto guid = hr == S_OK ? ParseGuid(text) : std::nullopt;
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
    std::string path;
    HRESULT hr =
        registry::LookUpLibrary("CLSID\\" + GuidToString(clsid) + "\\InprocServer32", path);
    if (FAILED(hr)) return hr;
    if (hr != S_OK) return REGDB_E_CLASSNOTREG;
    // Only a path with a folder: a bare name would be searched for along the library path.
    if (path.find('/') == std::string::npos) return CO_E_DLLNOTFOUND;
    GetClassObjectFunction entry = nullptr;
    hr = LoadEntryPoint(path, entry);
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
