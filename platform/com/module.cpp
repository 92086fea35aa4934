// The module lock count. Each shared library that links the object model has its own copy.
#include "module.h"

#include <atomic>

namespace {
std::atomic<long> lock_count{0};
}

namespace com {

void LockModule() noexcept { lock_count.fetch_add(1); }
void UnlockModule() noexcept { lock_count.fetch_sub(1); }
long ModuleLockCount() noexcept { return lock_count.load(); }

}  // namespace com
