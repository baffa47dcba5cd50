// The locks the plug-in takes in its host. A host may fork at any time, also while other threads
// load, and a lock another thread held at the fork would stay held for good in the child, whose
// first load would then wait for ever. So the thread that forks takes every one of them for the
// length of the fork, outermost first, and lets them go again on both sides: the child finds each
// lock free and what it guards as it was between two uses.
#pragma once
#include <mutex>

namespace vximgplug {

// Where a lock stands among those one thread may hold at once: a thread holding one takes only
// locks of a later rank, and the fork takes them in this order.
enum class LockRank {
  kHelperPool,
  kHandleTable,
  kPixelMappings,  // taken before the spare blocks when a picture's memory is let go
  kSparePixels,
};

class HostMutex {
 public:
  explicit HostMutex(LockRank rank);
  ~HostMutex();
  HostMutex(const HostMutex&) = delete;
  HostMutex& operator=(const HostMutex&) = delete;
  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }
  LockRank rank() const { return rank_; }

 private:
  std::mutex mutex_;
  LockRank rank_;
};

// Runs `reset` in the child of every fork, after the locks were let go (for state a child must
// not inherit as it was, such as counts of what the parent's other threads were doing).
void ResetInForkedChild(void (*reset)());

}  // namespace vximgplug
