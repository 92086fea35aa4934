// The property frame: a modal dialog with one tab per property page of an object, and the
// pages a compressor offers (about, settings).
#pragma once

#include "com/ole.h"
#include "media/media_export.h"

inline constexpr CLSID CLSID_CompressorAboutPage = MakeGuid("7C0E5A31-2F4B-4D9A-8E61-3B9D0C5F7A01");
inline constexpr CLSID CLSID_CompressorSettingsPage =
    MakeGuid("7C0E5A32-2F4B-4D9A-8E61-3B9D0C5F7A01");

/// Shows the pages `page_ids` for the first of `objects` in a modal dialog owned by the window
/// whose id is `owner` (none when 0 or unknown), captioned `caption`, with OK, Cancel and
/// Apply. Returns when it is closed. E_UNEXPECTED without a running widget application;
/// E_INVALIDARG when no page is known or the object is not one of ours.
QV_MEDIA_EXPORT HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, const OLECHAR* caption,
                                               ULONG objects, IUnknown** object_list, ULONG pages,
                                               const CLSID* page_ids, LCID locale, DWORD reserved,
                                               void* reserved2);
