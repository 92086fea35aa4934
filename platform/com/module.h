// The module lock count: live objects plus server locks; a library may unload only at zero.
#pragma once

#include <string>

#include "types.h"

namespace com {

/// Raises the count by one (atomic: class factories may be used from several threads).
void LockModule() noexcept;
/// Lowers the count by one.
void UnlockModule() noexcept;
/// The current count.
long ModuleLockCount() noexcept;

/// The full path of the library or program file that holds `address` (links resolved); empty
/// when it cannot be found. A library registering itself passes one of its own functions.
std::string ModuleFilePath(const void* address);

/// Loads the library `file_name` from the folder of the library or program that holds
/// `address`, resolving its symbols now and keeping them to itself; it stays loaded. Null when
/// it cannot be loaded, with `error` (when given) saying why.
void* LoadModuleBeside(const void* address, const std::string& file_name, std::string* error);

}  // namespace com
