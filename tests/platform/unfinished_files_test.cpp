// Files written beside their targets: visible names that say what they are, the target untouched
// until the file is complete, and leftovers of writers that died removed by the next write,
// while a file a live process still writes is never touched. Writers that die are real
// processes, killed with SIGKILL, so that none of the library's code runs after them.
#include "platform/kernel/unfinished_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/test_servers.h"

namespace vx::kernel {
namespace {

namespace fs = std::filesystem;

class UnfinishedFiles : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }
  // Every name in the folder, sorted, separated by blanks.
  std::string Names(const std::string& sub = "") const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.path() / sub)) names.insert(entry.path().filename().string());
    std::string all;
    for (const std::string& n : names) all += (all.empty() ? "" : " ") + n;
    return all;
  }
  vxtest::TempFolder folder_;
};

// Writers in a process of their own, each making its file beside one of the targets and writing
// to it. Killed when `dies`, else they keep their files until the object goes.
class WriterProcess {
 public:
  WriterProcess(const std::vector<std::string>& targets, bool dies) {
    int ready[2], hold[2];
    if (pipe(ready) != 0 || pipe(hold) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(hold[1]);
      std::vector<UnfinishedFile> files(targets.size());
      char answer = '1';
      for (size_t i = 0; i < targets.size(); ++i)
        if (!files[i].Create(targets[i]) || write(files[i].Descriptor(), "part", 4) != 4) answer = '0';
      (void)!write(ready[1], &answer, 1);
      if (dies) raise(SIGKILL);
      (void)!read(hold[0], &answer, 1);
      _exit(0);
    }
    close(ready[1]);
    close(hold[0]);
    hold_ = hold[1];
    char answer = '0';
    made_ = read(ready[0], &answer, 1) == 1 && answer == '1';
    close(ready[0]);
    if (dies) waitpid(pid_, nullptr, 0);
  }
  ~WriterProcess() {
    if (hold_ >= 0) close(hold_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool Made() const { return made_; }

 private:
  pid_t pid_ = -1;
  int hold_ = -1;
  bool made_ = false;
};

TEST_F(UnfinishedFiles, TheTargetChangesOnlyWhenTheFileIsPutInItsPlace) {
  const std::string target = Path("scan.pdf");
  vxtest::WriteFile(target, "old");
  {
    UnfinishedFile file;
    ASSERT_TRUE(file.Create(target));
    EXPECT_EQ(file.Path(), target + ".vexiro-unfinished");
    ASSERT_TRUE(file.Write("new", 3));
    EXPECT_EQ(vxtest::ReadFile(target), "old");
    EXPECT_TRUE(IsHeldUnfinishedFile(file.Path()));
  }
  EXPECT_EQ(Names(), "scan.pdf") << "a file neither put in place nor given up goes";

  struct Case {
    UnfinishedFile::Existing existing;
    bool placed;
    const char* content;
  };
  for (const Case c : {Case{UnfinishedFile::Existing::Keep, false, "old"}, Case{UnfinishedFile::Existing::Replace, true, "new"}}) {
    UnfinishedFile file;
    ASSERT_TRUE(file.Create(target));
    ASSERT_EQ(write(file.Descriptor(), "new", 3), 3);
    EXPECT_EQ(file.Commit(c.existing, true), c.placed);
    if (!c.placed) EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(vxtest::ReadFile(target), c.content);
    EXPECT_EQ(Names(), "scan.pdf");
  }
  UnfinishedFile fresh;
  ASSERT_TRUE(fresh.Create(Path("new.pdf")));
  EXPECT_TRUE(fresh.Commit(UnfinishedFile::Existing::Keep, false));
  EXPECT_EQ(Names(), "new.pdf scan.pdf");

  UnfinishedFile none;
  EXPECT_FALSE(none.Create(Path("missing-folder/a.pdf")));
  EXPECT_FALSE(none.Create(Path("")));
}

TEST_F(UnfinishedFiles, WritersOfOneTargetGetNamesOfTheirOwnAndLongNamesFit) {
  const std::string target = Path("a.tif");
  UnfinishedFile first, second;
  ASSERT_TRUE(first.Create(target));
  ASSERT_TRUE(second.Create(target));
  EXPECT_EQ(second.Path(), target + ".vexiro-unfinished-2");
  EXPECT_TRUE(first.Commit(UnfinishedFile::Existing::Replace, false));
  EXPECT_TRUE(second.Commit(UnfinishedFile::Existing::Replace, false));
  EXPECT_EQ(Names(), "a.tif");

  const std::string longName = std::string(NAME_MAX - 4, 'x') + ".tif";
  UnfinishedFile longOne;
  ASSERT_TRUE(longOne.Create(Path(longName)));
  EXPECT_EQ(fs::path(longOne.Path()).filename().string().size(), size_t{NAME_MAX});
  EXPECT_TRUE(longOne.Commit(UnfinishedFile::Existing::Keep, false));
  EXPECT_TRUE(fs::exists(Path(longName)));
}

// Writers killed on the way leave their files; the next write to the same target removes its
// leftover, while a file a live process holds stays, whoever looks.
TEST_F(UnfinishedFiles, LeftoversOfDeadWritersGoAndLiveWritersKeepTheirs) {
  UnfinishedFile earlier;  // this process has written into the folder before
  ASSERT_TRUE(earlier.Create(Path("earlier.pdf")));
  earlier.Abandon();
  WriterProcess alive({Path("live.pdf")}, false);
  ASSERT_TRUE(alive.Made());
  WriterProcess killed({Path("old.pdf"), Path("same.pdf")}, true);
  ASSERT_TRUE(killed.Made());
  EXPECT_EQ(Names(), "live.pdf.vexiro-unfinished old.pdf.vexiro-unfinished same.pdf.vexiro-unfinished");
  EXPECT_TRUE(IsHeldUnfinishedFile(Path("live.pdf.vexiro-unfinished")));
  EXPECT_FALSE(IsHeldUnfinishedFile(Path("same.pdf.vexiro-unfinished")));

  UnfinishedFile file;
  ASSERT_TRUE(file.Create(Path("same.pdf")));
  EXPECT_EQ(file.Path(), Path("same.pdf.vexiro-unfinished")) << "the leftover's name is free again";
  EXPECT_EQ(fs::file_size(file.Path()), 0u);
  UnfinishedFile beside;
  ASSERT_TRUE(beside.Create(Path("live.pdf")));
  EXPECT_EQ(beside.Path(), Path("live.pdf.vexiro-unfinished-2"));
  EXPECT_EQ(Names(), "live.pdf.vexiro-unfinished live.pdf.vexiro-unfinished-2 old.pdf.vexiro-unfinished "
                     "same.pdf.vexiro-unfinished");

  RemoveLeftoverUnfinishedFiles(folder_.path().string());
  EXPECT_EQ(Names(), "live.pdf.vexiro-unfinished live.pdf.vexiro-unfinished-2 same.pdf.vexiro-unfinished");
}

// A process's first write into a folder removes every leftover there, whatever its target.
TEST_F(UnfinishedFiles, TheFirstWriteIntoAFolderRemovesItsLeftovers) {
  fs::create_directory(folder_.path() / "fresh");
  WriterProcess killed({Path("fresh/a.pdf"), Path("fresh/b.pdf")}, true);
  ASSERT_TRUE(killed.Made());
  EXPECT_EQ(Names("fresh"), "a.pdf.vexiro-unfinished b.pdf.vexiro-unfinished");
  UnfinishedFile file;
  ASSERT_TRUE(file.Create(Path("fresh/c.pdf")));
  EXPECT_EQ(Names("fresh"), "c.pdf.vexiro-unfinished");
}

TEST_F(UnfinishedFiles, OnlyHeldFilesNamedByTheRuleCountAsHeld) {
  vxtest::WriteFile(Path("a.png.vexiro-unfinished"), "nobody's");
  vxtest::WriteFile(Path("a.png"), "picture");
  EXPECT_FALSE(IsHeldUnfinishedFile(Path("a.png.vexiro-unfinished")));
  EXPECT_FALSE(IsHeldUnfinishedFile(Path("a.png")));
  EXPECT_FALSE(IsHeldUnfinishedFile(Path("a.png.vexiro-unfinished-x")));
  RemoveLeftoverUnfinishedFiles(folder_.path().string());
  EXPECT_EQ(Names(), "a.png");
  fs::create_symlink(Path("a.png"), Path("b.png.vexiro-unfinished"));
  RemoveLeftoverUnfinishedFiles(folder_.path().string());
  EXPECT_EQ(Names(), "a.png b.png.vexiro-unfinished") << "a link is nobody's leftover";
  EXPECT_EQ(vxtest::ReadFile(Path("a.png")), "picture");
}

}  // namespace
}  // namespace vx::kernel
