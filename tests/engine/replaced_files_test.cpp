// What a file keeps when a save replaces it, through every saver that replaces a file, single- and
// multi-page, the platform's, the format plug-in's and the documents': its permission bits (a
// private 0600 file stays 0600 with a umask of 022), its owner and group (a save by the superuser
// over another user's file), its links (a symbolic link stays a link, and the file it names is the
// one replaced; a second hard link keeps the old file). Modes and owners are read by stat(1), not
// only by the library's own code.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/engine_test_support.h"
#include "support/required_tool.h"
#include "vexiro/imaging.h"

namespace vexiro {
namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The mode bits, owner and group of the file a path names, as stat(1) prints them.
std::string StatOf(const std::string& path) { return Shell("stat -L -c '%a %u %g' '" + path + "'"); }

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr const char* kOld = "the old file";

// A saver over `path` on the engine whose current image is a 16 x 12 picture; `bilevel` savers
// get it as one bit a pixel.
struct Saver {
  const char* name;
  const char* extension;
  bool bilevel;
  std::function<VexiroStatus(cImaging&, const std::string&)> save;
};

class ReplacedFiles : public vx::engine::test_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    VX_REQUIRE_TOOL("convert");
    umask_ = ::umask(022);
    folder_ = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
              ("replaced-files-" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "inputs");
    picture_ = Made("inputs/picture.png", "convert -size 16x12 gradient:red-blue -depth 8 -define png:color-type=2");
    threePages_ = Made("inputs/three.tif", "convert -size 16x12 xc:white xc:gray xc:black -compress LZW");
    twoPages_ = Made("inputs/two.tif", "convert -size 16x12 xc:red xc:blue -compress LZW");
    animation_ = Made("inputs/two.gif", "convert -size 16x12 xc:red xc:blue");
    profiled_ = Made("inputs/profiled.jpg", std::string("convert -size 16x12 xc:red -profile '") + VEXIRO_SOURCE_DIR +
                                                "/resources/srgb-v2.icc'");
  }
  void TearDown() override {
    ::umask(umask_);
    fs::remove_all(folder_);
    EngineTest::TearDown();
  }

  std::string Made(const std::string& name, const std::string& command) {
    const std::string path = (folder_ / name).string();
    EXPECT_EQ(std::system((command + " '" + path + "' 2>/dev/null").c_str()), 0) << command;
    return path;
  }

  // An existing file at `path` with `mode`, whose content is kOld.
  static void OldFile(const std::string& path, mode_t mode) {
    std::ofstream(path, std::ios::binary) << kOld;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }

  // Runs the saver on a fresh current image; its status.
  VexiroStatus Save(const Saver& saver, const std::string& path) {
    cImaging& e = *engine_;
    const int32_t id = e.CreateImageFromFile(picture_);
    EXPECT_NE(id, 0);
    if (saver.bilevel) EXPECT_EQ(e.ConvertTo1Bpp(), OK) << saver.name;
    const VexiroStatus status = saver.save(e, path);
    e.CloseImage(id);
    return status;
  }

  // Names in a folder that say a writer's file was left there.
  static std::vector<std::string> Leftovers(const fs::path& folder) {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().find(".vexiro-unfinished") != std::string::npos)
        left.push_back(entry.path().filename().string());
    return left;
  }

  std::vector<Saver> Savers() const {
    const std::string three = threePages_, two = twoPages_, animation = animation_, picture = picture_,
                      profiled = profiled_;
    return {
        {"SaveAsPNG", "png", false, [](cImaging& e, const std::string& p) { return e.SaveAsPNG(p); }},
        {"SaveAsJPEG", "jpg", false, [](cImaging& e, const std::string& p) { return e.SaveAsJPEG(p); }},
        {"SaveAsGIF", "gif", false, [](cImaging& e, const std::string& p) { return e.SaveAsGIF(p); }},
        {"SaveAsGIFi", "gif", false, [](cImaging& e, const std::string& p) { return e.SaveAsGIFi(p); }},
        {"SaveAsBmp", "bmp", false, [](cImaging& e, const std::string& p) { return e.SaveAsBmp(p); }},
        {"SaveAsTIFF", "tif", false, [](cImaging& e, const std::string& p) { return e.SaveAsTIFF(p); }},
        {"SaveAsPNM", "ppm", false, [](cImaging& e, const std::string& p) { return e.SaveAsPNM(p); }},
        {"SaveAsICO", "ico", false, [](cImaging& e, const std::string& p) { return e.SaveAsICO(p); }},
        {"SaveAsTGA", "tga", false, [](cImaging& e, const std::string& p) { return e.SaveAsTGA(p); }},
        {"SaveAsJ2K", "j2k", false, [](cImaging& e, const std::string& p) { return e.SaveAsJ2K(p); }},
        {"SaveAsJP2", "jp2", false, [](cImaging& e, const std::string& p) { return e.SaveAsJP2(p); }},
        {"SaveAsXPM", "xpm", false, [](cImaging& e, const std::string& p) { return e.SaveAsXPM(p); }},
        {"SaveAsPBM", "pbm", true, [](cImaging& e, const std::string& p) { return e.SaveAsPBM(p); }},
        {"SaveAsEXR", "exr", false, [](cImaging& e, const std::string& p) { return e.SaveAsEXR(p); }},
        {"SaveAsTIFFjpg", "tif", false, [](cImaging& e, const std::string& p) { return e.SaveAsTIFFjpg(p); }},
        {"SaveAsTIFFjpgEx", "tif", false, [](cImaging& e, const std::string& p) { return e.SaveAsTIFFjpgEx(p, 80); }},
        {"SaveAsWBMP", "wbmp", true, [](cImaging& e, const std::string& p) { return e.SaveAsWBMP(p); }},
        {"JBIG (SupportFunc 58203741)", "jbg", true,
         [](cImaging& e, const std::string& p) {
           double d1 = 0, d2 = 0, d3 = 0;
           int32_t l1 = 0, l2 = 0, l3 = 0;
           std::string s1 = p, s2, s3;
           return e.SupportFunc(58203741, d1, d2, d3, l1, l2, l3, s1, s2, s3);
         }},
        {"ICCExportToFile", "icc", false,
         [profiled](cImaging& e, const std::string& p) {
           const int32_t id = e.CreateImageFromFile(profiled);
           const VexiroStatus exported = id != 0 ? e.ICCExportToFile(p) : e.GetStat();
           if (id != 0) e.CloseImage(id);
           return exported;
         }},
        {"TiffSaveMultiPageToFile", "tif", false,
         [three](cImaging& e, const std::string& p) {
           const int32_t document = e.TiffCreateMultiPageFromFile(three);
           if (document == 0) return e.GetStat();
           const VexiroStatus saved = e.TiffSaveMultiPageToFile(document, p, CompressionLZW);
           e.CloseImage(document);
           return saved;
         }},
        {"TiffMerge2Files", "tif", false,
         [three, two](cImaging& e, const std::string& p) { return e.TiffMerge2Files(three, two, p, CompressionLZW); }},
        {"TiffMergeFileList", "tif", false,
         [three, two](cImaging& e, const std::string& p) { return e.TiffMergeFileList(three + "," + two, p, CompressionLZW); }},
        {"TiffSaveAsNativeMultiPage", "tif", false,
         [picture](cImaging& e, const std::string& p) {
           if (e.TiffSaveAsNativeMultiPage(p, CompressionLZW) != OK) return e.GetStat();
           // The native document's first page is the current image itself; a second one follows.
           const int32_t second = e.CreateImageFromFile(picture);
           if (second == 0 || e.TiffAddToNativeMultiPage(second) != OK) return GenericError;
           const VexiroStatus closed = e.TiffCloseNativeMultiPage();
           e.CloseImage(second);
           return closed;
         }},
        {"GifSaveMultiPageToFile", "gif", false,
         [animation](cImaging& e, const std::string& p) {
           const int32_t document = e.GifCreateMultiPageFromFile(animation);
           if (document == 0) return e.GetStat();
           const VexiroStatus saved = e.GifSaveMultiPageToFile(document, p);
           e.CloseImage(document);
           return saved;
         }},
    };
  }

  mode_t umask_ = 022;
  fs::path folder_;
  std::string picture_, threePages_, twoPages_, animation_, profiled_;
};

// Over a private file, with the usual umask: every saver's file is private too.
TEST_F(ReplacedFiles, APrivateFileStaysPrivateThroughEverySaver) {
  VX_REQUIRE_TOOL("stat");
  const fs::path out = folder_ / "out";
  fs::create_directories(out);
  for (const Saver& saver : Savers()) {
    SCOPED_TRACE(saver.name);
    const std::string target = (out / (std::string("private.") + saver.extension)).string();
    OldFile(target, 0600);
    ASSERT_EQ(Save(saver, target), OK);
    EXPECT_NE(Contents(target), kOld) << "the file was replaced";
    EXPECT_EQ(StatOf(target).substr(0, 3), "600");
    EXPECT_EQ(Leftovers(out), std::vector<std::string>{});
    // And a file every user may read stays so.
    OldFile(target, 0644);
    ASSERT_EQ(Save(saver, target), OK);
    EXPECT_EQ(StatOf(target).substr(0, 3), "644");
    fs::remove(target);
  }
}

// The PDF writers never replace a file: a private one is left as it was.
TEST_F(ReplacedFiles, ThePdfWritersLeaveAnExistingFileAsItWas) {
  const std::string target = (folder_ / "private.pdf").string();
  OldFile(target, 0600);
  cImaging& e = *engine_;
  const int32_t id = e.CreateImageFromFile(picture_);
  ASSERT_NE(id, 0);
  EXPECT_FALSE(e.SaveAsPDF(target));
  EXPECT_EQ(e.GetStat(), CanNotCreateFile);
  EXPECT_FALSE(e.PdfNewPdf(target));
  e.CloseImage(id);
  EXPECT_EQ(Contents(target), kOld);
  EXPECT_EQ(StatOf(target).substr(0, 3), "600");
}

// A target that is a symbolic link stays a link: the file it names is replaced, written beside
// that file, through a chain of links and through a link to a file not there yet.
TEST_F(ReplacedFiles, ASymbolicLinkStaysALinkAndTheFileItNamesIsReplaced) {
  const fs::path links = folder_ / "links", files = folder_ / "files";
  fs::create_directories(links);
  fs::create_directories(files);
  for (const Saver& saver : Savers()) {
    const std::string name(saver.name);
    if (name != "SaveAsPNG" && name != "SaveAsTGA" && name != "TiffSaveMultiPageToFile" && name != "TiffMerge2Files")
      continue;
    SCOPED_TRACE(name);
    const std::string extension = std::string(".") + saver.extension;
    const std::string real = (files / ("real" + extension)).string();
    OldFile(real, 0640);
    const fs::path link = links / ("link" + extension), chain = links / ("chain" + extension);
    fs::create_symlink("../files/real" + extension, link);
    fs::create_symlink("link" + extension, chain);
    ASSERT_EQ(Save(saver, chain.string()), OK);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(chain));
    EXPECT_EQ(fs::read_symlink(link).string(), "../files/real" + extension);
    EXPECT_NE(Contents(real), kOld);
    EXPECT_EQ(StatOf(real).substr(0, 3), "640");
    EXPECT_EQ(Leftovers(links), std::vector<std::string>{});
    EXPECT_EQ(Leftovers(files), std::vector<std::string>{});

    const fs::path ahead = links / ("ahead" + extension);
    fs::create_symlink("../files/new" + extension, ahead);
    ASSERT_EQ(Save(saver, ahead.string()), OK);
    EXPECT_TRUE(fs::is_symlink(ahead));
    EXPECT_TRUE(fs::is_regular_file(files / ("new" + extension)));
    for (const fs::path& each : {link, chain, ahead}) fs::remove(each);
    fs::remove(real);
    fs::remove(files / ("new" + extension));
  }
}

// A file of two names is replaced at the name written: the other name keeps the old file.
TEST_F(ReplacedFiles, ASecondHardLinkKeepsTheOldFile) {
  const std::string target = (folder_ / "named.png").string(), other = (folder_ / "other-name.png").string();
  OldFile(target, 0600);
  fs::create_hard_link(target, other);
  ASSERT_EQ(Save(Savers().front(), target), OK);
  EXPECT_NE(Contents(target), kOld);
  EXPECT_EQ(Contents(other), kOld);
  EXPECT_EQ(fs::hard_link_count(target), 1u);
  EXPECT_EQ(fs::hard_link_count(other), 1u);
}

// The superuser saving over another user's file leaves it that user's, with its group and mode.
TEST_F(ReplacedFiles, TheSuperuserSavingOverAUsersFileLeavesItTheirs) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file to another user";
  constexpr uid_t kUser = 65534;
  constexpr gid_t kGroup = 65534;
  const fs::path out = folder_ / "theirs";
  fs::create_directories(out);
  for (const Saver& saver : Savers()) {
    const std::string name(saver.name);
    if (name != "SaveAsPNG" && name != "SaveAsTGA" && name != "TiffSaveMultiPageToFile" && name != "SaveAsJP2" &&
        name != "GifSaveMultiPageToFile")
      continue;
    SCOPED_TRACE(name);
    const std::string target = (out / (std::string("theirs.") + saver.extension)).string();
    OldFile(target, 0600);
    ASSERT_EQ(::chown(target.c_str(), kUser, kGroup), 0);
    ASSERT_EQ(Save(saver, target), OK);
    EXPECT_NE(Contents(target), kOld);
    EXPECT_EQ(StatOf(target), "600 " + std::to_string(kUser) + " " + std::to_string(kGroup));
    fs::remove(target);
  }
}

}  // namespace
}  // namespace vexiro
