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

/// The entry point `entry` of the library `file_name`, loaded from the folder of the library or
/// program that holds `address` (its symbols resolved now and kept to itself; it stays loaded).
/// Null when it cannot be loaded or has no such entry point, with `error` saying why.
void* ModuleEntryBeside(const void* address, const std::string& file_name, const char* entry,
                        std::string* error);

}  // namespace com
