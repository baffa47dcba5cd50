// A C++ host of the library that does what servers and tools do around it: it reaps or waits for
// its own children, forks workers and exits while its threads load, closes descriptors it did not
// open, uses libtiff itself, limits its own processes, descriptors and files, runs without /proc,
// and meets helpers that an operator or the OOM killer kills or stops. Run by
// tests/threads/guest_host_test.cpp as `guest_host CASE FILE...`; it exits 0 when the library
// behaved as a guest should (77 when the system does not let it set the case up), and says on
// standard error what it found wrong otherwise.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/exit_gate.h"
#include "support/child_processes.h"
#include "vexiro/imaging.h"

namespace {

constexpr int kCannotSetUp = 77;

bool Check(bool condition, const std::string& what) {
  if (!condition) std::fprintf(stderr, "guest host: %s\n", what.c_str());
  return condition;
}

// The status of a load of `path` on a fresh engine of this thread; `readOnly`: a multi-page TIFF
// stays one image over the open file (no page files are written).
vexiro::VexiroStatus Load(const std::string& path, bool readOnly = false) {
  vexiro::cImaging engine;
  engine.TiffOpenMultiPageAsReadOnly(readOnly);
  const int32_t id = engine.CreateImageFromFile(path);
  const vexiro::VexiroStatus status = id != 0 ? vexiro::OK : engine.GetStat();
  if (id != 0) engine.CloseImage(id);
  return id != 0 ? vexiro::OK : (status == vexiro::OK ? vexiro::GenericError : status);
}

std::vector<int> Helpers() { return vxtest::HelpersServingThisProcess(); }

long ParentOf(int pid) {
  FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!stat) return -1;
  char line[1024] = {};
  const bool read = std::fgets(line, sizeof line, stat) != nullptr;
  std::fclose(stat);
  const char* end = read ? std::strrchr(line, ')') : nullptr;
  char state = 0;
  long parent = -1;
  if (!end || std::sscanf(end + 1, " %c %ld", &state, &parent) != 2 || state == 'Z') return -1;
  return parent;
}

void ReapEveryChild(int) {
  const int saved = errno;
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  errno = saved;
}

// Children of the host's own that sleep until it lets them go.
class Sleepers {
 public:
  explicit Sleepers(int count) {
    if (pipe(wake_) != 0) return;
    for (int i = 0; i < count; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        close(wake_[1]);
        char byte;
        while (read(wake_[0], &byte, 1) < 0 && errno == EINTR) {
        }
        _exit(0);
      }
      if (pid > 0) pids_.push_back(pid);
    }
    close(wake_[0]);
  }
  ~Sleepers() { close(wake_[1]); }
  bool AllAlive() const {
    for (pid_t pid : pids_)
      if (ParentOf(pid) != getpid()) return false;
    return !pids_.empty();
  }

 private:
  int wake_[2] = {-1, -1};
  std::vector<pid_t> pids_;
};

// Reaps its children itself, SIGCHLD handled or ignored; its helpers are killed by an operator.
bool ReapingHost(const std::string& path, bool ignore) {
  signal(SIGCHLD, ignore ? SIG_IGN : ReapEveryChild);
  bool ok = Check(Load(path) == vexiro::OK, "the first load");
  const std::vector<int> helpers = Helpers();
  ok = Check(!helpers.empty(), "a helper waits") && ok;
  for (int helper : helpers) {
    ok = Check(ParentOf(helper) != getpid(), "a helper is no child of the host") && ok;
    kill(helper, SIGKILL);
  }
  for (int helper : helpers)
    while (ParentOf(helper) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Children of the host's own, started after the helpers died (one may be given a helper's old
  // number): the loads that follow start new helpers and must leave every one of them alive.
  const Sleepers sleepers(64);
  for (int i = 0; i < 3; ++i) ok = Check(Load(path) == vexiro::OK, "a load after the helpers died") && ok;
  return Check(sleepers.AllAlive(), "the host's own children survive the loads") && ok;
}

void LoadOnThreads(const std::string& path, int threads, int loads, std::atomic<int>& failures) {
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      for (int i = 0; i < loads; ++i) failures += Load(path) == vexiro::OK ? 0 : 1;
    });
  for (auto& worker : workers) worker.join();
}

// Waits for all its children once its workers are done.
bool WaitingHost(const std::string& path) {
  std::atomic<int> failures{0};
  LoadOnThreads(path, 4, 5, failures);
  while (wait(nullptr) > 0) {
  }
  const int error = errno;
  return Check(failures == 0, "the loads") && Check(error == ECHILD, "wait found no more children");
}

// Returns from main while eight threads are still loading, each its own file in turn (multi-page
// files read only, so that no page file written as the process ends is left behind).
bool ExitingHost(const std::vector<std::string>& paths) {
  for (int t = 0; t < 8; ++t)
    std::thread([paths, t] {
      for (size_t i = static_cast<size_t>(t);; ++i) Load(paths[i % paths.size()], true);
    }).detach();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::exit(0);
}

// Exits with status 42 while another thread is inside a write that never ends (it holds the
// library's exit gate as a save does, and waits for ever): the exit waits the gate's bound, then
// ends the process with exit's status.
[[noreturn]] void EndlessWriteHost() {
  std::atomic<bool> inside{false};
  std::thread([&inside] {
    const vx::kernel::ExitGatePass writing;
    inside = true;
    for (;;) pause();
  }).detach();
  while (!inside) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::exit(42);
}

std::atomic<int> g_tiffErrors{0}, g_tiffWarnings{0};
void CountError(const char*, const char*, va_list) { ++g_tiffErrors; }
void CountWarning(const char*, const char*, va_list) { ++g_tiffWarnings; }

// Uses libtiff itself, with handlers of its own, before and after the library loads TIFFs.
bool LibtiffHost(const std::string& oldJpeg, const std::string& withoutSamples) {
  TIFFSetErrorHandler(CountError);
  TIFFSetWarningHandler(CountWarning);
  bool ok = Check(Load(oldJpeg) == vexiro::OK, "the library loads the old-style JPEG TIFF");
  ok = Check(Load(withoutSamples) == vexiro::OK, "the library loads the TIFF without SamplesPerPixel") && ok;
  if (TIFF* tif = TIFFOpen(oldJpeg.c_str(), "r")) {
    uint16_t samples = 0;
    ok = Check(TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples) == 1 && samples == 3,
               "libtiff fills in three samples of the old-style JPEG") && ok;
    std::vector<uint32_t> pixels(64 * 48);
    ok = Check(TIFFReadRGBAImage(tif, 64, 48, pixels.data(), 0) == 1, "the host's libtiff reads its pixels") && ok;
    TIFFClose(tif);
  } else {
    ok = Check(false, "the host's libtiff opens the old-style JPEG TIFF");
  }
  if (TIFF* tif = TIFFOpen(withoutSamples.c_str(), "r")) {
    uint16_t samples = 0;
    ok = Check(TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples) == 0, "an absent tag stays absent") && ok;
    TIFFClose(tif);
  }
  const int errorsBefore = g_tiffErrors;
  TIFF* none = TIFFOpen("/nonexistent/none.tif", "r");
  if (none) TIFFClose(none);
  return Check(g_tiffErrors > errorsBefore, "the host's own error handler hears libtiff") && ok;
}

// Every descriptor number below the limit taken but `free` of them, the dead helper's aside.
void LeaveFreeDescriptors(int free) {
  std::vector<int> fillers;
  for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers.push_back(fd);
  for (int i = 0; i < free && !fillers.empty(); ++i) {
    close(fillers.back());
    fillers.pop_back();
  }
}

// The status of a load that needs a new helper under one of the host's limits, lowered after a
// first load (so that the library's own start-up is behind it) and an operator's kill of the
// helper that load left: processes none, files of no byte, or one descriptor free besides the two
// the dead helper's socket and pidfd give back as the load finds it gone.
bool LimitedHost(const std::string& path, const std::string& limit, int expected) {
  std::map<std::string, int> resources{{"processes", RLIMIT_NPROC}, {"files", RLIMIT_FSIZE}, {"descriptors", RLIMIT_NOFILE}};
  const auto found = resources.find(limit);
  if (!Check(found != resources.end(), "a known limit")) return false;
  bool ok = Check(Load(path) == vexiro::OK, "the first load");
  for (int helper : Helpers()) {
    kill(helper, SIGKILL);
    while (ParentOf(helper) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const rlim_t value = found->second == RLIMIT_NOFILE ? 64 : 0;
  const rlimit limited{value, value};
  if (!Check(setrlimit(found->second, &limited) == 0, "the limit set")) return false;
  if (found->second == RLIMIT_NOFILE) LeaveFreeDescriptors(1);
  const vexiro::VexiroStatus status = Load(path);
  return Check(status == expected, "status " + std::to_string(status) + " instead of " + std::to_string(expected)) && ok;
}

// The statuses a load may answer: the plug-in's own reasons besides the file's verdict.
std::string Named(vexiro::VexiroStatus status) { return std::to_string(status) + " " + vexiro::StatusName(status); }

bool Answers(vexiro::VexiroStatus status, std::initializer_list<vexiro::VexiroStatus> allowed, const std::string& what) {
  for (vexiro::VexiroStatus s : allowed)
    if (s == status) return true;
  return Check(false, what + ": status " + Named(status));
}

// The status the platform decoders alone give the file: the plug-in's route must give the same
// for a file too broken for it.
vexiro::VexiroStatus PlatformStatus(const std::string& path) {
  vexiro::cImaging engine;
  engine.DisableVximgplugCodecs(true);
  const int32_t id = engine.CreateImageFromFile(path);
  if (id != 0) engine.CloseImage(id);
  return id != 0 ? vexiro::OK : engine.GetStat();
}

// Gives up the superuser's rights, which no process limit binds; the files the host reads are
// readable by all.
bool AsOrdinaryUser() {
  if (geteuid() != 0) return true;
  constexpr gid_t kNobody = 65534;
  return setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
         setresuid(kNobody, kNobody, kNobody) == 0;
}

// A damaged file loaded when no helper can start any more (its program moved away by a package
// upgrade, or no process left to the host's user): the helper that refuses it leaves and no
// replacement comes, yet the load answers the file's verdict, and so does the same file loaded
// again (a helper read its verdict), while a load of another file says why no helper serves it.
bool NoReplacementHost(const std::string& how, const std::string& good, const std::string& damaged,
                       const std::string& pluginFolder) {
  if (how == "processes" && !Check(AsOrdinaryUser(), "the host gives up the superuser's rights")) return false;
  bool ok = Check(Load(good) == vexiro::OK, "the first load");
  const vexiro::VexiroStatus verdict = PlatformStatus(damaged);
  vexiro::VexiroStatus noHelper = vexiro::Win32Error;
  if (how == "moved") {
    const std::string program = pluginFolder + "/vximgplug-helper";
    ok = Check(std::rename(program.c_str(), (program + ".moved").c_str()) == 0, "the program moved away") && ok;
    noHelper = vexiro::VximgplugDllRequired;
  }
  // The soft limit alone, so that it can be lifted again for the leak checker's thread at exit.
  rlimit processes{};
  getrlimit(RLIMIT_NPROC, &processes);
  const rlimit none{0, processes.rlim_max};
  if (how == "processes") ok = Check(setrlimit(RLIMIT_NPROC, &none) == 0, "no process left") && ok;
  ok = Answers(Load(damaged), {verdict}, "the damaged file, its verdict " + Named(verdict)) && ok;
  ok = Answers(Load(damaged), {verdict}, "the damaged file again, its verdict " + Named(verdict)) && ok;
  ok = Answers(Load(good), {noHelper}, "a load that needs a new helper") && ok;
  setrlimit(RLIMIT_NPROC, &processes);
  return ok;
}

// The decoding helpers serving this process, each signalled through a pidfd taken while it was
// still known as one.
void SignalHelpers(int signal) {
  for (int helper : Helpers()) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, helper, 0));
    if (pidfd < 0) continue;
    if (vxtest::ServesThisProcess("/proc/" + std::to_string(helper)))
      syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0);
    close(pidfd);
  }
}

// Kills this process's helpers every 0 to 9 ms while it lives, as an operator or the OOM killer.
class HelperKiller {
 public:
  HelperKiller()
      : thread_([this] {
          std::mt19937 random(57);
          while (!stop_) {
            SignalHelpers(SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 10));
          }
        }) {}
  ~HelperKiller() {
    stop_ = true;
    thread_.join();
  }
  HelperKiller(const HelperKiller&) = delete;
  HelperKiller& operator=(const HelperKiller&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void IgnoreTiff(const char*, const char*, va_list) {}

// The pages of a TIFF file as the host's own libtiff counts them; 0 when it is none.
int TiffPages(const std::string& path) {
  TIFFSetErrorHandler(IgnoreTiff);
  TIFFSetWarningHandler(IgnoreTiff);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return 0;
  const int pages = TIFFNumberOfDirectories(tif);
  TIFFClose(tif);
  return pages;
}

// One round of a writer's work on a fresh engine: a picture loaded, a three-page document saved
// over `document` (its pages in TMPDIR), and a PDF of text and the picture written to a new file
// of its own, removed again. False when a step failed.
bool WriteRound(const std::string& picture, const std::string& threePages, const std::string& document,
                const std::string& pdf, bool withText) {
  vexiro::cImaging engine;
  bool ok = true;
  const int32_t id = engine.CreateImageFromFile(picture);
  ok = id != 0 && ok;
  if (withText && id != 0) ok = engine.DrawText("Invoice 4711", 2, 2, 9) == vexiro::OK && ok;
  const int32_t pages = engine.TiffCreateMultiPageFromFile(threePages);
  ok = pages != 0 && engine.TiffSaveMultiPageToFile(pages, document, vexiro::CompressionLZW) == vexiro::OK && ok;
  if (pages != 0) engine.CloseImage(pages);
  if (engine.PdfNewPdf(pdf, "exit")) {
    engine.PdfNewPage();
    if (withText) engine.PdfDrawText(20, 20, "Invoice 4711", engine.PdfAddFont("Arial"), 12);
    if (id != 0) engine.PdfDrawImage(engine.PdfAddImageFromVexiroImage(id), 20, 40, 40, 30);
    engine.PdfSavePdf();
    ok = engine.GetStat() == vexiro::OK && ok;
  } else {
    ok = false;
  }
  std::remove(pdf.c_str());
  if (id != 0) engine.CloseImage(id);
  return ok;
}

// Exits while eight threads load, save three-page TIFF documents over files of their own and
// write PDFs, in a folder of the test's, which is also the host's TMPDIR (an editable document's
// pages are temporary files that a process ending mid-document leaves).
bool ExitingWritersHost(const std::string& picture, const std::string& threePages, const std::string& folder) {
  setenv("TMPDIR", folder.c_str(), 1);
  for (int t = 0; t < 8; ++t)
    std::thread([=] {
      const std::string own = folder + "/writer-" + std::to_string(t);
      for (int i = 0;; ++i) WriteRound(picture, threePages, own + ".tif", own + "-" + std::to_string(i) + ".pdf", false);
    }).detach();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  std::exit(0);
}

// After such an exit: every document the writers saved is whole (three pages), or was never made.
bool WholeDocumentsHost(const std::string& folder) {
  bool ok = true;
  for (int t = 0; t < 8; ++t) {
    const std::string document = folder + "/writer-" + std::to_string(t) + ".tif";
    if (access(document.c_str(), F_OK) != 0) continue;
    ok = Check(TiffPages(document) == 3, document + " has " + std::to_string(TiffPages(document)) + " pages") && ok;
  }
  return ok;
}

// Rounds of `write` for a few seconds: each ends with the whole new file (`pages` pages) and OK,
// or with a failure and the file as it was.
bool WholeOrUnchanged(const std::string& target, int pages, const std::function<vexiro::VexiroStatus()>& write) {
  bool ok = true;
  int round = 0;
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
       round < 4 || std::chrono::steady_clock::now() < end; ++round) {
    const std::string before = Contents(target);
    const vexiro::VexiroStatus status = write();
    if (status == vexiro::OK) {
      const int written = TiffPages(target);
      ok = Check(written == pages, "round " + std::to_string(round) + ": OK with " + std::to_string(written) +
                                       " pages of " + std::to_string(pages)) && ok;
    } else {
      ok = Check(Contents(target) == before, "round " + std::to_string(round) + ": " + Named(status) +
                                                 " changed the file") && ok;
    }
  }
  return ok;
}

// Merges a three-page and a two-page TIFF over an existing file while its helpers are killed.
bool MergeStormHost(const std::string& three, const std::string& two, const std::string& target) {
  vexiro::cImaging engine;
  const HelperKiller killer;
  return WholeOrUnchanged(target, 5, [&] { return engine.TiffMerge2Files(three, two, target, 2); });
}

// Opens a three-page TIFF as a document and saves it over an existing file while its helpers are
// killed: the document has every page or is not made.
bool SaveStormHost(const std::string& three, const std::string& target) {
  vexiro::cImaging engine;
  const HelperKiller killer;
  bool ok = true;
  ok = WholeOrUnchanged(target, 3, [&] {
         const int32_t document = engine.TiffCreateMultiPageFromFile(three);
         if (document == 0) return engine.GetStat();
         const int32_t pages = engine.TiffGetPageCount(document);
         ok = Check(pages == 3, "a document of " + std::to_string(pages) + " pages made of three") && ok;
         const vexiro::VexiroStatus saved = engine.TiffSaveMultiPageToFile(document, target, 2);
         engine.CloseImage(document);
         return saved;
       }) && ok;
  return ok;
}

// Loads on eight threads, a damaged file among good ones, while the helpers are killed: a load
// answers OK or the file's verdict, or says its helpers were lost (Aborted) or none could start
// (Win32Error: a fresh helper killed before it greeted the host) -- never that memory ran out.
bool LoadStormHost(const std::string& good, const std::string& damaged) {
  const vexiro::VexiroStatus verdict = PlatformStatus(damaged);
  std::atomic<bool> ok{true};
  {
    const HelperKiller killer;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < 12; ++i) {
          const bool broken = (i + t) % 3 == 0;
          const vexiro::VexiroStatus expected = broken ? verdict : vexiro::OK;
          if (!Answers(Load(broken ? damaged : good), {expected, vexiro::Aborted, vexiro::Win32Error},
                       broken ? "the damaged file" : "a good file"))
            ok = false;
        }
      });
    for (auto& thread : threads) thread.join();
  }
  return Check(Load(good) == vexiro::OK, "a load once the kills stopped") && ok;
}

// Forks workers while 32 threads load; each worker loads once and exits. No worker waits for a
// lock a thread of the parent held at the fork, and no load of the parent's fails.
bool ForkingHost(const std::string& first, const std::string& second) {
  bool ok = Check(Load(first) == vexiro::OK, "the first load");
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 32; ++t)
    threads.emplace_back([&, t] {
      for (int i = t; !stop; ++i) failures += Load(i % 2 ? first : second) == vexiro::OK ? 0 : 1;
    });
  std::mt19937 random(57);
  for (int worker = 0; worker < 24; ++worker) {
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 20));
    const pid_t pid = fork();
    if (pid == 0) _exit(Load(worker % 2 ? first : second) == vexiro::OK ? 0 : 1);
    int status = 0;
    const bool ended = pid > 0 && vxtest::AwaitChild(pid, std::chrono::seconds(60), status);
    ok = Check(ended, "worker " + std::to_string(worker) + " ended") && ok;
    ok = Check(!ended || (WIFEXITED(status) && WEXITSTATUS(status) == 0),
               "worker " + std::to_string(worker) + " loaded its file") && ok;
  }
  stop = true;
  for (auto& thread : threads) thread.join();
  return Check(failures == 0, std::to_string(failures) + " loads of the parent failed") && ok;
}

// How a forked worker ended.
enum class WorkerEnd { kDone, kFailed, kWaitsInSanitizer, kHung };

// Waits for a worker within the deadline; one still there then is killed, after a look at where it
// waits.
WorkerEnd AwaitWorker(pid_t pid, std::chrono::steady_clock::duration limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      const bool sanitizer = vxtest::WaitsInSanitizerRuntime(pid);
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return sanitizer ? WorkerEnd::kWaitsInSanitizer : WorkerEnd::kHung;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? WorkerEnd::kDone : WorkerEnd::kFailed;
}

// Forks workers while 16 threads draw text, load, save three-page documents and write PDFs with
// text; each worker does the same once (text drawn, a picture loaded, a PDF with text written)
// and exits. No worker waits for a lock a thread of the parent held at the fork: the library's,
// or cairo's and fontconfig's, which text drawing reaches, or the C library's time zone, which a
// PDF's date reaches. A worker found waiting inside the sanitizer runtime's allocator (see
// WaitsInSanitizerRuntime) is no fault of the library's; it is counted, and most workers must end.
bool ForkingWritersHost(const std::string& picture, const std::string& threePages, const std::string& folder) {
  setenv("TMPDIR", folder.c_str(), 1);
  bool ok = Check(WriteRound(picture, threePages, folder + "/first.tif", folder + "/first.pdf", true), "a first round");
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 16; ++t)
    threads.emplace_back([&, t] {
      const std::string own = folder + "/thread-" + std::to_string(t);
      for (int i = 0; !stop; ++i)
        failures += WriteRound(picture, threePages, own + ".tif", own + "-" + std::to_string(i) + ".pdf", true) ? 0 : 1;
    });
  std::mt19937 random(65);
  constexpr int kWorkers = 24;
  int done = 0, inSanitizer = 0;
  for (int worker = 0; worker < kWorkers; ++worker) {
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 30));
    const pid_t pid = fork();
    if (pid == 0) {
      vexiro::cImaging engine;
      const int32_t id = engine.CreateImageFromFile(picture);
      bool worked = id != 0 && engine.DrawText("Worker", 1, 1, 10) == vexiro::OK;
      const std::string pdf = folder + "/worker-" + std::to_string(worker) + ".pdf";
      worked = engine.PdfNewPdf(pdf) && worked;
      engine.PdfNewPage();
      engine.PdfDrawText(20, 20, "Worker", engine.PdfAddFont("Arial"), 12);
      engine.PdfSavePdf();
      worked = engine.GetStat() == vexiro::OK && access(pdf.c_str(), F_OK) == 0 && worked;
      std::remove(pdf.c_str());
      _exit(worked ? 0 : 1);
    }
    if (!Check(pid > 0, "worker " + std::to_string(worker) + " forked")) continue;
    const WorkerEnd end = AwaitWorker(pid, std::chrono::seconds(30));
    done += end == WorkerEnd::kDone;
    inSanitizer += end == WorkerEnd::kWaitsInSanitizer;
    ok = Check(end != WorkerEnd::kHung, "worker " + std::to_string(worker) + " ended") && ok;
    ok = Check(end != WorkerEnd::kFailed, "worker " + std::to_string(worker) + " drew, loaded and wrote") && ok;
  }
  stop = true;
  for (auto& thread : threads) thread.join();
  if (inSanitizer > 0)
    std::printf("note: %d of %d workers waited inside the sanitizer runtime's allocator\n", inSanitizer, kWorkers);
  ok = Check(done >= kWorkers / 2, std::to_string(done) + " of " + std::to_string(kWorkers) + " workers ended") && ok;
  return Check(failures == 0, std::to_string(failures) + " rounds of the parent failed") && ok;
}

// Closes every descriptor past the standard streams, as a careless host does before it runs a
// worker, then takes pidfds of a worker of its own on the numbers the library's helpers had: the
// loads that follow never signal the worker nor close the host's descriptors.
bool ClosingHost(const std::string& path) {
  bool ok = Check(Load(path) == vexiro::OK, "the first load");
  const pid_t worker = fork();
  if (worker == 0) {
    pause();
    _exit(0);
  }
  if (!Check(syscall(SYS_close_range, 3U, ~0U, 0) == 0, "close_range")) return false;
  std::vector<int> pidfds;
  for (int i = 0; i < 16; ++i) pidfds.push_back(static_cast<int>(syscall(SYS_pidfd_open, worker, 0)));
  for (int i = 0; i < 3; ++i) ok = Check(Load(path) == vexiro::OK, "a load after the descriptors were closed") && ok;
  int status = 0;
  ok = Check(waitpid(worker, &status, WNOHANG) == 0, "the host's worker lives") && ok;
  for (int fd : pidfds) {
    struct stat info {};
    ok = Check(fd >= 0 && fstat(fd, &info) == 0, "pidfd " + std::to_string(fd) + " is still open") && ok;
  }
  const bool signalled = !pidfds.empty() && syscall(SYS_pidfd_send_signal, pidfds.front(), SIGKILL, nullptr, 0) == 0;
  ok = Check(signalled, "the host's pidfd still names its worker") && ok;
  waitpid(worker, &status, 0);
  return ok;
}

// Eight threads under a hard limit of 16 descriptors: a load either works or says the system had
// no descriptor for it (Win32Error), never that the file is unknown or memory ran out. The same
// round runs first without the limit, and a file every decoder refuses is loaded once: the
// undefined-behaviour checker needs descriptors of its own to learn a type it meets for the first
// time (and the last decoder's, the metafile player's, is met only then), and would otherwise
// report a false fault.
bool FewDescriptorsHost(const std::string& first, const std::string& second, const std::string& refused) {
  const auto round = [&](std::initializer_list<vexiro::VexiroStatus> allowed) {
    std::atomic<bool> ok{true};
    std::atomic<int> loaded{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < 6; ++i) {
          const vexiro::VexiroStatus status = Load((i + t) % 2 ? first : second);
          loaded += status == vexiro::OK;
          if (!Answers(status, allowed, "a load short of descriptors")) ok = false;
        }
      });
    for (auto& thread : threads) thread.join();
    return Check(loaded > 0, "some loads found descriptors") && ok;
  };
  bool ok = round({vexiro::OK}) && Check(Load(refused) != vexiro::OK, "the refused file");
  const rlimit sixteen{16, 16};
  if (!Check(setrlimit(RLIMIT_NOFILE, &sixteen) == 0, "the limit set")) return false;
  return round({vexiro::OK, vexiro::Win32Error}) && ok;
}

// A helper stopped (SIGSTOP) while it waits for work is found stopped by the load that takes it,
// which a new helper then serves.
bool StoppedHelperHost(const std::string& path) {
  bool ok = Check(Load(path) == vexiro::OK, "the first load");
  const std::vector<int> stopped = Helpers();
  SignalHelpers(SIGSTOP);
  ok = Check(!stopped.empty(), "a helper waits") && ok;
  for (int i = 0; i < 3; ++i) ok = Answers(Load(path), {vexiro::OK}, "a load after its helper was stopped") && ok;
  SignalHelpers(SIGCONT);
  return ok;
}

// A file too short or too broken to decode gets the platform's verdict on it, nothing else.
bool BrokenFilesHost(const std::vector<std::string>& paths) {
  bool ok = true;
  for (const std::string& path : paths) {
    const vexiro::VexiroStatus verdict = PlatformStatus(path);
    ok = Check(verdict != vexiro::OK, path + ": the platform refuses it") && ok;
    ok = Answers(Load(path), {verdict}, path + ", its verdict " + Named(verdict)) && ok;
  }
  return ok;
}

// A two-page TIFF whose pages carry tags libtiff does not know: the host's libtiff handlers hear
// nothing of the library's work (nor does its standard error, which the test reads).
bool QuietTiffHost(const std::string& path) {
  TIFFSetErrorHandler(CountError);
  TIFFSetWarningHandler(CountWarning);
  bool ok = true;
  {
    vexiro::cImaging engine;
    const int32_t id = engine.CreateImageFromFile(path);
    ok = Check(id != 0 && engine.TiffGetPageCount(id) == 2, "the two pages load") && ok;
    ok = Check(engine.TiffSelectPage(id, 2) == vexiro::OK, "the second page") && ok;
    engine.TiffOpenMultiPageAsReadOnly(true);
    const int32_t native = engine.CreateImageFromFile(path);
    ok = Check(native != 0 && engine.TiffSelectPage(native, 2) == vexiro::OK, "the second page, read only") && ok;
  }
  return Check(g_tiffErrors == 0 && g_tiffWarnings == 0, "the host's libtiff handlers heard the library") && ok;
}

// An icon whose directory claims no image loads nothing, whichever member is asked.
bool EmptyIconHost(const std::string& path) {
  const std::string bytes = Contents(path);
  auto array = vexiro::BasicArray<uint8_t>::FromVector(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  const std::vector<std::pair<std::string, std::function<int32_t(vexiro::cImaging&)>>> loaders{
      {"CreateImageFromFile", [&](vexiro::cImaging& e) { return e.CreateImageFromFile(path); }},
      {"CreateImageFromFileICM", [&](vexiro::cImaging& e) { return e.CreateImageFromFileICM(path); }},
      {"CreateImageFromByteArray", [&](vexiro::cImaging& e) { return e.CreateImageFromByteArray(array); }},
      {"TiffCreateMultiPageFromFile", [&](vexiro::cImaging& e) { return e.TiffCreateMultiPageFromFile(path); }},
      {"GifCreateMultiPageFromFile", [&](vexiro::cImaging& e) { return e.GifCreateMultiPageFromFile(path); }},
  };
  bool ok = true;
  for (const auto& [name, load] : loaders) {
    vexiro::cImaging engine;
    const int32_t id = load(engine);
    ok = Check(id == 0 && engine.GetStat() != vexiro::OK,
               name + " made a picture of " + std::to_string(engine.GetWidth()) + " x " +
                   std::to_string(engine.GetHeight())) && ok;
  }
  return ok;
}

// Loads under a hard file-size limit of 1 MiB: the helpers' memory files fit under it.
bool FileSizeHost(const std::vector<std::string>& paths) {
  const rlimit mebibyte{1 << 20, 1 << 20};
  if (!Check(setrlimit(RLIMIT_FSIZE, &mebibyte) == 0, "the limit set")) return false;
  bool ok = true;
  for (const std::string& path : paths) ok = Answers(Load(path), {vexiro::OK}, path) && ok;
  return ok;
}

// Loads in a mount namespace of its own with nothing mounted on /proc: the helpers find the files
// by the host's names. It leaves through _exit, since the leak checker needs /proc at exit.
[[noreturn]] void NoProcHost(const std::vector<std::string>& paths, const std::string& document) {
  if (unshare(CLONE_NEWNS) != 0 && (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)) _exit(kCannotSetUp);
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
    _exit(kCannotSetUp);
  bool ok = Check(access("/proc/self", F_OK) != 0, "/proc is empty");
  for (const std::string& path : paths) ok = Answers(Load(path), {vexiro::OK}, path) && ok;
  {
    vexiro::cImaging engine;
    const int32_t id = engine.CreateImageFromFile(document);
    ok = Check(id != 0 && engine.TiffGetPageCount(id) == 2 && engine.TiffSelectPage(id, 2) == vexiro::OK,
               "every page of the document") && ok;
    engine.CloseImage(id);
  }
  std::fflush(stderr);
  _exit(ok ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 2) return 2;
  const std::string& kind = args[0];
  const std::vector<std::string> files(args.begin() + 1, args.end());
  bool ok = false;
  if (kind == "reaping") ok = ReapingHost(args[1], false);
  else if (kind == "ignoring") ok = ReapingHost(args[1], true);
  else if (kind == "waiting") ok = WaitingHost(args[1]);
  else if (kind == "exiting") ok = ExitingHost(files);
  else if (kind == "libtiff" && args.size() == 3) ok = LibtiffHost(args[1], args[2]);
  else if (kind == "status" && args.size() == 3) ok = Check(Load(args[1]) == std::atoi(args[2].c_str()), "the status");
  else if (kind == "limited" && args.size() == 4) ok = LimitedHost(args[1], args[2], std::atoi(args[3].c_str()));
  else if (kind == "no-replacement" && args.size() == 5) ok = NoReplacementHost(args[1], args[2], args[3], args[4]);
  else if (kind == "merge-storm" && args.size() == 4) ok = MergeStormHost(args[1], args[2], args[3]);
  else if (kind == "save-storm" && args.size() == 3) ok = SaveStormHost(args[1], args[2]);
  else if (kind == "load-storm" && args.size() == 3) ok = LoadStormHost(args[1], args[2]);
  else if (kind == "forking" && args.size() == 3) ok = ForkingHost(args[1], args[2]);
  else if (kind == "forking-writers" && args.size() == 4) ok = ForkingWritersHost(args[1], args[2], args[3]);
  else if (kind == "exiting-writers" && args.size() == 4) ok = ExitingWritersHost(args[1], args[2], args[3]);
  else if (kind == "whole-documents") ok = WholeDocumentsHost(args[1]);
  else if (kind == "endless-write") EndlessWriteHost();
  else if (kind == "closing") ok = ClosingHost(args[1]);
  else if (kind == "few-descriptors" && args.size() == 4) ok = FewDescriptorsHost(args[1], args[2], args[3]);
  else if (kind == "stopped") ok = StoppedHelperHost(args[1]);
  else if (kind == "broken") ok = BrokenFilesHost(files);
  else if (kind == "quiet-tiff") ok = QuietTiffHost(args[1]);
  else if (kind == "empty-icon") ok = EmptyIconHost(args[1]);
  else if (kind == "file-size") ok = FileSizeHost(files);
  else if (kind == "no-proc" && args.size() >= 3) NoProcHost({files.begin(), files.end() - 1}, files.back());
  else return 2;
  return ok ? 0 : 1;
}
