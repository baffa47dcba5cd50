#include "platform/gdi/drawing_libraries.h"

#include <cassert>

#include "platform/kernel/fork_safe_mutex.h"

namespace vx::gdi {
namespace {

// Made as the library loads, so that a fork never finds it half made, and never destroyed: threads
// of a host that exits may still draw.
ForkSafeSharedMutex& Lock() {
  static auto* lock = new ForkSafeSharedMutex(LockRank::kDrawingLibraries);
  return *lock;
}
[[maybe_unused]] const ForkSafeSharedMutex& g_lock = Lock();

thread_local int t_depth = 0;

}  // namespace

DrawingLibraries::DrawingLibraries() {
  if (t_depth++ > 0) return;
  // Of the first rank: a thread holding a lock of a later one would wait here behind a fork that
  // waits for that lock.
  assert(ForkSafeMutexesHeld() == 0);
  Lock().lock_shared();
}

DrawingLibraries::~DrawingLibraries() {
  if (--t_depth > 0) return;
  Lock().unlock_shared();
}

}  // namespace vx::gdi
