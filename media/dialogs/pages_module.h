// The property pages as Qt widgets live in a module of their own, libqv_media_dialogs.so, which
// the library loads the first time a property frame is shown: the library itself and the
// programs that never show one load no Qt Widgets. Private to media/.
#pragma once

#include "com/ole.h"

namespace media {

inline constexpr char kPagesModule[] = "libqv_media_dialogs.so";
inline constexpr char kShowPagesEntry[] = "QvShowPropertyPages";

/// The module's one entry point: OleCreatePropertyFrame with a widget application running.
using ShowPagesEntry = HRESULT (*)(HWND owner, UINT x, UINT y, const OLECHAR* caption,
                                   ULONG objects, IUnknown** object_list, ULONG pages,
                                   const CLSID* page_ids);

}  // namespace media
