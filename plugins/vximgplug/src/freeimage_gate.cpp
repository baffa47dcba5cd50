#include "freeimage_gate.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/kernel/fork_safe_mutex.h"

namespace vximgplug {
namespace {

std::atomic<bool> g_closed{false};
std::atomic<int> g_inFlight{0};
// Calls in flight on this thread: exit may be called from within one (a signal handler's), and
// the handler then waits only for the other threads'.
thread_local int t_inFlight = 0;

void CloseGate() {
  g_closed.store(true);
  while (g_inFlight.load() > t_inFlight) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A child of a fork has only the thread that forked: the calls other threads had in flight are
// not its own.
void CountOnlyThisThread() { g_inFlight.store(t_inFlight); }

[[maybe_unused]] const bool g_registered = [] {
  std::atexit(CloseGate);
  vx::ResetInForkedChild(CountOnlyThisThread);
  return true;
}();

}  // namespace

FreeImageInHost::FreeImageInHost() {
  g_inFlight.fetch_add(1);
  passed_ = !g_closed.load();
  if (passed_) {
    ++t_inFlight;
  } else {
    g_inFlight.fetch_sub(1);
  }
}

FreeImageInHost::~FreeImageInHost() {
  if (!passed_) return;
  --t_inFlight;
  g_inFlight.fetch_sub(1);
}

}  // namespace vximgplug
