#include "platform/kernel/unfinished_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/kernel/fork_safe_mutex.h"
#include "platform/kernel/whole_writes.h"

namespace vx::kernel {
namespace {

constexpr std::string_view kMark = ".vexiro-unfinished";
// Writers of one target at the same time; past that many, a save is refused rather than looked
// for a name without end.
constexpr int kMostWritersOfOneTarget = 64;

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

// The folders this process has written into, by device, number and birth time. Never destroyed:
// writers on other threads may still ask while the process exits.
struct VisitedFolders {
  using Key = std::tuple<uint32_t, uint32_t, uint64_t, int64_t, uint32_t>;
  ForkSafeMutex mutex{LockRank::kVisitedFolders};
  std::set<Key> keys;
};

VisitedFolders& Visited() {
  static auto* visited = new VisitedFolders;
  return *visited;
}

// Made as the library loads, so that a fork never finds it half made.
[[maybe_unused]] const VisitedFolders& g_visited = Visited();

// Whether this process writes into `folder` for the first time. A folder removed and made again
// may get the number of the old one, so its birth time takes part where the file system keeps one.
bool FirstVisit(const std::string& folder) {
  struct statx info {};
  if (::statx(AT_FDCWD, folder.empty() ? "." : folder.c_str(), 0, STATX_INO | STATX_BTIME, &info) != 0) return false;
  const bool born = (info.stx_mask & STATX_BTIME) != 0;
  const VisitedFolders::Key key{info.stx_dev_major, info.stx_dev_minor, info.stx_ino,
                                born ? info.stx_btime.tv_sec : 0, born ? info.stx_btime.tv_nsec : 0u};
  VisitedFolders& visited = Visited();
  const std::lock_guard lock(visited.mutex);
  return visited.keys.insert(key).second;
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
  const std::string folder = FolderOf(target), name = NameOf(target);
  if (name.empty() || name == "." || name == "..") {
    errno = name.empty() ? ENOENT : EISDIR;
    return false;
  }
  if (FirstVisit(folder)) RemoveLeftoverUnfinishedFiles(folder);
  for (int slot = 1; slot <= kMostWritersOfOneTarget; ++slot) {
    const std::string path = folder + UnfinishedName(name, slot);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
      RemoveIfLeftOver(path);
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }
    if (fd < 0) {
      if (errno == EEXIST) continue;  // a live writer's
      return false;
    }
    // Another process's look over the folder may have taken the file between its making and its
    // lock: then it is gone, or going, and the next name serves.
    if (Hold(fd) && StillNamed(fd, path)) {
      fd_ = fd;
      path_ = path;
      target_ = target;
      return true;
    }
    ::close(fd);
  }
  errno = EEXIST;
  return false;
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
    placed = existing == Existing::Replace ? ::rename(path_.c_str(), target_.c_str()) == 0
                                           : PlaceWithoutReplacing(path_, target_);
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
