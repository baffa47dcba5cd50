#include "helper/fault_guard.h"

#include <setjmp.h>
#include <signal.h>

#include "process/child_process.h"

namespace vximgplug {
namespace {

sigjmp_buf faultReturn;
volatile sig_atomic_t guarding = 0;

// A fault outside a guarded read is the decoder's, on the file it decodes.
void OnFault(int) {
  if (!guarding) LeaveRefusing();
  siglongjmp(faultReturn, 1);
}

void InstallOnce() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = OnFault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_NODEFER;
    sigaction(SIGSEGV, &action, nullptr);
    sigaction(SIGBUS, &action, nullptr);
    return true;
  }();
  (void)installed;
}

}  // namespace

bool ReadWithoutFault(const std::function<void()>& read) {
  InstallOnce();
  if (sigsetjmp(faultReturn, 1) != 0) {
    guarding = 0;
    return false;
  }
  guarding = 1;
  read();
  guarding = 0;
  return true;
}

}  // namespace vximgplug
