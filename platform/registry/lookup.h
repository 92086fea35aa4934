// Lookups as programs see the registry: the user's own store first, then the installation's
// system store, so that a class a user registers overrides the one installed for everyone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "registry/store.h"

namespace registry {

/// S_OK with the value from the first store that has it (the user's store alone for
/// HKEY_CURRENT_USER); S_FALSE when none has it; REGDB_E_READREGDB when a store that had to be
/// consulted cannot be read.
HRESULT LookUpValue(Hive hive, std::string_view path, std::string_view name,
                    std::optional<Value>& value);

/// Why the last lookup that met a store it could not read failed, in the store's own words
/// ("/home/me/.local/share/QvSplitter/registry.db: file is not a database"); empty while every
/// store asked could be read.
std::string LastLookUpFailure();

/// As LookUpValue, for a string value; S_FALSE also for a value of another kind.
HRESULT LookUpString(Hive hive, std::string_view path, std::string_view name, std::string& text);

/// The library a key of HKEY_CLASSES_ROOT names in its default value (an InprocServer32 key),
/// as a path to load: a name relative to the store that holds it is taken from that store's
/// folder. A library that no longer exists does not hide the next store's: S_OK with the first
/// library that exists, or else with the first one named (which then fails to load); S_FALSE when
/// no store names one; REGDB_E_READREGDB when a store cannot be read.
HRESULT LookUpLibrary(std::string_view key, std::string& library);

}  // namespace registry
