// The module lock count: live objects plus server locks; a library may unload only at zero.
#pragma once

#include "types.h"

namespace com {

/// Raises the count by one (atomic: class factories may be used from several threads).
void LockModule() noexcept;
/// Lowers the count by one.
void UnlockModule() noexcept;
/// The current count.
long ModuleLockCount() noexcept;

}  // namespace com
