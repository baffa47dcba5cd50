#include "process/helper_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace vximgplug {
namespace {

constexpr size_t kMostDescriptors = 4;
// Before pidfds had a file system of their own, every pidfd was the one anonymous inode.
constexpr long kAnonymousInodes = 0x09041934;

bool Identify(int fd, dev_t& device, ino_t& inode) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return false;
  device = info.st_dev;
  inode = info.st_ino;
  return true;
}

// The process a pidfd names, as /proc tells it (-1 once it ended, 0 where the descriptor is no
// pidfd: an eventfd, a timerfd or an epoll shares the inode); nothing where /proc cannot tell.
std::optional<pid_t> NamedProcess(int pidfd) {
  const std::string path = "/proc/self/fdinfo/" + std::to_string(pidfd);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[1024];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return std::nullopt;
  text[n] = '\0';
  const char* line = std::strstr(text, "\nPid:");
  if (!line) return 0;
  long pid = 0;
  if (std::sscanf(line + 5, "%ld", &pid) != 1) return std::nullopt;
  return static_cast<pid_t>(pid);
}

// Where pidfds share one inode, the process it names tells a pidfd of the helper's from another.
bool NamesProcess(int pidfd, pid_t pid) {
  struct statfs where {};
  if (fstatfs(pidfd, &where) != 0) return false;
  if (where.f_type != kAnonymousInodes) return true;
  const std::optional<pid_t> named = NamedProcess(pidfd);
  return !named || *named == pid || *named == -1;
}

}  // namespace

OwnedFd::OwnedFd(Fd fd, pid_t pid) : fd_(std::move(fd)), pid_(pid) {
  if (fd_.get() >= 0 && !Identify(fd_.get(), device_, inode_)) fd_.Close();
}

int OwnedFd::get() const {
  dev_t device = 0;
  ino_t inode = 0;
  if (fd_.get() < 0 || !Identify(fd_.get(), device, inode) || device != device_ || inode != inode_) return -1;
  if (pid_ > 0 && !NamesProcess(fd_.get(), pid_)) return -1;
  return fd_.get();
}

void OwnedFd::Close() {
  if (get() >= 0) fd_.Close();
  fd_.Forget();
}

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

int Fd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void Fd::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool SendPacket(int socket, const void* bytes, size_t size, const std::vector<int>& fds) {
  if (fds.size() > kMostDescriptors) return false;
  iovec io{const_cast<void*>(bytes), size};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostDescriptors)] = {};
  msghdr message{};
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  if (!fds.empty()) {
    message.msg_control = control;
    message.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
    std::memcpy(CMSG_DATA(c), fds.data(), sizeof(int) * fds.size());
  }
  ssize_t n;
  while ((n = sendmsg(socket, &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
  }
  return n == static_cast<ssize_t>(size);
}

ssize_t ReceivePacket(int socket, void* bytes, size_t capacity, std::vector<Fd>& fds, size_t maxFds) {
  fds.clear();
  iovec io{bytes, capacity};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostDescriptors)];
  msghdr message{};
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t n;
  while ((n = recvmsg(socket, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
  }
  if (n < 0) return -1;
  // Every descriptor that came is owned before anything is judged, so none stays open unasked.
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; ++i) {
      int fd;
      std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
      fds.emplace_back(fd);
    }
  }
  if ((message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 || fds.size() > maxFds) return -1;
  return n;
}

}  // namespace vximgplug
