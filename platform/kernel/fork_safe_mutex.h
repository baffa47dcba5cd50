// The locks the library and its plug-ins take in their host. A host may fork at any time, also
// while other threads load, and a lock another thread held at the fork would stay held for good in
// the child, whose first load would then wait for ever. So the thread that forks takes every one
// of them for the length of the fork, outermost first, and lets them go again on both sides: the
// child finds each lock free and what it guards as it was between two uses. Each shared object
// that holds such locks (the library, a plug-in) keeps its own list of them. A lock joins the list
// as it is made, which waits while a fork takes the locks; so a lock that lives as long as the
// process is made as its shared object loads, never first made by a thread holding another lock.
#pragma once
#include <mutex>

namespace vx {

// Where a lock stands among those one thread may hold at once: a thread holding one takes only
// locks of a later rank, and the fork takes them in this order. The locks held while a plug-in is
// loaded are none of them: the plug-in registers its own fork handlers as it loads, which waits for
// a fork in progress, so a fork must never wait for them.
enum class LockRank {
  // The library's.
  kPlatformUsers,  // held while a thread starts or ends its use of the platform
  kPlatformVersion,
  kPlatformStartup,
  kHandleTable,
  kSparePixelBlock,
  kSaveSessions,    // open multi-frame saves by image
  kVisitedFolders,  // folders this process has written into
  // The format plug-in's.
  kHelperPool,
  kPluginHandleTable,
  kPixelMappings,  // taken before the spare blocks when a picture's memory is let go
  kSparePixels,
};

class ForkSafeMutex {
 public:
  explicit ForkSafeMutex(LockRank rank);
  ~ForkSafeMutex();
  ForkSafeMutex(const ForkSafeMutex&) = delete;
  ForkSafeMutex& operator=(const ForkSafeMutex&) = delete;
  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }
  bool try_lock() { return mutex_.try_lock(); }
  LockRank rank() const { return rank_; }

 private:
  std::mutex mutex_;
  LockRank rank_;
};

// Runs `reset` in the child of every fork, after the locks were let go (for state a child must
// not inherit as it was, such as counts of what the parent's other threads were doing).
void ResetInForkedChild(void (*reset)());

}  // namespace vx
