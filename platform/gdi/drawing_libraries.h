// Every call the library makes into cairo and fontconfig (and FreeType through cairo's fonts) is
// made inside a DrawingLibraries scope. Those libraries keep process-wide state behind locks of
// their own (fontconfig's configuration, cairo's font maps, glyph caches and pattern caches), which
// a host's fork would leave held for good in the child if another thread was inside them then. The
// scopes share one lock of the library's (platform/kernel/fork_safe_mutex.h) that the forking
// thread takes whole: a fork waits until no thread is inside those libraries, so the child finds
// their locks free and may draw text, measure it and write documents at once.
//
// Scopes of different threads never wait for each other (they hold the lock shared); a scope
// waits only while a fork takes it. Scopes nest: only the outermost of a thread takes the lock.
// A scope is entered with no other lock of the fork's list held (the lock is of the first rank),
// and the thread that forks must not be inside one.
#pragma once

namespace vx::gdi {

class DrawingLibraries {
 public:
  DrawingLibraries();
  ~DrawingLibraries();
  DrawingLibraries(const DrawingLibraries&) = delete;
  DrawingLibraries& operator=(const DrawingLibraries&) = delete;
};

}  // namespace vx::gdi
