// Objects that belong to the thread that made them. Their state lives with that thread (an
// engine's images, its platform start, its encoders), so a call made on another thread would
// find another thread's state and half work. Dispatch asks such a class whether a call comes
// from another thread before anything else, and refuses it with ObjectBusy: every member, from
// the first call, whatever reaches it by name (scripts, the Imaging control, COM hosts).
#pragma once
#include <functional>
#include <typeindex>

namespace vx::control {

using ForeignThreadTest = std::function<bool(const void* self)>;
void AddForeignThreadTest(std::type_index cls, ForeignThreadTest test);
// The test of the class, or null when its objects may be called from any thread.
const ForeignThreadTest* ForeignThreadTestOf(std::type_index cls);

}  // namespace vx::control
