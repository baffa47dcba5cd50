// A batch interrupted with SIGINT, as a user's Ctrl-C does it: the host installs no handler, so
// the process ends where the signal finds it and none of the library's code runs after. At
// several points of a scan-to-PDF job and of a multi-page TIFF save, the target must be the old
// file or absent, never a file cut short; what the writer left is visible and says what it is;
// and the next save puts a whole file at the target (qpdf, pdfinfo, tiffinfo judge it) and
// leaves nothing else in the folder, no hidden file either.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/required_tool.h"
#include "support/test_servers.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using vxtest::CommandOutput;

constexpr const char* kMark = ".vexiro-unfinished";

// A scan-to-PDF job: each page image is written into the document as it is added, the pages
// and the cross-reference table when it stops.
constexpr const char* kPdfJob = R"(TwainPdfStart Arg(1)
print "started"
For i = 1 To CLng(Arg(3))
  page = CreateImageFromFile(Arg(2))
  TwainAddVexiroImageToPdf page
  CloseImage page
  print "added " & i
Next
print "stopping"
TwainPdfStop
print "stopped"
)";

// A multi-page TIFF document of one picture repeated, saved over the target.
constexpr const char* kTiffSave = R"(doc = TiffCreateMultiPageFromFile(Arg(2))
For i = 2 To CLng(Arg(3))
  TiffAppendPageFromFile doc, Arg(2)
Next
print "saving"
TiffSaveMultiPageToFile doc, Arg(1)
print "saved"
)";

// What the running host has shown so far: its output lines and the unfinished file's size.
struct Progress {
  std::string out;
  uintmax_t unfinishedBytes = 0;
  bool unfinishedExists = false;
};

struct Point {
  const char* what;
  std::function<bool(const Progress&)> reached;
  bool mayFinishFirst;  // the signal may come after the work ended
};

class InterruptedSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"convert", "qpdf", "pdfinfo", "tiffinfo"}) VX_REQUIRE_TOOL(tool);
    fs::create_directories(Tmp());
    fs::create_directories(Out());
    vxtest::WriteFile(work_.path() / "pdf-job.vxs", kPdfJob);
    vxtest::WriteFile(work_.path() / "tiff-save.vxs", kTiffSave);
    const std::string dir = "cd '" + work_.path().string() + "' && ";
    ASSERT_EQ(std::system((dir + "convert -size 320x240 xc: +noise Random page.png && "
                                 "convert -size 640x640 xc: +noise Random noise.png && "
                                 "convert -size 8x8 xc:red out/old.tif").c_str()),
              0);
  }

  fs::path Out() const { return work_.path() / "out"; }
  fs::path Tmp() const { return work_.path() / "tmp"; }

  // Runs the script on the built host until `point` is reached, then sends SIGINT; true when the
  // signal ended it, false when it ran to its end first (or never started).
  bool RunAndInterrupt(const std::string& script, const std::vector<std::string>& args, const fs::path& target,
                       const Point* point) {
    std::vector<std::string> words = {VEXIRO_HOST_PATH, "--strict", (work_.path() / script).string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"TMPDIR=" + Tmp().string()};
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("TMPDIR=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (!spawned) {
      close(out[0]);
      return false;
    }
    Progress progress;
    const fs::path unfinished = target.string() + kMark;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool signalled = false, open = true;
    while (open && std::chrono::steady_clock::now() < deadline) {
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 2) > 0) {
        char buffer[256];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) open = false;
        else progress.out.append(buffer, static_cast<size_t>(n));
      }
      std::error_code ec;
      progress.unfinishedExists = fs::exists(unfinished, ec);
      progress.unfinishedBytes = progress.unfinishedExists ? fs::file_size(unfinished, ec) : 0;
      if (!signalled && point && point->reached(progress)) {
        kill(pid, SIGINT);
        signalled = true;
      }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), SIGINT);
      return true;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << progress.out;
    return false;
  }

  // Names in the output folder other than those given: nothing hidden, nothing unfinished.
  std::vector<std::string> Others(const std::vector<std::string>& expected) const {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(Out())) {
      const std::string name = entry.path().filename().string();
      if (std::find(expected.begin(), expected.end(), name) == expected.end()) others.push_back(name);
    }
    return others;
  }

  vxtest::TempFolder work_;
};

TEST_F(InterruptedSaves, AScanToPdfJobLeavesNoDocumentCutShortAndTheRerunWritesAWholeOne) {
  const fs::path target = Out() / "scan.pdf";
  const std::vector<std::string> args = {target.string(), (work_.path() / "page.png").string(), "6"};
  const Point points[] = {
      {"right after the start", [](const Progress& p) { return p.out.find("started\n") != std::string::npos; }, false},
      {"with half the pages added",
       [](const Progress& p) { return p.out.find("added 3\n") != std::string::npos; }, false},
      {"as it stops", [](const Progress& p) { return p.out.find("stopping\n") != std::string::npos; }, true},
  };
  for (const Point& point : points) {
    SCOPED_TRACE(point.what);
    const bool interrupted = RunAndInterrupt("pdf-job.vxs", args, target, &point);
    if (!interrupted) {
      ASSERT_TRUE(point.mayFinishFirst) << "the job ended before the signal";
      fs::remove(target);
      continue;
    }
    EXPECT_FALSE(fs::exists(target)) << "no document cut short stands at the path";
    for (const std::string& name : Others({"old.tif"})) {
      EXPECT_NE(name[0], '.') << name;
      EXPECT_EQ(name, "scan.pdf" + std::string(kMark)) << "what the writer left says what it is";
    }
  }
  ASSERT_FALSE(RunAndInterrupt("pdf-job.vxs", args, target, nullptr));
  EXPECT_NE(CommandOutput("qpdf --check '" + target.string() + "' 2>&1").find("No syntax or stream encoding errors"),
            std::string::npos);
  EXPECT_NE(CommandOutput("pdfinfo '" + target.string() + "'").find("Pages:           6\n"), std::string::npos);
  EXPECT_EQ(Others({"old.tif", "scan.pdf"}), std::vector<std::string>{});
}

TEST_F(InterruptedSaves, AMultiPageTiffSaveLeavesTheOldFileAndTheRerunReplacesIt) {
  const fs::path reference = Out() / "reference.tif";
  const std::vector<std::string> referenceArgs = {reference.string(), (work_.path() / "noise.png").string(), "5"};
  ASSERT_FALSE(RunAndInterrupt("tiff-save.vxs", referenceArgs, reference, nullptr));
  const uintmax_t whole = fs::file_size(reference);
  fs::remove(reference);

  const fs::path target = Out() / "old.tif";
  const std::string old = vxtest::ReadFile(target);
  const std::vector<std::string> args = {target.string(), (work_.path() / "noise.png").string(), "5"};
  const Point points[] = {
      {"as soon as the file beside it exists", [](const Progress& p) { return p.unfinishedExists; }, false},
      {"a third into the file", [whole](const Progress& p) { return p.unfinishedBytes > whole / 3; }, false},
      {"two thirds into the file", [whole](const Progress& p) { return p.unfinishedBytes > whole * 2 / 3; }, true},
  };
  for (const Point& point : points) {
    SCOPED_TRACE(point.what);
    const bool interrupted = RunAndInterrupt("tiff-save.vxs", args, target, &point);
    if (!interrupted) {
      ASSERT_TRUE(point.mayFinishFirst) << "the save ended before the signal";
      vxtest::WriteFile(target, old);
      continue;
    }
    EXPECT_EQ(vxtest::ReadFile(target), old) << "the old file stays whole";
    for (const std::string& name : Others({"old.tif"})) {
      EXPECT_NE(name[0], '.') << name;
      EXPECT_EQ(name, "old.tif" + std::string(kMark));
    }
  }
  ASSERT_FALSE(RunAndInterrupt("tiff-save.vxs", args, target, nullptr));
  EXPECT_EQ(fs::file_size(target), whole);
  EXPECT_EQ(CommandOutput("tiffinfo '" + target.string() + "' 2>&1 | grep -c 'TIFF Directory'"), "5\n");
  EXPECT_EQ(Others({"old.tif"}), std::vector<std::string>{});
}

}  // namespace
