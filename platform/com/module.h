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

}  // namespace com
