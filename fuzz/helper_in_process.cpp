// The decoding helper's side of its link to the host, for the fuzz target that runs the helper's
// decoding in its own process: the window is a block of this process's heap (so that the
// sanitizer bounds every row written into it), the host takes every note at once, and a helper
// that would leave refusing its file jumps back to the harness instead. As in the helper, a fault
// inside a decoding library (FreeImage, libtiff, libjpeg ...: code no sanitizer sees) refuses the
// file; a fault in the plug-in's own code, which the sanitizers do see, stays a crash.
#include "fuzz/helper_in_process.h"

#include <dlfcn.h>
#include <signal.h>
#include <ucontext.h>

#include <csetjmp>
#include <cstdlib>
#include <memory>

#include "process/child_process.h"

namespace {

std::unique_ptr<uint8_t[]> g_window;
sigjmp_buf* g_refusal = nullptr;
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction g_crashReports[std::size(kFaults)];

const void* FaultAddress(void* context) {
#if defined(__x86_64__)
  return reinterpret_cast<const void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#else
  (void)context;
  return nullptr;
#endif
}

bool InThisProgram(const void* address) {
  static Dl_info own{};
  static const bool known = dladdr(reinterpret_cast<const void*>(&InThisProgram), &own) != 0;
  Dl_info info{};
  return !known || !address || !dladdr(address, &info) || info.dli_fbase == own.dli_fbase;
}

// A library's fault while a request is served refuses the file; any other goes back to the
// handler that reports crashes, which meets it when the instruction runs again.
void OnFault(int signal, siginfo_t*, void* context) {
  if (g_refusal && !InThisProgram(FaultAddress(context))) siglongjmp(*g_refusal, 1);
  for (size_t i = 0; i < std::size(kFaults); ++i)
    if (kFaults[i] == signal) sigaction(signal, &g_crashReports[i], nullptr);
}

// After the fuzzing engine set its own handlers, which the faults of this program still reach.
void RefuseLibraryFaults() {
  static const bool installed = [] {
    struct sigaction refuse {};
    refuse.sa_sigaction = OnFault;
    refuse.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&refuse.sa_mask);
    for (size_t i = 0; i < std::size(kFaults); ++i) sigaction(kFaults[i], &refuse, &g_crashReports[i]);
    return true;
  }();
  (void)installed;
}

}  // namespace

namespace vximgplug {

uint8_t* SharedWithHost() {
  if (!g_window) g_window = std::make_unique<uint8_t[]>(kSharedBytes);
  return g_window.get();
}

size_t WindowBytes() { return kSharedBytes; }

bool TellHost(const void*, size_t size) { return size <= kMaxNoteBytes; }

bool NotifyHost(const void*, size_t size) { return size <= kMaxNoteBytes; }

void LeaveRefusing() {
  if (g_refusal) siglongjmp(*g_refusal, 1);
  std::abort();
}

}  // namespace vximgplug

namespace fuzz_helper {

bool ServedOrRefused(const std::vector<uint8_t>& request, int reply, int source) {
  RefuseLibraryFaults();
  sigjmp_buf refusal;
  if (sigsetjmp(refusal, 1) != 0) {
    g_refusal = nullptr;
    return false;
  }
  g_refusal = &refusal;
  const bool served = vximgplug::ServeRequest(request, reply, source);
  g_refusal = nullptr;
  return served;
}

}  // namespace fuzz_helper
