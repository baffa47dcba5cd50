// The locks the library and its plug-ins take in their host. A host may fork at any time, also
// while other threads load, and a lock another thread held at the fork would stay held for good in
// the child, whose first load would then wait for ever. So the thread that forks takes every one
// of them for the length of the fork, outermost first, and lets them go again on both sides: the
// child finds each lock free and what it guards as it was between two uses. Each shared object
// that holds such locks (the library, a plug-in) keeps its own list of them. A lock joins the list
// as it is made, which waits while a fork takes the locks; so a lock that lives as long as the
// process is made as its shared object loads, never first made by a thread holding another lock.
// The same list guards other libraries' locks that the library cannot reach: a shared lock held
// around every call into such a library (cairo and fontconfig: platform/gdi/drawing_libraries.h,
// the C library's time zone) means no thread is inside one while the fork takes it whole.
#pragma once
#include <pthread.h>

#include <mutex>

namespace vx {

// Where a lock stands among those one thread may hold at once: a thread holding one takes only
// locks of a later rank, and the fork takes them in this order. The locks held while a plug-in is
// loaded are none of them: the plug-in registers its own fork handlers as it loads, which waits for
// a fork in progress, so a fork must never wait for them.
enum class LockRank {
  // The library's.
  kDrawingLibraries,  // shared by every call into cairo and fontconfig; the fork takes it whole
  kPlatformUsers,     // held while a thread starts or ends its use of the platform
  kPlatformVersion,
  kPlatformStartup,
  kHandleTable,
  kSparePixelBlock,
  kSaveSessions,  // open multi-frame saves by image
  kLocalTime,     // around the C library's time zone, whose own lock a fork would leave held
  // The format plug-in's.
  kHelperPool,
  kPluginHandleTable,
  kPixelMappings,  // taken before the spare blocks when a picture's memory is let go
  kSparePixels,
};

// A lock the thread that forks holds for the length of the fork. It joins its shared object's
// list when made (the last step of its constructor) and leaves it when destroyed (the first).
class ForkHeldLock {
 public:
  ForkHeldLock(const ForkHeldLock&) = delete;
  ForkHeldLock& operator=(const ForkHeldLock&) = delete;
  LockRank rank() const { return rank_; }
  // The fork's own use: taken whole before it, let go on both sides after it (in the child, where
  // only the thread that forked lives, by whatever puts the lock back as new).
  virtual void HoldForFork() = 0;
  virtual void ReleaseInParent() = 0;
  virtual void ReleaseInChild() = 0;

 protected:
  explicit ForkHeldLock(LockRank rank) : rank_(rank) {}
  ~ForkHeldLock() = default;
  void JoinForkList();
  void LeaveForkList();

 private:
  LockRank rank_;
};

class ForkSafeMutex final : public ForkHeldLock {
 public:
  explicit ForkSafeMutex(LockRank rank);
  ~ForkSafeMutex();
  void lock();
  void unlock();
  bool try_lock();
  void HoldForFork() override { mutex_.lock(); }
  void ReleaseInParent() override { mutex_.unlock(); }
  void ReleaseInChild() override { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

// A lock many threads hold at once (shared), which the fork takes whole: so a fork waits until no
// thread is inside what it guards, and holds off new entries until it is done. Entries waiting
// behind a fork are let in after it; a fork is never starved by a stream of entries.
class ForkSafeSharedMutex final : public ForkHeldLock {
 public:
  explicit ForkSafeSharedMutex(LockRank rank);
  ~ForkSafeSharedMutex();
  void lock_shared();
  void unlock_shared();
  void HoldForFork() override;
  void ReleaseInParent() override;
  // Made anew: the child's thread is not the writer the lock knows (an unlock would take it for a
  // reader), and the entries that waited in the parent are not the child's.
  void ReleaseInChild() override;

 private:
  void Init();
  pthread_rwlock_t lock_;
};

// The ForkSafeMutex locks this thread holds now: a thread holding one takes no lock of an earlier
// rank (checked where a lock of the first rank is taken).
int ForkSafeMutexesHeld();

// Runs `reset` in the child of every fork, after the locks were let go (for state a child must
// not inherit as it was, such as counts of what the parent's other threads were doing).
void ResetInForkedChild(void (*reset)());

}  // namespace vx
