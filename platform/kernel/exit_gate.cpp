#include "platform/kernel/exit_gate.h"

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <thread>

#include "platform/kernel/fork_safe_mutex.h"

namespace vx::kernel {
namespace {

std::atomic<bool> g_closed{false};
std::atomic<int> g_inFlight{0};
// Passes held by this thread: exit may be called from within one (a signal handler's, a host's
// callback), and the handler then waits only for the other threads'.
thread_local int t_inFlight = 0;
// The thread that runs exit: the handlers and destructors after the gate's run there, in order,
// and what they write (a document an engine left open finished by its destructor) still passes.
thread_local bool t_exiting = false;

// Work finished at exit once the passes ended; a fixed array, so that nothing of it is torn down.
constexpr size_t kMostFinishers = 4;
std::array<std::atomic<void (*)()>, kMostFinishers> g_finishers{};
std::atomic<bool> g_finished{false};

[[noreturn]] void EndNow(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::clog.flush();
  std::fflush(nullptr);
  ::_exit(status);
}

void CloseAndWait(int status, void*) {
  t_exiting = true;
  g_closed.store(true);
  const auto deadline = std::chrono::steady_clock::now() + kExitWaitForWrites;
  while (g_inFlight.load() > t_inFlight) {
    if (std::chrono::steady_clock::now() >= deadline) EndNow(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (g_finished.exchange(true)) return;
  for (auto& finisher : g_finishers)
    if (void (*finish)() = finisher.load()) finish();
}

// A child of a fork has only the thread that forked: the passes other threads held are not its own.
void CountOnlyThisThread() { g_inFlight.store(t_inFlight); }

[[maybe_unused]] const bool g_registered = [] {
  ::on_exit(CloseAndWait, nullptr);
  ResetInForkedChild(CountOnlyThisThread);
  return true;
}();

}  // namespace

ExitGatePass::ExitGatePass() {
  g_inFlight.fetch_add(1);
  passed_ = !g_closed.load() || t_exiting;
  if (passed_) {
    ++t_inFlight;
  } else {
    g_inFlight.fetch_sub(1);
  }
}

ExitGatePass::~ExitGatePass() {
  if (!passed_) return;
  --t_inFlight;
  g_inFlight.fetch_sub(1);
}

bool ExitGateTurnsAway() { return g_closed.load() && !t_exiting; }

void RegisterExitGateAgain() { ::on_exit(CloseAndWait, nullptr); }

void FinishAtExit(void (*finish)()) {
  for (auto& finisher : g_finishers) {
    void (*none)() = nullptr;
    if (finisher.compare_exchange_strong(none, finish)) return;
  }
}

}  // namespace vx::kernel
