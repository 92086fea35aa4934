// Registry keys of the media library's classes.
#include "media/media_classes.h"

#include "media/catalogue/catalogue.h"
#include "media/graph/interfaces.h"
#include "media/timeline/timeline.h"

namespace media {
namespace {

using registry::Hive;
using registry::Value;

// Writes and removes the registry keys that lead from a class id to the library that serves it.
// Both directions walk the same table of class ids and names, so a class added there is registered
// and unregistered alike. Each walk runs inside one store transaction, and the first failing step
// ends it and hands its code to the transaction.
struct ClassName {
    CLSID clsid;
    const char* name;
};

constexpr ClassName kClasses[] = {
    {CLSID_FilterGraph, "Filter Graph"},
    {CLSID_SystemDeviceEnum, "System Device Enum"},
    {CLSID_MediaDet, "MediaDet"},
    {CLSID_AMTimeline, "AMTimeline"},
    {CLSID_SmartRenderEngine, "SmartRenderEngine"},
};

std::string KeyOf(const ClassName& c) { return "CLSID\\" + GuidToString(c.clsid); }

}  // namespace

HRESULT RegisterMediaClasses(registry::Store& store, const std::string& path) {
    return store.Transaction([&] {
        for (const ClassName& c : kClasses) {
            std::string key = KeyOf(c);
            std::string server = key + "\\InprocServer32";
            // The old key goes first, so values left by an earlier registration do not linger
            // beside the ones written below.
            HRESULT hr = store.DeleteKey(Hive::ClassesRoot, key);
            if (SUCCEEDED(hr))
                hr = store.SetValue(Hive::ClassesRoot, key, "", Value::String(c.name));
            if (SUCCEEDED(hr))
                hr = store.SetValue(Hive::ClassesRoot, server, "", Value::String(path));
            if (SUCCEEDED(hr))
                hr = store.SetValue(Hive::ClassesRoot, server, "ThreadingModel",
                                    Value::String("Both"));
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    });
}

HRESULT UnregisterMediaClasses(registry::Store& store) {
    return store.Transaction([&] {
        for (const ClassName& c : kClasses) {
            HRESULT hr = store.DeleteKey(Hive::ClassesRoot, KeyOf(c));
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    });
}

}  // namespace media
