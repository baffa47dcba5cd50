// Files written beside their target and put in its place only when complete, so that a writer
// that cannot finish (a failure, a full disk, a process killed by a signal) leaves the target as
// it was. Every such writer of the library (documents, image saves, the format plug-in, FTP
// downloads) makes its file here, under one naming rule and one rule for leftovers:
//
// - The file is named after its target, visibly, saying what it is: "scan.pdf.vexiro-unfinished",
//   or "scan.pdf.vexiro-unfinished-2" and so on while other writers have the same target.
// - Its writer holds an open-file-description lock on it for as long as it writes. The kernel
//   drops that lock when the writer's process ends, however it ends, so a file nobody holds is a
//   leftover of a writer that died (killed by SIGINT, say, which runs none of the library's code).
// - Leftovers are removed by the next write to the same target, and, the first time a process
//   writes into a folder, by a look over the whole folder. A file some process still holds is
//   never touched.
//
// Self-contained (POSIX only), so that the format plug-in, a shared object of its own, compiles it
// in and follows the same rules.
#pragma once
#include <cstddef>
#include <string>

namespace vx::kernel {

class UnfinishedFile {
 public:
  UnfinishedFile() = default;
  UnfinishedFile(const UnfinishedFile&) = delete;
  UnfinishedFile& operator=(const UnfinishedFile&) = delete;
  // A file neither committed nor abandoned is abandoned.
  ~UnfinishedFile();

  // Makes the file beside `target` (created new, readable and writable, mode 0666 less the
  // umask), after removing leftovers of the same target. False with errno set when no file can be
  // made there (the folder is missing or refuses, the target names no file).
  bool Create(const std::string& target);
  bool IsOpen() const { return fd_ >= 0; }
  // Open for reading and writing, at offset 0 when created. Writers may also open Path() again
  // themselves: the file stays held through this descriptor until Commit or Abandon.
  int Descriptor() const { return fd_; }
  const std::string& Path() const { return path_; }
  const std::string& Target() const { return target_; }
  // Writes all `size` bytes at the descriptor's offset, resuming after interruptions; false with
  // errno set when they do not all reach the file.
  bool Write(const void* data, size_t size);

  enum class Existing { Replace, Keep };
  // Puts the file in the target's place: its data synced to the disk first when `sync` is set,
  // then renamed over the target (Replace), or only where no file of that name exists (Keep, which
  // fails with EEXIST otherwise). On failure the file is removed and errno tells why.
  bool Commit(Existing existing, bool sync);
  // Removes the file.
  void Abandon();

 private:
  std::string target_, path_;
  int fd_ = -1;
};

// Whether `path` is an unfinished file that a live writer holds. A writer asked to write such a
// path writes into it where it is: its holder will put it in place (renaming another file over it
// would end the holder's claim on the name).
bool IsHeldUnfinishedFile(const std::string& path);

// Removes every unfinished file in `folder` that no process holds.
void RemoveLeftoverUnfinishedFiles(const std::string& folder);

}  // namespace vx::kernel
