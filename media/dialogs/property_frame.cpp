// The property frame: its pages are shown by the pages module, loaded on the first frame.
#include "media/dialogs/property_frame.h"

#include <QCoreApplication>
#include <string>

#include "com/module.h"
#include "media/dialogs/pages_module.h"
#include "media/gst_support.h"

// Checks that a widget application is running, then hands the request to the entry point of a
// separately loaded module, leaving out the locale and the two reserved arguments.
#define GST_CAT_DEFAULT qv_media_debug

namespace media {
namespace {

ShowPagesEntry LoadPages() {
    std::string error;
    void* entry = com::ModuleEntryBeside(reinterpret_cast<const void*>(&OleCreatePropertyFrame),
                                         kPagesModule, kShowPagesEntry, &error);
    if (!entry) GST_ERROR("the property pages cannot be shown: %s", error.c_str());
    return reinterpret_cast<ShowPagesEntry>(entry);
}

}  // namespace
}  // namespace media

HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, const OLECHAR* caption, ULONG objects,
                               IUnknown** object_list, ULONG pages, const CLSID* page_ids, LCID,
                               DWORD, void*) {
    // inherits compares class names at run time, so the check itself needs nothing from Qt
    // Widgets.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || !app->inherits("QApplication")) return E_UNEXPECTED;
    // Initialised once, even with concurrent callers; a failed load stays null, so later calls
    // return E_FAIL without trying again.
    static const media::ShowPagesEntry show = media::LoadPages();
    if (!show) return E_FAIL;
    return show(owner, x, y, caption, objects, object_list, pages, page_ids);
}
