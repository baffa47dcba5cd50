// Work done in a decoding helper process, started once and reused (helper_launch.h says how it
// starts). Pixel rows come back through a window of memory the host and helper share, the rest of
// the answer through a memory file. FreeImage's decoders crash or hang on damaged files; running
// them apart keeps the host alive without paying a process per file. A helper that refuses a file
// (its decoder failed or crashed on it) says so and leaves, and is replaced at once; its death is
// never reported as the host's: crash handlers the host (or a fuzzing harness) installed are
// replaced in the helper, which leaves only through _exit.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/kernel/whole_writes.h"

namespace vximgplug {

using Deadline = std::chrono::steady_clock::time_point;

using vx::kernel::WriteAll;

// Reads exactly `size` bytes before the deadline.
bool ReadAll(int fd, void* data, size_t size, Deadline deadline);

// Defined by the requests' dispatcher, run in the helper: answers `request` by writing to `reply`
// and reading the file `source`. False refuses the file; the helper then leaves, taking whatever
// its decoders leaked with it.
bool ServeRequest(const std::vector<uint8_t>& request, int reply, int source);

// Memory the host and each helper both see for the helper's whole life (a memory file the helper
// makes and passes to the host): a window for bulk data the helper passes while serving, of which
// a note tells the host. It is smaller only where a hard file-size limit holds the memory file
// below it, down to kLeastSharedBytes; a helper that cannot have that much does not start.
constexpr size_t kSharedBytes = size_t{2} << 20;
constexpr size_t kLeastSharedBytes = size_t{64} << 10;

// In the helper, while serving: its window and the window's size, and a short note (at most
// kMaxNoteBytes) to the host, which answers once it has acted on it. False when the host declined
// it or is gone.
uint8_t* SharedWithHost();
size_t WindowBytes();
constexpr size_t kMaxNoteBytes = 120;
bool TellHost(const void* note, size_t size);
// The same, without waiting for the answer, which none comes to: for a note after which the helper
// writes nothing to the window the host still reads, so that a small picture costs one round trip
// to the host, not three. A host that declines it fails the call all the same.
bool NotifyHost(const void* note, size_t size);

// The window as the host sees it.
struct SharedWindow {
  const uint8_t* bytes;
  size_t size;
};

// In the host: acts on a note the helper sent while serving, its window beside it; false fails
// the call.
using NoteHandler = std::function<bool(const uint8_t* note, size_t size, SharedWindow window)>;

// How one request to a decoding helper ended: served, refused by what the file holds (the helper
// then leaves), or failed for want of a helper, for which LastHelperFailure says why. A helper lost
// on the way (killed, or found stopped) is replaced and the request tried once more on the new one;
// a second loss cuts the request off, as does its deadline.
enum class Served { kDone, kRefused, kFailed };

// Has a helper serve `request`, answering its notes through `onNote` (none are taken without
// one), then runs `consume` here over what it wrote to the reply; `consume` failing refuses the
// request. Both run again from the start when the request is tried once more. A `source` below 0
// (a file the host could not open) is refused, unless the opening recorded a failure of its own.
Served RunInHelper(const std::vector<uint8_t>& request, int source,
                   const std::function<bool(int fd, Deadline)>& consume, const NoteHandler& onNote = nullptr);

// Why the last request this thread made went unserved, since ForgetHelperFailure.
enum class HelperFailure : int32_t {
  kNone = 0,            // served, or refused by the file
  kProgramMissing = 1,  // no helper program beside the plug-in
  kRefused = 2,         // the system refused a process, a descriptor or the helper's files
  kNoMemory = 3,        // the system had no memory for a process, or the host for the answer
  kCutOff = 4,          // the helper passed the deadline, or it and the one that took over were lost
};

HelperFailure LastHelperFailure();
void ForgetHelperFailure();
// For the host's own steps around a request: its file could not be opened (`error` an errno;
// only a want of descriptors or memory is recorded), or its answer found no memory here.
void NoteOpenFailure(int error);
void NoteHostOutOfMemory();

// In the helper: the host is told the file is refused, and the helper leaves. Safe in a signal
// handler: a decoder that crashes refuses its file.
[[noreturn]] void LeaveRefusing();

}  // namespace vximgplug
