#include "process/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
// glibc 2.36 declares these without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/kernel/fork_safe_mutex.h"
#include "process/helper_launch.h"
#include "process/helper_socket.h"

namespace vximgplug {
namespace {

constexpr auto kTimeLimit = std::chrono::seconds(20);
// A helper killed is gone within this time unless the system is stuck.
constexpr int kDeathTimeLimitMs = 5000;
// How often a request that is taking a while looks whether its helper was stopped (SIGSTOP, a
// debugger): a stopped helper is lost, not slow, and the request goes to another at once.
constexpr auto kStopCheckInterval = std::chrono::milliseconds(250);
// FreeImage leaks on some error paths and keeps caches. A helper that failed leaves with what it
// leaked, and one whose memory grew past its bound leaves once it has answered; this many
// requests bound whatever else a long life might gather, at a start (a program and its libraries
// loaded) per thousands of loads.
constexpr int kRequestsPerHelper = 4096;

thread_local HelperFailure t_failure = HelperFailure::kNone;
thread_local bool t_hostOutOfMemory = false;

// A file by what it is: where it lies, and its size and last change, so that a file written anew
// under the same number is another.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  struct timespec changed {};
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

std::optional<FileIdentity> IdentityOf(int fd) {
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// The file a helper last refused on this thread. One load asks helpers more than once (whether
// the plug-in reads the file, then its pixels); a file a helper already refused keeps that
// verdict when no helper can be had for the next question (a process limit that the refusing
// helper's own end has not yet given back), instead of answering for want of a helper.
thread_local std::optional<FileIdentity> t_refusedFile;

// Idle helpers kept for loads on many threads at once: as many as threads may load at once on
// this machine, bounded, so that threads loading together seldom wait for a helper to start.
size_t IdleHelpersKept() {
  static const size_t kept = std::clamp<size_t>(2 * std::thread::hardware_concurrency(), 4, 64);
  return kept;
}

// Whether the process is stopped, as /proc tells it (false where it cannot tell). A pid reused
// by now names a process that is not the helper; the helper is then gone, and a request found
// lost for it is tried again all the same.
bool Stopped(pid_t pid) {
  FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re");
  if (!stat) return false;
  char line[512] = {};
  const bool read = std::fgets(line, sizeof line, stat) != nullptr;
  std::fclose(stat);
  const char* end = read ? std::strrchr(line, ')') : nullptr;
  return end && end[1] == ' ' && end[2] == 'T';
}

// How one attempt at a request ended.
enum class Answer { kServed, kRefused, kDeclined, kLost, kOverdue };

// A started helper: the host's end of the socket to it, the pidfd it is signalled through, and
// the window it shares with the host.
class Helper {
 public:
  static std::unique_ptr<Helper> Start(HelperFailure& why);
  ~Helper();
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;
  // Sends the request, then answers the helper's notes until it served it, before the deadline.
  Answer Serve(const std::vector<uint8_t>& request, int reply, int source, Deadline deadline,
               const NoteHandler& onNote);
  // Killed, and gone once this returns: it writes nothing more.
  void Kill();
  bool Worn() const { return leaving_ || served_ >= kRequestsPerHelper; }
  // An idle helper says nothing until asked: anything to read, or the end of its socket, means it
  // is gone (killed, or out of memory while it waited). So is one whose socket this process no
  // longer holds: the host closed it behind the library's back.
  bool Gone() const;
  // Started by another process that forked from the one that started it.
  bool Inherited() const { return owner_ != getpid(); }
  // Such a helper, its socket and its window are the other process's: this one neither signals it
  // nor closes or unmaps what it may have reused the numbers and addresses of.
  void Abandon() {
    socket_.Forget();
    process_.Forget();
    window_ = nullptr;
  }

 private:
  explicit Helper(LaunchedHelper launched)
      : socket_(std::move(launched.socket), 0), process_(std::move(launched.process), launched.pid),
        pid_(launched.pid), window_(launched.window), windowBytes_(launched.windowBytes), owner_(getpid()) {}
  bool Send(const std::vector<uint8_t>& request, int reply, int source);
  OwnedFd socket_;
  OwnedFd process_;
  pid_t pid_;
  uint8_t* window_;
  size_t windowBytes_;
  pid_t owner_;
  int served_ = 0;
  bool leaving_ = false;  // it said it leaves after its last answer
  bool killed_ = false;
};

std::unique_ptr<Helper> Helper::Start(HelperFailure& why) {
  LaunchedHelper launched;
  why = LaunchHelper(launched);
  if (why != HelperFailure::kNone) {
    if (launched.window) munmap(launched.window, launched.windowBytes);
    return nullptr;
  }
  return std::unique_ptr<Helper>(new Helper(std::move(launched)));
}

// A helper let go is killed, not told to leave: a process forked from the host holds copies of
// the host's end of the socket until it exits or runs another program, so the end of file a
// close would give may never come.
Helper::~Helper() {
  Kill();
  socket_.Close();
  process_.Close();
  if (window_) munmap(window_, windowBytes_);
}

// Through the pidfd alone, which names this helper whoever reaped what: no other process can
// ever receive the signal. The pidfd becomes readable when the helper has ended.
void Helper::Kill() {
  const int process = process_.get();
  if (killed_ || process < 0) return;
  killed_ = true;
  if (pidfd_send_signal(process, SIGKILL, nullptr, 0) != 0) return;
  pollfd pfd{process, POLLIN, 0};
  while (poll(&pfd, 1, kDeathTimeLimitMs) < 0 && errno == EINTR) {
  }
}

bool Helper::Gone() const {
  const int socket = socket_.get();
  if (socket < 0) return true;
  pollfd pfd{socket, POLLIN, 0};
  return poll(&pfd, 1, 0) != 0;
}

bool Helper::Send(const std::vector<uint8_t>& request, int reply, int source) {
  const int socket = socket_.get();
  if (socket < 0 || request.size() > kMaxRequestBytes) return false;
  const RequestHead head{static_cast<uint32_t>(request.size()), 2u};
  std::vector<uint8_t> packet(sizeof head);
  std::memcpy(packet.data(), &head, sizeof head);
  packet.insert(packet.end(), request.begin(), request.end());
  ++served_;
  return SendPacket(socket, packet.data(), packet.size(), {reply, source});
}

// Notes are answered as they come; the deadline covers them and the whole serving alike.
Answer Helper::Serve(const std::vector<uint8_t>& request, int reply, int source, Deadline deadline,
                     const NoteHandler& onNote) {
  if (!Send(request, reply, source)) return Answer::kLost;  // it died since it was taken
  const int socket = socket_.get();
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return Answer::kOverdue;
    const auto wait = std::min<std::chrono::steady_clock::duration>(deadline - now, kStopCheckInterval);
    pollfd pfd{socket, POLLIN, 0};
    const int ready = poll(&pfd, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Answer::kLost;
    if (ready == 0) {
      if (Stopped(pid_)) return Answer::kLost;
      continue;
    }
    uint8_t message[1 + kMaxNoteBytes];
    const ssize_t n = recv(socket, message, sizeof message, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 1) return Answer::kLost;  // the end of its socket: it died without a word
    if (n == 1 && (message[0] == kServed || message[0] == kServedLeaving)) {
      leaving_ = message[0] == kServedLeaving;
      return Answer::kServed;
    }
    if (n == 1 && message[0] == kRefusedLeaving) return Answer::kRefused;
    const bool answered = message[0] == kNote;
    if (!(answered || message[0] == kNoteUnanswered) || !onNote ||
        !onNote(message + 1, static_cast<size_t>(n - 1), SharedWindow{window_, windowBytes_}))
      return Answer::kDeclined;
    if (answered && send(socket, &kNoteTaken, 1, MSG_NOSIGNAL) != 1) return Answer::kLost;
  }
}

// Helpers waiting for work. A replacement is started as soon as one is let go, so the host holds
// the same descriptors and processes before and after any load, failed or not, when it can; a
// replacement that cannot start fails no request (the next one starts a helper, or says why not).
class HelperPool {
 public:
  // An idle helper that died while it waited is let go here, so that its death fails no load.
  std::unique_ptr<Helper> Take(HelperFailure& why) {
    for (;;) {
      std::unique_ptr<Helper> helper;
      {
        std::lock_guard lock(mutex_);
        ForgetInherited();
        if (idle_.empty()) break;
        helper = std::move(idle_.back());
        idle_.pop_back();
      }
      if (!helper->Gone()) return helper;
    }
    return Helper::Start(why);
  }
  void Give(std::unique_ptr<Helper> helper) {
    if (helper->Worn()) helper = Replacement(std::move(helper));
    if (!helper) return;
    std::lock_guard lock(mutex_);
    ForgetInherited();
    if (idle_.size() < IdleHelpersKept()) idle_.push_back(std::move(helper));
  }
  // A helper that failed is gone for good; the next one starts now.
  void Replace(std::unique_ptr<Helper> helper) {
    helper->Kill();
    if (auto replacement = Replacement(std::move(helper))) Give(std::move(replacement));
  }
  // At exit: the helpers waiting are let go at once, even those whose socket a process forked
  // from the host still holds (they would otherwise outlive the host).
  void LetGo() {
    std::vector<std::unique_ptr<Helper>> leaving;
    {
      std::lock_guard lock(mutex_);
      ForgetInherited();
      leaving.swap(idle_);
    }
  }

 private:
  static std::unique_ptr<Helper> Replacement(std::unique_ptr<Helper> helper) {
    helper.reset();
    HelperFailure ignored = HelperFailure::kNone;
    return Helper::Start(ignored);
  }
  // The helpers of the process this one forked from are not ours to use or signal.
  void ForgetInherited() {
    for (auto& helper : idle_)
      if (helper->Inherited()) helper->Abandon();
    std::erase_if(idle_, [](const auto& helper) { return helper->Inherited(); });
  }
  vx::ForkSafeMutex mutex_{vx::LockRank::kHelperPool};
  std::vector<std::unique_ptr<Helper>> idle_;
};

// Made as the plug-in loads and never destroyed, since loads on other threads may still reach it
// while the process exits.
HelperPool& Pool() {
  static auto* pool = [] {
    auto* made = new HelperPool;
    std::atexit([] { Pool().LetGo(); });
    return made;
  }();
  return *pool;
}
[[maybe_unused]] const HelperPool& g_pool = Pool();

Served Fail(HelperFailure why) {
  t_failure = why;
  return Served::kFailed;
}

Served Refused(int source) {
  t_refusedFile = IdentityOf(source);
  return Served::kRefused;
}

}  // namespace

bool ReadAll(int fd, void* data, size_t size, Deadline deadline) {
  auto* p = static_cast<uint8_t*>(data);
  while (size > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd pfd{fd, POLLIN, 0};
    const int ready = poll(&pfd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

HelperFailure LastHelperFailure() { return t_failure; }
void ForgetHelperFailure() { t_failure = HelperFailure::kNone; }

void NoteOpenFailure(int error) {
  if (error == EMFILE || error == ENFILE || error == ENOMEM) t_failure = FromErrno(error);
}

void NoteHostOutOfMemory() { t_hostOutOfMemory = true; }

namespace {

// What one helper made of a request: its answer, whether the host took what it wrote, and the
// host's own failure on the way (no reply file, no memory for the answer).
struct Attempt {
  Answer answer = Answer::kLost;
  bool consumed = false;
  HelperFailure failure = HelperFailure::kNone;
};

// The helper goes back to the pool when it served, and is replaced otherwise; the reply file is
// closed first, since a replacement starting in a host short of descriptors needs them.
Attempt TryOn(std::unique_ptr<Helper> helper, const std::vector<uint8_t>& request, int source, Deadline deadline,
              const std::function<bool(int fd, Deadline)>& consume, const NoteHandler& onNote) {
  t_hostOutOfMemory = false;
  Attempt tried;
  Fd reply(memfd_create("vximgplug-reply", MFD_CLOEXEC));
  if (reply.get() < 0) {
    tried.failure = FromErrno(errno);
    Pool().Give(std::move(helper));
    return tried;
  }
  tried.answer = helper->Serve(request, reply.get(), source, deadline, onNote);
  if (tried.answer != Answer::kServed) helper->Kill();  // and gone: it writes nothing more
  tried.consumed = tried.answer == Answer::kServed && lseek(reply.get(), 0, SEEK_SET) == 0 &&
                   consume(reply.get(), std::max(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(2)));
  reply.Close();
  if (tried.answer == Answer::kServed) {
    Pool().Give(std::move(helper));
  } else {
    Pool().Replace(std::move(helper));
  }
  if (t_hostOutOfMemory) tried.failure = HelperFailure::kNoMemory;
  return tried;
}

}  // namespace

// The one rule for every request: served, refused by the file, or failed, with a lost helper
// replaced and the request tried once more within the same deadline. A request about a file a
// helper refused last on this thread, for which no helper can be had, is refused by the file: its
// verdict is known.
Served RunInHelper(const std::vector<uint8_t>& request, int source,
                   const std::function<bool(int fd, Deadline)>& consume, const NoteHandler& onNote) {
  if (source < 0) return t_failure == HelperFailure::kNone ? Served::kRefused : Served::kFailed;
  std::optional<Deadline> deadline;
  for (int attempt = 1;; ++attempt) {
    HelperFailure why = HelperFailure::kNone;
    // The helper first: a host short of descriptors has the most free while one starts.
    std::unique_ptr<Helper> helper = Pool().Take(why);
    if (!helper) {
      if (t_refusedFile && IdentityOf(source) == t_refusedFile) return Served::kRefused;
      return Fail(why);
    }
    if (!deadline) deadline = std::chrono::steady_clock::now() + kTimeLimit;
    const Attempt tried = TryOn(std::move(helper), request, source, *deadline, consume, onNote);
    if (tried.failure != HelperFailure::kNone) return Fail(tried.failure);
    switch (tried.answer) {
      case Answer::kServed:
        if (tried.consumed) return Served::kDone;
        return Refused(source);
      case Answer::kRefused:
      case Answer::kDeclined: return Refused(source);
      case Answer::kOverdue: return Fail(HelperFailure::kCutOff);
      case Answer::kLost:
        if (attempt == 2) return Fail(HelperFailure::kCutOff);
        break;
    }
  }
}

}  // namespace vximgplug
