#include "engine/thread_state.h"

#include <atomic>

namespace vx::engine {
namespace {

// Trivially destructible, so it stays readable while the thread's other objects are torn down.
thread_local bool t_stateEnded = false;

std::atomic<uint64_t> g_lastThreadKey{0};
thread_local uint64_t t_threadKey = 0;

}  // namespace

void MarkThreadStateEnded() { t_stateEnded = true; }
bool ThreadStateEnded() { return t_stateEnded; }

uint64_t ThisThreadKey() {
  if (t_threadKey == 0) t_threadKey = ++g_lastThreadKey;
  return t_threadKey;
}

}  // namespace vx::engine
