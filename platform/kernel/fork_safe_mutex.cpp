#include "platform/kernel/fork_safe_mutex.h"

#include <pthread.h>

#include <algorithm>
#include <vector>

namespace vx {
namespace {

class LockRegistry {
 public:
  LockRegistry() { pthread_atfork(&BeforeFork, &AfterForkInParent, &AfterForkInChild); }

  void Add(ForkSafeMutex* lock) {
    const std::lock_guard hold(mutex_);
    // Kept in rank order, each rank in the order its locks came.
    const auto at = std::upper_bound(locks_.begin(), locks_.end(), lock->rank(),
                                     [](LockRank rank, const ForkSafeMutex* other) { return rank < other->rank(); });
    locks_.insert(at, lock);
  }
  void Remove(ForkSafeMutex* lock) {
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
  void ReleaseAll() {
    for (auto it = locks_.rbegin(); it != locks_.rend(); ++it) (*it)->unlock();
  }

  std::mutex mutex_;
  std::vector<ForkSafeMutex*> locks_;
  std::vector<void (*)()> resets_;
};

// Never destroyed: locks of objects that live to the process's end stay registered to the end.
LockRegistry& Registry() {
  static auto* registry = new LockRegistry;
  return *registry;
}

void LockRegistry::BeforeFork() {
  LockRegistry& r = Registry();
  r.mutex_.lock();
  for (ForkSafeMutex* lock : r.locks_) lock->lock();
}

void LockRegistry::AfterForkInParent() {
  LockRegistry& r = Registry();
  r.ReleaseAll();
  r.mutex_.unlock();
}

void LockRegistry::AfterForkInChild() {
  LockRegistry& r = Registry();
  r.ReleaseAll();
  for (void (*reset)() : r.resets_) reset();
  r.mutex_.unlock();
}

// Made as the shared object loads, so that its fork handlers stand before any lock is first taken.
[[maybe_unused]] const LockRegistry& g_registered = Registry();

}  // namespace

ForkSafeMutex::ForkSafeMutex(LockRank rank) : rank_(rank) { Registry().Add(this); }

ForkSafeMutex::~ForkSafeMutex() { Registry().Remove(this); }

void ResetInForkedChild(void (*reset)()) { Registry().AddReset(reset); }

}  // namespace vx
