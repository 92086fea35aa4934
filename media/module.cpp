// The media library's entry points: its creatable classes (filter graph, system device
// enumerator, media detector, timeline, render engine) served by DllGetClassObject and registered
// into the store.
#include "com/module.h"

#include <memory>
#include <string>

#include "com/class_factory.h"
#include "media/catalogue/catalogue.h"
#include "media/graph/interfaces.h"
#include "media/media_classes.h"
#include "media/media_det.h"
#include "media/media_export.h"
#include "media/timeline/timeline.h"
#include "registry/library_paths.h"
#include "registry/store.h"

// Makes the media classes available through the COM entry points of an in-process server.
// DllGetClassObject passes the class id to a table that pairs each id with a creator, and every
// creator clears the result pointer, refuses aggregation and forwards to the function that builds
// the object. Registration and unregistration open the default registry store and leave the keys
// themselves to the functions in namespace media.
#define MEDIA_EXPORT extern "C" QV_MEDIA_EXPORT

namespace {

HRESULT CreateGraph(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return CreateFilterGraph(riid, ppv);
}

HRESULT CreateDetector(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    IMediaDet* detector = nullptr;
    HRESULT hr = CreateMediaDet(&detector);
    if (FAILED(hr)) return hr;
    // CreateMediaDet gives one reference to an IMediaDet, so the requested interface is asked for
    // separately and that first reference is then released. If riid is not supported, the release
    // ends the detector and the caller gets the error.
    hr = detector->QueryInterface(riid, ppv);
    detector->Release();
    return hr;
}

HRESULT CreateDevEnum(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return CreateSystemDeviceEnum(riid, ppv);
}

HRESULT CreateTimelineObject(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return CreateTimeline(riid, ppv);
}

HRESULT CreateRenderEngine(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return CreateSmartRenderEngine(riid, ppv);
}

constexpr com::ClassEntry kClassEntries[] = {
    {CLSID_FilterGraph, &CreateGraph},
    {CLSID_SystemDeviceEnum, &CreateDevEnum},
    {CLSID_MediaDet, &CreateDetector},
    {CLSID_AMTimeline, &CreateTimelineObject},
    {CLSID_SmartRenderEngine, &CreateRenderEngine},
};

com::ClassTable& Classes() {
    // Built on the first call, and only once even when several threads arrive together.
    static com::ClassTable table(kClassEntries);
    return table;
}

}  // namespace

MEDIA_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    return Classes().GetClassObject(clsid, riid, ppv);
}

// S_FALSE is a success code as well, so a caller has to compare with S_OK instead of using
// SUCCEEDED.
MEDIA_EXPORT HRESULT DllCanUnloadNow() { return com::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

MEDIA_EXPORT HRESULT DllRegisterServer() {
    // The address of a function in this library makes the lookup find the library's own file
    // rather than the host program's.
    std::string path = com::ModuleFilePath(reinterpret_cast<const void*>(&DllGetClassObject));
    if (path.empty()) return SELFREG_E_CLASS;
    std::unique_ptr<registry::Store> store;
    HRESULT hr = registry::Store::OpenDefault(store);
    // The installation's own store names it relative to itself.
    return FAILED(hr) ? hr
                      : media::RegisterMediaClasses(*store, registry::PathInDefaultStore(path));
}

MEDIA_EXPORT HRESULT DllUnregisterServer() {
    std::unique_ptr<registry::Store> store;
    HRESULT hr = registry::Store::OpenDefault(store);
    return FAILED(hr) ? hr : media::UnregisterMediaClasses(*store);
}
