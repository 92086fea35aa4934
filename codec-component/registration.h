// The component's registry entries: both classes with their ProgIDs, and its type library.
#pragma once

#include <string>

#include "registry/store.h"

namespace trellon {

/// Writes the entries of both classes (each class key replaced whole) and the type library's
/// keys, all in one transaction; the first failure is returned and nothing is written.
HRESULT RegisterServer(registry::Store& store, const std::string& library_path);

/// Removes the entries of both classes and the type library's keys; the CLSID key stays.
HRESULT UnregisterServer(registry::Store& store);

}  // namespace trellon
