/*
 * Keeps one rank-ordered list of fork-held locks and the fork handlers that walk it. Before a fork
 * the handler takes the registry's own mutex and then every listed lock, earliest rank first.
 * After the fork, both sides let the locks go in reverse order, and the child also runs the
 * registered resets, before the registry's mutex is let go. Add and Remove take that same mutex,
 * so a lock that joins or leaves waits out a fork in progress.
 */
#include "platform/kernel/fork_safe_mutex.h"

#include <pthread.h>

#include <algorithm>
#include <vector>

namespace vx {
namespace {

class LockRegistry {
 public:
  // Registered once, as the never-destroyed registry is made.
  LockRegistry() { pthread_atfork(&BeforeFork, &AfterForkInParent, &AfterForkInChild); }

  void Add(ForkHeldLock* lock) {
    const std::lock_guard hold(mutex_);
    // Kept in rank order, each rank in the order its locks came.
    const auto at = std::upper_bound(locks_.begin(), locks_.end(), lock->rank(),
                                     [](LockRank rank, const ForkHeldLock* other) { return rank < other->rank(); });
    locks_.insert(at, lock);
  }
  void Remove(ForkHeldLock* lock) {
    const std::lock_guard hold(mutex_);
    std::erase(locks_, lock);
  }
  void AddReset(void (*reset)()) {
    const std::lock_guard hold(mutex_);
    resets_.push_back(reset);
  }

 private:
  static void BeforeFork();
  static void AfterForkInParent();
  static void AfterForkInChild();
  void ReleaseAll(bool child) {
    // Reverse order: the lock taken last is let go first.
    for (auto it = locks_.rbegin(); it != locks_.rend(); ++it) {
      if (child) {
        (*it)->ReleaseInChild();
      } else {
        (*it)->ReleaseInParent();
      }
    }
  }

  std::mutex mutex_;
  std::vector<ForkHeldLock*> locks_;
  std::vector<void (*)()> resets_;
};

// Never destroyed: locks of objects that live to the process's end stay registered to the end.
LockRegistry& Registry() {
  static auto* registry = new LockRegistry;
  return *registry;
}

void LockRegistry::BeforeFork() {
  LockRegistry& r = Registry();
  // Held until after the fork, so the list cannot change while its locks are being taken.
  r.mutex_.lock();
  for (ForkHeldLock* lock : r.locks_) lock->HoldForFork();
}

void LockRegistry::AfterForkInParent() {
  LockRegistry& r = Registry();
  r.ReleaseAll(false);
  r.mutex_.unlock();
}

void LockRegistry::AfterForkInChild() {
  LockRegistry& r = Registry();
  r.ReleaseAll(true);
  // Run after the release, so a reset may itself take these locks.
  for (void (*reset)() : r.resets_) reset();
  r.mutex_.unlock();
}

// Made as the shared object loads, so that its fork handlers stand before any lock is first taken.
[[maybe_unused]] const LockRegistry& g_registered = Registry();

// Counts only lock and try_lock calls; HoldForFork takes the std::mutex directly and is not
// counted.
thread_local int t_mutexesHeld = 0;

}  // namespace

void ForkHeldLock::JoinForkList() { Registry().Add(this); }

void ForkHeldLock::LeaveForkList() { Registry().Remove(this); }

ForkSafeMutex::ForkSafeMutex(LockRank rank) : ForkHeldLock(rank) { JoinForkList(); }

ForkSafeMutex::~ForkSafeMutex() { LeaveForkList(); }

void ForkSafeMutex::lock() {
  mutex_.lock();
  ++t_mutexesHeld;
}

void ForkSafeMutex::unlock() {
  --t_mutexesHeld;
  mutex_.unlock();
}

bool ForkSafeMutex::try_lock() {
  if (!mutex_.try_lock()) return false;
  ++t_mutexesHeld;
  return true;
}

int ForkSafeMutexesHeld() { return t_mutexesHeld; }

ForkSafeSharedMutex::ForkSafeSharedMutex(LockRank rank) : ForkHeldLock(rank) {
  // Initialised before joining the list, so a fork never takes a lock that is not yet made.
  Init();
  JoinForkList();
}

void ForkSafeSharedMutex::Init() {
  pthread_rwlockattr_t attributes;
  pthread_rwlockattr_init(&attributes);
  // A fork waiting for the lock holds new entries off; entries never nest (their owners count).
  pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
  pthread_rwlock_init(&lock_, &attributes);
  pthread_rwlockattr_destroy(&attributes);
}

ForkSafeSharedMutex::~ForkSafeSharedMutex() {
  // Leaves first: leaving waits for a fork in progress, so the lock is never destroyed while a
  // fork holds it.
  LeaveForkList();
  pthread_rwlock_destroy(&lock_);
}

void ForkSafeSharedMutex::lock_shared() { pthread_rwlock_rdlock(&lock_); }

void ForkSafeSharedMutex::unlock_shared() { pthread_rwlock_unlock(&lock_); }

void ForkSafeSharedMutex::HoldForFork() { pthread_rwlock_wrlock(&lock_); }

void ForkSafeSharedMutex::ReleaseInParent() { pthread_rwlock_unlock(&lock_); }

void ForkSafeSharedMutex::ReleaseInChild() { Init(); }

void ResetInForkedChild(void (*reset)()) { Registry().AddReset(reset); }

}  // namespace vx
