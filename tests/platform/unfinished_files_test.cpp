// Files written beside their targets: visible names that say what they are, the target untouched
// until the file is complete, what the replaced file keeps (its mode, its links), and leftovers
// of writers that died removed by the next write to the same target, while a file a live process
// still writes is never touched. Writers that die are real
// processes, killed with SIGKILL, so that none of the library's code runs after them.
#include "platform/kernel/unfinished_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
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

// A write looks at its own target's names only, never over the folder: leftovers of other targets
// stay, while its own target's go under whichever writer's name they were left (a writer killed
// under the fifth name while the others were taken, say), and a name a live writer holds stays.
TEST_F(UnfinishedFiles, AWriteLooksAtItsOwnTargetsNamesOnly) {
  WriterProcess killed({Path("a.pdf"), Path("b.pdf")}, true);
  ASSERT_TRUE(killed.Made());
  WriterProcess alive({Path("c.pdf")}, false);
  ASSERT_TRUE(alive.Made());
  for (const char* name : {"c.pdf.vexiro-unfinished-2", "c.pdf.vexiro-unfinished-5",
                           "c.pdf.vexiro-unfinished-16"})
    vxtest::WriteFile(Path(name), "left");
  UnfinishedFile file;
  ASSERT_TRUE(file.Create(Path("c.pdf")));
  EXPECT_EQ(file.Path(), Path("c.pdf.vexiro-unfinished-2"));
  EXPECT_EQ(Names(), "a.pdf.vexiro-unfinished b.pdf.vexiro-unfinished c.pdf.vexiro-unfinished "
                     "c.pdf.vexiro-unfinished-2");
  EXPECT_EQ(fs::file_size(file.Path()), 0u);
}

// No more than kMostWritersOfOneTarget write one target at once; the next is refused.
TEST_F(UnfinishedFiles, WritersOfOneTargetAreBounded) {
  std::vector<UnfinishedFile> writers(kMostWritersOfOneTarget);
  for (UnfinishedFile& writer : writers) ASSERT_TRUE(writer.Create(Path("busy.tif")));
  UnfinishedFile one;
  EXPECT_FALSE(one.Create(Path("busy.tif")));
  EXPECT_EQ(errno, EEXIST);
}

// The file put in place keeps the permission bits of the file it replaces, and is no more readable
// than that while it is written; a new file gets 0666 less the umask.
TEST_F(UnfinishedFiles, TheReplacedFilesModeIsKeptFromTheStart) {
  const mode_t before = ::umask(022);
  const std::string target = Path("private.png");
  vxtest::WriteFile(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  UnfinishedFile file;
  ASSERT_TRUE(file.Create(target));
  struct stat info {};
  ASSERT_EQ(::fstat(file.Descriptor(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  ASSERT_TRUE(file.Commit(UnfinishedFile::Existing::Replace, false));
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Set-user and set-group-ID bits are not carried over.
  ASSERT_EQ(::chmod(target.c_str(), 06750), 0);
  ASSERT_TRUE(file.Create(target));
  ASSERT_TRUE(file.Commit(UnfinishedFile::Existing::Replace, false));
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0750u);

  UnfinishedFile fresh;
  ASSERT_TRUE(fresh.Create(Path("new.png")));
  ASSERT_TRUE(fresh.Commit(UnfinishedFile::Existing::Keep, false));
  ASSERT_EQ(::stat(Path("new.png").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  ::umask(before);
}

// A link is followed to the file it names, through a chain, and to a file not there yet; the new
// file is written beside the file replaced; a loop of links is refused.
TEST_F(UnfinishedFiles, LinksAreFollowedToTheFileTheyName) {
  fs::create_directory(folder_.path() / "files");
  vxtest::WriteFile(Path("files/real.tif"), "old");
  fs::create_symlink("files/real.tif", Path("link.tif"));
  fs::create_symlink(Path("link.tif"), Path("chain.tif"));
  UnfinishedFile file;
  ASSERT_TRUE(file.Create(Path("chain.tif")));
  EXPECT_EQ(file.Path(), Path("files/real.tif.vexiro-unfinished"));
  EXPECT_EQ(file.Destination(), Path("files/real.tif"));
  ASSERT_TRUE(file.Write("new", 3));
  ASSERT_TRUE(file.Commit(UnfinishedFile::Existing::Replace, false));
  EXPECT_TRUE(fs::is_symlink(Path("link.tif")));
  EXPECT_TRUE(fs::is_symlink(Path("chain.tif")));
  EXPECT_EQ(vxtest::ReadFile(Path("files/real.tif")), "new");

  fs::create_symlink("files/ahead.tif", Path("ahead.tif"));
  ASSERT_TRUE(file.Create(Path("ahead.tif")));
  ASSERT_TRUE(file.Commit(UnfinishedFile::Existing::Keep, false));
  EXPECT_TRUE(fs::is_symlink(Path("ahead.tif")));
  EXPECT_TRUE(fs::is_regular_file(Path("files/ahead.tif")));

  fs::create_symlink("loop-b.tif", Path("loop-a.tif"));
  fs::create_symlink("loop-a.tif", Path("loop-b.tif"));
  EXPECT_FALSE(file.Create(Path("loop-a.tif")));
  EXPECT_EQ(errno, ELOOP);
}

// In a sticky folder every user may write, a link of another user is not followed, as the
// kernel's protected-symlinks rule has it for opening: a write there is refused.
TEST_F(UnfinishedFiles, AnotherUsersLinkInASharedStickyFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser may make a link that is another user's";
  const fs::path shared = folder_.path() / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  vxtest::WriteFile(Path("secret"), "keep");
  const std::string planted = (shared / "out.png").string();
  fs::create_symlink(Path("secret"), planted);
  ASSERT_EQ(::lchown(planted.c_str(), 65534, 65534), 0);
  UnfinishedFile file;
  EXPECT_FALSE(file.Create(planted));
  EXPECT_EQ(errno, EACCES);
  const std::string own = (shared / "own.png").string();
  fs::create_symlink(Path("secret"), own);
  EXPECT_TRUE(file.Create(own)) << "the process's own link is followed";
  file.Abandon();
  EXPECT_EQ(vxtest::ReadFile(Path("secret")), "keep");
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
