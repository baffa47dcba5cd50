// Files written beside their target and put in its place only when complete, so that a writer
// that cannot finish (a failure, a full disk, a process killed by a signal) leaves the target as
// it was. Every writer of the library that replaces a file (documents, image saves, the format
// plug-in, icons, profiles, templates, the registry, FTP downloads) makes its file here, under one
// naming rule, one rule for what the replaced file keeps and one rule for leftovers:
//
// - The file is named after its target, visibly, saying what it is: "scan.pdf.vexiro-unfinished",
//   or "scan.pdf.vexiro-unfinished-2" and so on while other writers have the same target.
// - A target that is a symbolic link is followed: the file it names (through any chain of links)
//   is the one replaced, and the new file is written beside that file, so the link stays a link.
//   A link in a sticky folder every user may write (/tmp) is followed only where the kernel's
//   protected-symlinks rule lets an open follow it: when it belongs to the process's user or to
//   the folder's owner; elsewhere the write is refused (EACCES).
// - The file put in place keeps the permission bits of the file it replaces (a private 0600 file
//   stays 0600; it is made 0600 until then, so its data are never readable by more), and its owner
//   and group where the process may set them: a superuser keeps both, another process keeps the
//   group where it belongs to it, and else the new file is the writer's, which never fails the
//   write. A new target gets 0666 less the umask, as any new file. A file with several names (hard
//   links) is replaced at the name written only: the new file takes that name, and the other names
//   keep the old content, as a rename does; nothing is ever written into the old file.
// - Its writer holds an open-file-description lock on it for as long as it writes. The kernel
//   drops that lock when the writer's process ends, however it ends, so a file nobody holds is a
//   leftover of a writer that died (killed by SIGINT, say, which runs none of the library's code).
// - Leftovers are removed by the next write to the same target, which looks at that target's own
//   names only (at most kMostWritersOfOneTarget of them), never over the folder: a write costs the
//   same in a folder of a hundred thousand files as in an empty one. A file some process still
//   holds is never touched.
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

  // Makes the file beside the file `target` names (links followed), after removing leftovers of
  // the same target: created new, readable and writable, with the permission bits, owner and group
  // of the file it will replace as far as the process may set them (mode 0666 less the umask for
  // a new target). False with errno set when no file can be made there (the folder is missing or
  // refuses, the target names no file, a link may not be followed, ECANCELED once the process is
  // exiting on another thread: platform/kernel/exit_gate.h).
  bool Create(const std::string& target);
  bool IsOpen() const { return fd_ >= 0; }
  // Open for reading and writing, at offset 0 when created. Writers may also open Path() again
  // themselves: the file stays held through this descriptor until Commit or Abandon. A writer must
  // write into that file, never put another file at Path(): what the replaced file keeps was
  // given to this one.
  int Descriptor() const { return fd_; }
  const std::string& Path() const { return path_; }
  const std::string& Target() const { return target_; }
  // The file the commit replaces: the target with its links followed.
  const std::string& Destination() const { return destination_; }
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
  std::string target_, destination_, path_;
  int fd_ = -1;
};

// Whether `path` is an unfinished file that a live writer holds. A writer asked to write such a
// path writes into it where it is: its holder will put it in place (renaming another file over it
// would end the holder's claim on the name).
bool IsHeldUnfinishedFile(const std::string& path);

// Removes every unfinished file in `folder` that no process holds: a look over the whole folder,
// which no writer makes by itself (a host that wants a folder clean of other targets' leftovers
// calls it, once).
void RemoveLeftoverUnfinishedFiles(const std::string& folder);

// Writers of one target at the same time; past that many, a write is refused (EEXIST).
constexpr int kMostWritersOfOneTarget = 16;

}  // namespace vx::kernel
