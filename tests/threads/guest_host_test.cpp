// The library as a guest in C++ hosts that reap or wait for their own children, fork workers and
// exit while their threads load, close descriptors they did not open, use libtiff themselves, run
// short of processes, descriptors and file size or without /proc, and meet helpers an operator or
// the OOM killer kills or stops. Each host is a program of its own (tests/hosts/guest_host.cpp)
// linked against the library, run here as a child within a deadline that turns a hang into a
// failure; its inputs are made by ImageMagick and Pillow, and the host's own libtiff counts the
// pages of what it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/child_processes.h"
#include "support/required_tool.h"
#include "vexiro/enumerations.h"

namespace vxtest {
namespace {

constexpr auto kHostDeadline = std::chrono::seconds(90);
constexpr int kHostCannotSetUp = 77;
const std::string kData = std::string(VEXIRO_TEST_DATA_DIR) + "/plugins";
const std::string kOldJpegTiff = kData + "/ojpeg-rgb.tif";

struct HostOutcome {
  bool hung = false;
  int status = -1;  // the exit status, or -1 when the host died of a signal
  int signal = 0;
  std::string errors;  // what it wrote on standard error
};

HostOutcome RunHost(const std::vector<std::string>& arguments, const std::string& pluginPath = "") {
  const std::string errors = std::filesystem::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
                             ("guest-host-errors-" + std::to_string(getpid()) + "-" +
                              std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())));
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv{const_cast<char*>(VEXIRO_GUEST_HOST_PATH)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (!pluginPath.empty()) setenv("VEXIRO_PLUGIN_PATH", pluginPath.c_str(), 1);
    const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file >= 0) dup2(file, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  HostOutcome outcome;
  int status = 0;
  outcome.hung = !AwaitChild(pid, kHostDeadline, status);
  std::ifstream written(errors);
  outcome.errors.assign(std::istreambuf_iterator<char>(written), {});
  std::filesystem::remove(errors);
  if (outcome.hung) return outcome;
  if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

// A sanitizer's report on the host: one raised on another thread while the host exits may lose the
// race with the exit, which then ends the host with its own status.
bool SanitizerReported(const std::string& errors) {
  return errors.find("ERROR: AddressSanitizer") != std::string::npos ||
         errors.find("runtime error:") != std::string::npos || errors.find("WARNING: ThreadSanitizer") != std::string::npos;
}

void ExpectSucceeds(const std::vector<std::string>& arguments, const std::string& pluginPath = "") {
  const HostOutcome outcome = RunHost(arguments, pluginPath);
  EXPECT_FALSE(outcome.hung) << arguments[0] << ": the host hung\n" << outcome.errors;
  EXPECT_EQ(outcome.signal, 0) << arguments[0] << ": the host died of a signal\n" << outcome.errors;
  EXPECT_EQ(outcome.status, 0) << arguments[0] << "\n" << outcome.errors;
  EXPECT_FALSE(SanitizerReported(outcome.errors)) << arguments[0] << "\n" << outcome.errors;
}

class GuestHost : public testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_TOOL("convert");
    folder_ = std::filesystem::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
              ("guest-host-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    jpeg_ = Made("a.jpg", "convert -size 40x30 gradient:red-blue");
    // A format only the plug-in reads: the load's status is the plug-in route's own.
    targa_ = Made("a.tga", "convert -size 16x12 xc:orange");
  }

  // A 180 KB picture only the plug-in reads, the same cut short, and multi-page LZW TIFFs.
  void MakeDocuments() {
    largeTarga_ = Made("large.tga", "convert -size 300x200 gradient:red-blue");
    damagedTarga_ = (folder_ / "damaged.tga").string();
    ASSERT_EQ(std::system(("head -c 72000 '" + largeTarga_ + "' > '" + damagedTarga_ + "'").c_str()), 0);
    for (int page = 1; page <= 3; ++page)
      Made("page" + std::to_string(page) + ".png",
           "convert -size 40x30 xc:white -fill black -draw 'circle 20,15 20," + std::to_string(2 + 3 * page) + "'");
    const std::string pages = (folder_ / "page").string();
    threePages_ = Made("three.tif", "convert '" + pages + "1.png' '" + pages + "2.png' '" + pages + "3.png' -compress LZW");
    twoPages_ = Made("two.tif", "convert '" + pages + "1.png' '" + pages + "2.png' -compress LZW");
    std::filesystem::copy_file(twoPages_, folder_ / "target.tif");
    target_ = (folder_ / "target.tif").string();
  }

  // A plug-in folder of the test's own, whose helper program the host may move away.
  std::string OwnPluginFolder() {
    const std::filesystem::path own = folder_ / "own-plugins";
    std::filesystem::create_directories(own);
    for (const char* file : {"vximgplug.so", "vximgplug-helper"})
      std::filesystem::create_symlink(std::filesystem::path(VEXIRO_PLUGIN_DIR) / file, own / file);
    return own.string();
  }
  // Copies of the plug-in and of `files` in a folder of /tmp that every user may enter, for the host
  // that gives up the superuser's rights: the checkout and its build tree may lie in a folder only
  // their owner enters (a 0700 temporary folder). The copies keep their names.
  std::filesystem::path OpenToAll(const std::vector<std::string>& files) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/vexiro-guest-host-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return {};
    openToAll_ = pattern;
    fs::permissions(openToAll_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    for (const char* file : {"vximgplug.so", "vximgplug-helper"})
      fs::copy_file(fs::path(VEXIRO_PLUGIN_DIR) / file, openToAll_ / file);
    for (const std::string& file : files) fs::copy_file(file, openToAll_ / fs::path(file).filename());
    for (const fs::directory_entry& entry : fs::directory_iterator(openToAll_))
      fs::permissions(entry.path(), fs::perms::others_read | fs::perms::group_read, fs::perm_options::add);
    return openToAll_;
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    if (!openToAll_.empty()) std::filesystem::remove_all(openToAll_);
  }

  std::string Made(const std::string& name, const std::string& command) {
    const std::string path = (folder_ / name).string();
    EXPECT_EQ(std::system((command + " '" + path + "' 2>/dev/null").c_str()), 0) << command;
    return path;
  }

  std::filesystem::path folder_, openToAll_;
  std::string jpeg_, targa_;
  std::string largeTarga_, damagedTarga_, threePages_, twoPages_, target_;
};

// A host that reaps its children itself, or ignores SIGCHLD, with its helpers killed by an
// operator: the children it starts afterwards survive the loads that follow.
TEST_F(GuestHost, ReapingItsChildrenKillsNoneOfThem) {
  ExpectSucceeds({"reaping", jpeg_});
  ExpectSucceeds({"ignoring", jpeg_});
}

TEST_F(GuestHost, WaitingForAllItsChildrenReturns) { ExpectSucceeds({"waiting", jpeg_}); }

// Eight threads load a JPEG, a TARGA and a two-page TIFF while the host returns from main; runs
// go four at a time, so that the exits meet a loaded machine.
TEST_F(GuestHost, ExitingWhileThreadsLoadEndsCleanly) {
  constexpr int kRuns = 20, kAtOnce = 4;
  const std::vector<std::string> arguments{"exiting", jpeg_, targa_, kData + "/two-page-exif.tif"};
  for (int run = 0; run < kRuns; run += kAtOnce) {
    std::vector<std::thread> runs;
    for (int i = run; i < run + kAtOnce; ++i)
      runs.emplace_back([&, i] {
        SCOPED_TRACE(i);
        ExpectSucceeds(arguments);
      });
    for (auto& each : runs) each.join();
  }
}

// Eight threads load, save three-page TIFF documents (TiffSaveMultiPageToFile) and write PDFs
// while the host exits: the exit waits for the writes in flight, so none of them meets the
// library's exit handling half way, and every document is whole or not there. Runs go four at a
// time, each in a folder of its own (its TMPDIR too).
TEST_F(GuestHost, ExitingWhileThreadsSaveAndWriteDocumentsEndsCleanly) {
  MakeDocuments();
  constexpr int kRuns = 20, kAtOnce = 4;
  for (int run = 0; run < kRuns; run += kAtOnce) {
    std::vector<std::thread> runs;
    for (int i = run; i < run + kAtOnce; ++i)
      runs.emplace_back([&, i] {
        SCOPED_TRACE(i);
        const std::string own = (folder_ / ("exit-" + std::to_string(i))).string();
        std::filesystem::create_directories(own);
        ExpectSucceeds({"exiting-writers", jpeg_, threePages_, own});
        ExpectSucceeds({"whole-documents", own});
      });
    for (auto& each : runs) each.join();
  }
}

// A write that never ends holds the exit no longer than the gate's bound: the host then ends with
// the status it gave exit.
TEST_F(GuestHost, AnExitWaitsForAWriteThatNeverEndsOnlyAsLongAsItsBound) {
  const auto start = std::chrono::steady_clock::now();
  const HostOutcome outcome = RunHost({"endless-write", "-"});
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(outcome.hung) << outcome.errors;
  EXPECT_EQ(outcome.status, 42) << outcome.errors;
  EXPECT_GE(waited, std::chrono::seconds(10));
  EXPECT_LT(waited, std::chrono::seconds(40));
}

// Whatever happens to a helper, or to the host around it, the host neither crashes nor hangs nor
// loses a page, and every status says what happened: each case is a host of its own.
TEST_F(GuestHost, WhateverHappensToItsHelpersItNeitherCrashesHangsNorLosesAPage) {
  MakeDocuments();
  struct HostCase {
    std::string name;
    std::vector<std::string> arguments;
    std::string pluginPath;
  };
  const std::string own = OwnPluginFolder();
  const std::filesystem::path reachable = OpenToAll({largeTarga_, damagedTarga_});
  ASSERT_FALSE(reachable.empty());
  const std::vector<HostCase> cases{
      {"a damaged file once the helper program is moved away",
       {"no-replacement", "moved", largeTarga_, damagedTarga_, own}, own},
      {"a damaged file once no process is left",
       {"no-replacement", "processes", reachable / "large.tga", reachable / "damaged.tga", "-"}, reachable},
      {"loads while helpers are killed every few ms", {"load-storm", largeTarga_, damagedTarga_}, ""},
      {"merges while helpers are killed", {"merge-storm", threePages_, twoPages_, target_}, ""},
      {"documents saved while helpers are killed", {"save-storm", threePages_, target_}, ""},
      {"workers forked from 32 loading threads", {"forking", largeTarga_, jpeg_}, ""},
      {"workers that draw text and write PDFs, forked from 16 threads that do so",
       {"forking-writers", jpeg_, threePages_, (folder_ / "forking-writers").string()}, ""},
      {"close_range, then pidfds of the host's own", {"closing", largeTarga_}, ""},
      {"eight threads under RLIMIT_NOFILE 16", {"few-descriptors", largeTarga_, jpeg_, damagedTarga_}, ""},
      {"a helper stopped", {"stopped", largeTarga_}, ""},
      {"files too short or broken to decode",
       {"broken", kData + "/head300.jpg", (folder_ / "two-bytes.jpg").string(), damagedTarga_}, ""},
      {"an icon of no image", {"empty-icon", kData + "/empty-directory.ico"}, ""},
      {"a hard RLIMIT_FSIZE of 1 MiB", {"file-size", largeTarga_, jpeg_}, ""},
      {"no /proc", {"no-proc", largeTarga_, jpeg_, kData + "/two-page-exif.tif"}, ""},
  };
  std::ofstream(folder_ / "two-bytes.jpg", std::ios::binary) << "\xFF\xD8";
  std::filesystem::create_directories(folder_ / "forking-writers");
  for (const HostCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (kForkedChildrenCanHang && c.arguments.front().starts_with("forking")) {
      std::printf("note: %s: left to `make tsan`, where the sanitizer's allocator is safe across fork()\n",
                  c.name.c_str());
      continue;
    }
    const HostOutcome outcome = RunHost(c.arguments, c.pluginPath);
    if (outcome.status == kHostCannotSetUp) {
      std::printf("note: %s: the system did not let the host set the case up\n", c.name.c_str());
      continue;
    }
    EXPECT_FALSE(outcome.hung) << "the host hung\n" << outcome.errors;
    EXPECT_EQ(outcome.signal, 0) << "the host died of a signal\n" << outcome.errors;
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_FALSE(SanitizerReported(outcome.errors)) << outcome.errors;
  }
}

// A two-page TIFF whose pages carry EXIF tags libtiff does not know: the library's work on it
// reaches neither the host's standard error nor its libtiff handlers.
TEST_F(GuestHost, ItsStandardErrorHearsNothingOfTheLibrarysTiffWork) {
  const HostOutcome outcome = RunHost({"quiet-tiff", kData + "/two-page-exif.tif"});
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_EQ(outcome.errors, "");
}

// The host's libtiff opens an old-style JPEG TIFF and reports absent tags as absent after the
// library loaded TIFFs, and the host's own error handler still hears it.
TEST_F(GuestHost, ItsLibtiffStaysItsOwn) {
  VX_REQUIRE(std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0, "Pillow", "python3-pil");
  const std::string grey = (folder_ / "grey.tif").string();
  ASSERT_EQ(std::system(("/usr/bin/python3 -c \"from PIL import Image; Image.new('L', (20, 10), 99).save('" + grey +
                         "')\"").c_str()),
            0);
  ExpectSucceeds({"libtiff", kOldJpegTiff, grey});
}

// When no helper can start, the status says so instead of claiming memory ran out.
TEST_F(GuestHost, AHelperThatCannotStartGivesAStatusThatSaysWhy) {
  for (const char* limit : {"processes", "descriptors", "files"}) {
    SCOPED_TRACE(limit);
    // A process limit does not bind the superuser.
    if (std::string(limit) == "processes" && geteuid() == 0) continue;
    ExpectSucceeds({"limited", targa_, limit, std::to_string(vexiro::Win32Error)});
  }
}

// A plug-in folder without the helper program: the plug-in is incomplete.
TEST_F(GuestHost, APluginWithoutItsHelperProgramGivesAStatusThatSaysSo) {
  const std::filesystem::path lone = folder_ / "plugins";
  std::filesystem::create_directories(lone);
  std::filesystem::create_symlink(std::filesystem::path(VEXIRO_PLUGIN_DIR) / "vximgplug.so", lone / "vximgplug.so");
  ExpectSucceeds({"status", targa_, std::to_string(vexiro::VximgplugDllRequired)}, lone.string());
  ExpectSucceeds({"status", targa_, std::to_string(vexiro::OK)});
}

}  // namespace
}  // namespace vxtest
