// Registry entries of Trellon and StringList under HKEY_CLASSES_ROOT, and the type library's
// keys (TypeLib and Interface) that registering a type library writes.
#include "registration.h"

#include <initializer_list>
#include <string_view>

#include "codec-component/trellon.h"
#include "codec-component/trellon_obj.h"
#include "codec-component/type_library.h"

namespace trellon {
namespace {

using registry::Hive;
using registry::Value;

// The automation marshaler, the proxy of every dual and dispatch interface.
constexpr const char* kAutomationProxy = "{00020424-0000-0000-C000-000000000046}";

// One row describes one creatable class. `control` decides whether WriteClass adds the extra keys
// of an embeddable control.
struct ClassNames {
    CLSID clsid;
    const char* help;
    const char* progid;
    const char* version_independent;
    bool control;
};

// Registration and removal both walk this table, so a class added here is covered by both.
constexpr ClassNames kClasses[] = {
    {CLSID_Trellon, "TrellonObj Class", "Trellon.TrellonObj.1", "Trellon.TrellonObj", true},
    {CLSID_StringList, "StringList Class", "Trellon.StringList.1", "Trellon.StringList", false},
};

// Shared by WriteTypeLib and RemoveEntries, so the interface keys written and those removed stay
// the same set.
constexpr const InterfaceDesc* kInterfaces[] = {&kTrellonObjDesc, &kTrellonEventsDesc,
                                                &kStringListDesc};

std::string ClassKey(const ClassNames& c) { return "CLSID\\" + GuidToString(c.clsid); }
std::string TypeLibKey() { return "TypeLib\\" + GuidToString(LIBID_TRELLONLib); }

// Runs the writes in order and stops at the first failure.
HRESULT Each(std::initializer_list<std::function<HRESULT()>> writes) {
    for (const auto& write : writes) {
        HRESULT hr = write();
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// The versioned ProgID and the version-independent one both lead to the same CLSID. CurVer links
// the second to the first: Trellon.TrellonObj names Trellon.TrellonObj.1. Existing keys are
// written over, not deleted first.
HRESULT WriteProgIDs(registry::Store& s, const ClassNames& c) {
    std::string clsid = GuidToString(c.clsid);
    std::string vi = c.version_independent;
    std::string id = c.progid;
    return Each({
        [&] { return s.SetValue(Hive::ClassesRoot, id, "", Value::String(c.help)); },
        [&] { return s.SetValue(Hive::ClassesRoot, id + "\\CLSID", "", Value::String(clsid)); },
        [&] { return s.SetValue(Hive::ClassesRoot, vi, "", Value::String(c.help)); },
        [&] { return s.SetValue(Hive::ClassesRoot, vi + "\\CLSID", "", Value::String(clsid)); },
        [&] { return s.SetValue(Hive::ClassesRoot, vi + "\\CurVer", "", Value::String(id)); },
    });
}

// Expects `key` to be the class key that WriteClass has just rebuilt, as nothing old is cleared
// here.
HRESULT WriteControlKeys(registry::Store& s, const std::string& key, const std::string& path) {
    return Each({
        [&] { return s.CreateKey(Hive::ClassesRoot, key + "\\Control"); },
        [&] { return s.CreateKey(Hive::ClassesRoot, key + "\\Insertable"); },
        [&] {
            // The value is the library's path, a comma and a resource number, the form in which
            // containers look up a toolbox picture.
            return s.SetValue(Hive::ClassesRoot, key + "\\ToolboxBitmap32", "",
                              Value::String(path + ", 101"));
        },
        [&] { return s.SetValue(Hive::ClassesRoot, key + "\\MiscStatus", "", Value::String("0")); },
        [&] {
            // The subkey name is a drawing aspect, 1 being DVASPECT_CONTENT. It overrides the
            // default of 0 written above for that aspect.
            return s.SetValue(Hive::ClassesRoot, key + "\\MiscStatus\\1", "",
                              Value::String(std::to_string(kMiscStatus)));
        },
        [&] { return s.SetValue(Hive::ClassesRoot, key + "\\Version", "", Value::String("1.0")); },
    });
}

// Deleting the key comes first so that subkeys left from an earlier registration do not survive;
// moved further down, it would remove the values just written. If the deletion reports a failure,
// none of the later writes run.
HRESULT WriteClass(registry::Store& s, const ClassNames& c, const std::string& path) {
    std::string key = ClassKey(c);
    HRESULT hr = Each({
        [&] { return s.DeleteKey(Hive::ClassesRoot, key); },
        [&] { return s.SetValue(Hive::ClassesRoot, key, "", Value::String(c.help)); },
        [&] {
            return s.SetValue(Hive::ClassesRoot, key + "\\ProgID", "", Value::String(c.progid));
        },
        [&] {
            return s.SetValue(Hive::ClassesRoot, key + "\\VersionIndependentProgID", "",
                              Value::String(c.version_independent));
        },
        [&] { return s.CreateKey(Hive::ClassesRoot, key + "\\Programmable"); },
        [&] {
            return s.SetValue(Hive::ClassesRoot, key + "\\InprocServer32", "", Value::String(path));
        },
        [&] {
            // Apartment tells COM to create and call the objects in a single-threaded apartment,
            // so their methods need not guard against calls from several threads at once.
            return s.SetValue(Hive::ClassesRoot, key + "\\InprocServer32", "ThreadingModel",
                              Value::String("Apartment"));
        },
        [&] {
            return s.SetValue(Hive::ClassesRoot, key + "\\TypeLib", "",
                              Value::String(GuidToString(LIBID_TRELLONLib)));
        },
    });
    // A class that is not a control, such as StringList, is complete at this point.
    if (FAILED(hr) || !c.control) return hr;
    return WriteControlKeys(s, key, path);
}

// Lets COM marshal the interface with the automation marshaler, which builds its proxies from the
// type library. The TypeLib value and its Version together must name the key that WriteTypeLib
// creates.
HRESULT WriteInterface(registry::Store& s, const InterfaceDesc& d) {
    std::string key = "Interface\\" + GuidToString(d.iid);
    return Each({
        [&] { return s.SetValue(Hive::ClassesRoot, key, "", Value::String(d.name)); },
        [&] {
            return s.SetValue(Hive::ClassesRoot, key + "\\ProxyStubClsid32", "",
                              Value::String(kAutomationProxy));
        },
        [&] {
            return s.SetValue(Hive::ClassesRoot, key + "\\TypeLib", "",
                              Value::String(GuidToString(LIBID_TRELLONLib)));
        },
        [&] {
            return s.SetValue(Hive::ClassesRoot, key + "\\TypeLib", "Version",
                              Value::String(kLibraryVersion));
        },
    });
}

HRESULT WriteTypeLib(registry::Store& s, const std::string& path) {
    std::string key = TypeLibKey() + "\\" + kLibraryVersion;
    // Cuts the path at its last slash: "/opt/app/lib.so" gives "/opt/app". Without a slash rfind
    // gives npos, and the whole path is used.
    std::string folder = path.substr(0, path.rfind('/'));
    HRESULT hr = Each({
        [&] { return s.SetValue(Hive::ClassesRoot, key, "", Value::String(kLibraryHelp)); },
        [&] { return s.SetValue(Hive::ClassesRoot, key + "\\FLAGS", "", Value::String("0")); },
        [&] {
            // The 0 is the locale, meaning language-neutral, and the last part is the platform.
            // The library file itself is named as the type library.
            return s.SetValue(Hive::ClassesRoot, key + "\\0\\linux64", "", Value::String(path));
        },
        [&] { return s.SetValue(Hive::ClassesRoot, key + "\\HELPDIR", "", Value::String(folder)); },
    });
    // After a failure the remaining interfaces are skipped, so `hr` still holds the first error
    // when the loop ends.
    for (const InterfaceDesc* d : kInterfaces)
        if (SUCCEEDED(hr)) hr = WriteInterface(s, *d);
    return hr;
}

// Stops at the first failure and leaves it to the transaction in UnregisterServer to deal with
// what has been removed by then.
HRESULT RemoveEntries(registry::Store& s) {
    for (const ClassNames& c : kClasses) {
        for (const std::string& key :
             {std::string(c.progid), std::string(c.version_independent), ClassKey(c)}) {
            HRESULT hr = s.DeleteKey(Hive::ClassesRoot, key);
            if (FAILED(hr)) return hr;
        }
    }
    for (const InterfaceDesc* d : kInterfaces) {
        HRESULT hr = s.DeleteKey(Hive::ClassesRoot, "Interface\\" + GuidToString(d->iid));
        if (FAILED(hr)) return hr;
    }
    // Only this version's key is removed at first. The library's own key goes only when no subkey
    // remains, so another registered version keeps its entries.
    HRESULT hr = s.DeleteKey(Hive::ClassesRoot, TypeLibKey() + "\\" + kLibraryVersion);
    if (SUCCEEDED(hr) && s.SubKeys(Hive::ClassesRoot, TypeLibKey()).empty())
        hr = s.DeleteKey(Hive::ClassesRoot, TypeLibKey());
    return hr;
}

}  // namespace

HRESULT RegisterServer(registry::Store& store, const std::string& library_path) {
    // The callback returns its first failure to Transaction, so no step here has to roll back by
    // hand. Both classes are written before the type library.
    return store.Transaction([&] {
        for (const ClassNames& c : kClasses) {
            HRESULT hr = WriteProgIDs(store, c);
            if (SUCCEEDED(hr)) hr = WriteClass(store, c, library_path);
            if (FAILED(hr)) return hr;
        }
        return WriteTypeLib(store, library_path);
    });
}

HRESULT UnregisterServer(registry::Store& store) {
    return store.Transaction([&] { return RemoveEntries(store); });
}

}  // namespace trellon
