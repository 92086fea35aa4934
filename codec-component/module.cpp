// The library's four entry points: class objects, unload check, registration and unregistration.
#include "com/module.h"

#include <memory>
#include <string>

#include "codec-component/registration.h"
#include "codec-component/string_list.h"
#include "codec-component/trellon_obj.h"
#include "com/class_factory.h"
#include "registry/library_paths.h"

// Connects the component to its host through exported C functions. Requests for class objects go
// through one shared class table, and unloading is allowed only while the module's lock count is
// zero. Registration and unregistration each open the default store and hand it to the code that
// knows the entries.
#define TRELLON_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr com::ClassEntry kClassEntries[] = {
    {CLSID_Trellon, &trellon::TrellonObj::Create},
    {CLSID_StringList, &trellon::StringList::Create},
};

// The table is built on the first call and then shared by later ones, so no static initialiser has
// to run when the library is loaded.
com::ClassTable& Classes() {
    static com::ClassTable table(kClassEntries);
    return table;
}

}  // namespace

TRELLON_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    return Classes().GetClassObject(clsid, riid, ppv);
}

TRELLON_EXPORT HRESULT DllCanUnloadNow() { return com::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

TRELLON_EXPORT HRESULT DllRegisterServer() {
    // The address of a function inside this library identifies the module, so the path found is
    // that of the library and not of the program that loaded it.
    std::string path = com::ModuleFilePath(reinterpret_cast<const void*>(&DllGetClassObject));
    if (path.empty()) return SELFREG_E_CLASS;
    std::unique_ptr<registry::Store> store;
    HRESULT hr = registry::Store::OpenDefault(store);
    if (FAILED(hr)) return hr;
    // The installation's own store names it relative to itself.
    hr = trellon::RegisterServer(*store, registry::PathInDefaultStore(path));
    // Other success codes are folded into S_OK, so callers see either S_OK or the failure itself.
    return FAILED(hr) ? hr : S_OK;
}

TRELLON_EXPORT HRESULT DllUnregisterServer() {
    std::unique_ptr<registry::Store> store;
    HRESULT hr = registry::Store::OpenDefault(store);
    if (FAILED(hr)) return hr;
    hr = trellon::UnregisterServer(*store);
    return FAILED(hr) ? hr : S_OK;
}
