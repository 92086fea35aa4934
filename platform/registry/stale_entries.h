// Entries left for a library that is gone: its file can no longer unregister itself, so the
// store's own knowledge of what a registration writes removes them.
#pragma once

#include <string>

#include "registry/store.h"

namespace registry {

/// Removes from `store` (kept at `store_path`) every class whose InprocServer32 names `library`,
/// the ProgIDs that lead to those classes, and the type libraries the library holds with the
/// interfaces they describe. S_OK when something was removed, S_FALSE when nothing named it.
HRESULT RemoveEntriesOf(Store& store, const std::string& store_path, const std::string& library);

}  // namespace registry
