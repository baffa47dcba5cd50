#include "platform/kernel/unfinished_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/kernel/exit_gate.h"
#include "platform/kernel/whole_writes.h"

namespace vx::kernel {
namespace {

constexpr std::string_view kMark = ".vexiro-unfinished";

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name of writer `slot`'s file (1 for the first), within the longest name a folder takes: a
// long target name is shortened, at a character boundary, to leave room for the mark.
std::string UnfinishedName(const std::string& name, int slot) {
  std::string mark(kMark);
  if (slot > 1) mark += "-" + std::to_string(slot);
  std::string kept = name;
  if (kept.size() + mark.size() > NAME_MAX) {
    size_t length = NAME_MAX - mark.size();
    while (length > 0 && (static_cast<unsigned char>(kept[length]) & 0xC0) == 0x80) --length;
    kept.resize(length);
  }
  return kept + mark;
}

bool HasUnfinishedName(std::string_view name) {
  const size_t at = name.rfind(kMark);
  if (at == std::string_view::npos || at == 0) return false;
  const std::string_view slot = name.substr(at + kMark.size());
  if (slot.empty()) return true;
  if (slot.size() < 2 || slot[0] != '-') return false;
  return slot.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
}

struct flock WholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;
}

// Whether `path` still names the file open at `fd` (a writer may have put it in place, or a look
// over the folder removed it, since it was opened).
bool StillNamed(int fd, const std::string& path) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// The writer's claim on its file. Where the file system has no such locks the file is written
// all the same; looks over the folder cannot lock it either, so they leave it alone.
bool Hold(int fd) {
  struct flock lock = WholeFile(F_WRLCK);
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
  return errno != EAGAIN && errno != EACCES;
}

int OpenToLook(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// A read lock cannot be had while a writer holds its file, so having one shows the writer is gone.
void RemoveIfLeftOver(const std::string& path) {
  const int fd = OpenToLook(path);
  if (fd < 0) return;
  struct stat info {};
  struct flock lock = WholeFile(F_RDLCK);
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
      ::fcntl(fd, F_OFD_SETLK, &lock) == 0 && StillNamed(fd, path))
    ::unlink(path.c_str());
  ::close(fd);
}

// As many links as the kernel follows in one path.
constexpr int kMostLinksFollowed = 40;

// Whether a link (`link` its own status) standing in `folder` may be followed: the kernel's rule
// for opening through links in sticky folders that every user may write (fs.protected_symlinks),
// where a link of another user could send a write anywhere that user chose.
bool MayFollow(const std::string& folder, const struct stat& link) {
  struct stat holder {};
  if (::stat(folder.empty() ? "." : folder.c_str(), &holder) != 0) return true;
  if ((holder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return link.st_uid == ::geteuid() || link.st_uid == holder.st_uid;
}

// The file `target` names once its links are followed: itself when it is no link (or names
// nothing yet). False with errno set for a loop, a link that may not be followed, or one that
// names a folder.
bool FollowLinks(const std::string& target, std::string& destination) {
  destination = target;
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (::lstat(destination.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    const std::string folder = FolderOf(destination);
    if (hops == kMostLinksFollowed) {
      errno = ELOOP;
      return false;
    }
    if (!MayFollow(folder, info)) {
      errno = EACCES;
      return false;
    }
    char named[PATH_MAX];
    const ssize_t length = ::readlink(destination.c_str(), named, sizeof named);
    if (length < 0) return false;
    if (length == 0 || static_cast<size_t>(length) >= sizeof named) {
      errno = length == 0 ? ENOENT : ENAMETOOLONG;
      return false;
    }
    const std::string_view link(named, static_cast<size_t>(length));
    destination = link.front() == '/' ? std::string(link) : folder + std::string(link);
  }
}

// The replaced file's owner, group and permission bits on the file that takes its place, as far
// as the process may set them; none of it ever fails the write. The owner and group go first:
// changing them may clear mode bits. Set-user and set-group-ID bits are not carried over, as a
// write into the old file by an ordinary user clears them.
void TakeOver(int fd, const struct stat& old) {
  struct stat made {};
  if (::fstat(fd, &made) != 0) return;
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0 &&
      made.st_gid != old.st_gid)
    (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  (void)::fchmod(fd, old.st_mode & 0777);
}

// Makes the file at `path` and holds it; -1 with errno set when it cannot be (EEXIST: another
// writer's, or a leftover that could not be removed).
int MakeHeld(const std::string& path, mode_t mode) {
  constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(path.c_str(), kFlags, mode);
  if (fd < 0 && errno == EEXIST) {
    RemoveIfLeftOver(path);
    fd = ::open(path.c_str(), kFlags, mode);
  }
  if (fd < 0) return -1;
  // Another process's look over the folder may have taken the file between its making and its
  // lock: then it is gone, or going, and the next name serves.
  if (Hold(fd) && StillNamed(fd, path)) return fd;
  ::close(fd);
  errno = EEXIST;
  return -1;
}

// Puts `from` at `to` unless a file of that name exists.
bool PlaceWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system that cannot rename so: a second name, which no existing file gives way to.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

UnfinishedFile::~UnfinishedFile() { Abandon(); }

bool UnfinishedFile::Create(const std::string& target) {
  Abandon();
  std::string destination;
  if (target.empty()) {
    errno = ENOENT;
    return false;
  }
  // Nothing new is written once the process is exiting.
  if (ExitGateTurnsAway()) {
    errno = ECANCELED;
    return false;
  }
  if (!FollowLinks(target, destination)) return false;
  const std::string folder = FolderOf(destination), name = NameOf(destination);
  if (name.empty() || name == "." || name == "..") {
    errno = name.empty() ? ENOENT : EISDIR;
    return false;
  }
  struct stat old {};
  const bool replaces = ::lstat(destination.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // Every name of the target's writers is looked at: the first free one is taken, and leftovers
  // under the others go, so that a writer killed under any of them is cleaned up by the next.
  int fd = -1;
  std::string path;
  for (int slot = 1; slot <= kMostWritersOfOneTarget; ++slot) {
    const std::string candidate = folder + UnfinishedName(name, slot);
    if (fd >= 0) {
      RemoveIfLeftOver(candidate);
      continue;
    }
    // Private until it takes over what the replaced file had.
    fd = MakeHeld(candidate, replaces ? 0600 : 0666);
    if (fd >= 0) {
      path = candidate;
    } else if (errno != EEXIST) {
      return false;
    }
  }
  if (fd < 0) {
    errno = EEXIST;
    return false;
  }
  if (replaces) TakeOver(fd, old);
  fd_ = fd;
  path_ = path;
  target_ = target;
  destination_ = destination;
  return true;
}

bool UnfinishedFile::Write(const void* data, size_t size) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  return WriteAll(fd_, data, size);
}

bool UnfinishedFile::Commit(Existing existing, bool sync) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  bool placed = !sync || ::fsync(fd_) == 0;
  // Renamed while still held, so that no look over the folder takes it for a leftover on the way.
  if (placed)
    placed = existing == Existing::Replace ? ::rename(path_.c_str(), destination_.c_str()) == 0
                                           : PlaceWithoutReplacing(path_, destination_);
  if (!placed) {
    const int error = errno;
    Abandon();
    errno = error;
    return false;
  }
  ::close(fd_);
  fd_ = -1;
  path_.clear();
  return true;
}

void UnfinishedFile::Abandon() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
  path_.clear();
}

bool IsHeldUnfinishedFile(const std::string& path) {
  if (!HasUnfinishedName(NameOf(path))) return false;
  const int fd = OpenToLook(path);
  if (fd < 0) return false;
  struct stat info {};
  struct flock lock = WholeFile(F_WRLCK);
  const bool held = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::fcntl(fd, F_OFD_GETLK, &lock) == 0 &&
                    lock.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

void RemoveLeftoverUnfinishedFiles(const std::string& folder) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  while (const dirent* entry = ::readdir(dir))
    if (HasUnfinishedName(entry->d_name)) RemoveIfLeftOver(prefix + entry->d_name);
  ::closedir(dir);
}

}  // namespace vx::kernel
