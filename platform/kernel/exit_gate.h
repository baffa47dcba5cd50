// The gate the library's work passes while the host may exit. A host may call exit, or return from
// main, while other threads save pictures and write documents; exit then runs the exit handlers
// and destructors of every shared object while those threads go on, and a write that met that
// tear-down half way would crash the host or corrupt its memory. So every save and document write
// passes this gate for as long as it runs, and the gate's exit handler (registered as the shared
// object loads, and again after each plug-in the library loads, so that it runs before theirs and
// before any destructor of the library) closes the gate and waits for the passes in flight on
// other threads to end: for at most kExitWaitForWrites. A pass asked for after that on another
// thread is refused, and its write fails without writing anything; the thread that runs exit
// still passes, since the handlers and destructors that follow run there in order (an engine's
// destructor finishing the document its host left open).
//
// A pass still in flight when that time is up is not waited for any longer, nor left to meet the
// tear-down: the process ends there, with the status exit was given (the standard streams
// flushed), as _exit would end it, and the exit handlers and destructors that had not run yet do
// not run. The unfinished write's file beside its target is left (platform/kernel/
// unfinished_files.h: the next write to the target removes it), and the target keeps what it had.
//
// Self-contained (POSIX only): the format plug-in compiles it in as well, for its own gate.
#pragma once
#include <chrono>

namespace vx::kernel {

// How long exit waits for the passes in flight.
constexpr std::chrono::seconds kExitWaitForWrites{10};

// Passing the gate for the life of the object, when it is open. Passes nest.
class ExitGatePass {
 public:
  ExitGatePass();
  ~ExitGatePass();
  ExitGatePass(const ExitGatePass&) = delete;
  ExitGatePass& operator=(const ExitGatePass&) = delete;
  explicit operator bool() const { return passed_; }

 private:
  bool passed_;
};

// Whether a pass asked for on this thread now would be refused: the process is exiting, on
// another thread.
bool ExitGateTurnsAway();

// Registers the gate's exit handler once more, so that it runs before every exit handler and
// destructor registered until now (a plug-in just loaded, with its own).
void RegisterExitGateAgain();

// Runs `finish` in the exit handler once the passes in flight ended (at most a few: for work the
// library finishes at exit, such as multi-page files a host left open).
void FinishAtExit(void (*finish)());

}  // namespace vx::kernel
