// The host's calls into FreeImage's format plug-ins pass one gate. libfreeimage tears its list of
// format plug-ins down in its own shared-object destructor at exit, while other threads of the
// host may still be loading or saving. The plug-in compiles in the library's exit gate
// (platform/kernel/exit_gate.h), an instance of its own: its exit handler, registered as the
// plug-in loads (after libfreeimage's constructors ran, so that it runs before that destructor),
// closes the gate and waits for the calls in flight to end, for at most the gate's bound, after
// which the process ends at once rather than let a call meet the tear-down; a call the closed gate
// turns away fails.
#pragma once
#include "platform/kernel/exit_gate.h"

namespace vximgplug {

// Passing the gate for the life of the object, when it is open.
using FreeImageInHost = vx::kernel::ExitGatePass;

}  // namespace vximgplug
