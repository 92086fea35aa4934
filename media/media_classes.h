// The media library's creatable classes and their keys in the registry store.
#pragma once

#include <string>

#include "com/guid.h"
#include "registry/store.h"

inline constexpr CLSID CLSID_MediaDet = MakeGuid("65BD0711-24D2-4FF7-9324-ED2E5D3ABAFA");

namespace media {

/// Writes CLSID\{...} with its name and InprocServer32 (the library at `path`) for each class,
/// each class key replaced whole.
HRESULT RegisterMediaClasses(registry::Store& store, const std::string& path);
HRESULT UnregisterMediaClasses(registry::Store& store);

}  // namespace media
