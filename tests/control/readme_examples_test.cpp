// The README's batch lines and its server program, run as they stand: the lines by the shell with
// the built `vexiro` first on the PATH, the program built by g++ against the built library. Their
// outputs are judged by ImageMagick.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/readme.h"
#include "support/required_tool.h"
#include "support/test_servers.h"

namespace {

namespace fs = std::filesystem;
using vxtest::CommandOutput;

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The built library is instrumented in the sanitised test tree: a program built against it takes
// the same instrumentation.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kSanitiser = "-fsanitize=address,undefined";
#else
constexpr const char* kSanitiser = "";
#endif

class ReadmeExamples : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"convert", "identify", "xargs", "find"}) VX_REQUIRE_TOOL(tool);
    ASSERT_EQ(std::system(("cd " + Dir() + " && mkdir in out && "
                           "convert -size 640x240 gradient:white-navy in/wide.png && convert rose: in/rose.jpg && "
                           "convert -size 90x120 xc:tan 'in/with blank.gif'")
                              .c_str()),
              0);
  }
  std::string Dir() const { return Quoted(work_.path().string()); }
  // The size and format of each thumbnail, by name.
  std::string Thumbnails() const {
    return CommandOutput("cd " + Dir() + " && identify -format '%f %m %wx%h\\n' out/* | sort");
  }

  vxtest::TempFolder work_;
};

constexpr const char* kEveryThumbnail =
    "rose.jpg-thumb.jpg JPEG 160x120\nwide.png-thumb.jpg JPEG 160x120\nwith blank.gif-thumb.jpg JPEG 160x120\n";

TEST_F(ReadmeExamples, TheBatchLinesMakeAThumbnailOfEveryPictureBothWays) {
  const std::string block = vxtest::ReadmeBlock("A folder of pictures goes through `vexiro`", "sh");
  ASSERT_NE(block.find("xargs -P"), std::string::npos) << block;
  ASSERT_NE(block.find("thumbnails.vxs"), std::string::npos) << block;
  fs::create_directory_symlink(fs::path(VEXIRO_SOURCE_DIR) / "examples", work_.path() / "examples");
  vxtest::WriteFile(work_.path() / "batch.sh", block);
  const std::string hostFolder = fs::path(VEXIRO_HOST_PATH).parent_path().string();
  const std::string log = CommandOutput("cd " + Dir() + " && PATH=" + Quoted(hostFolder) + ":\"$PATH\" sh batch.sh 2>&1; echo \"exit $?\"");
  ASSERT_NE(log.find("exit 0\n"), std::string::npos) << log;
  for (const char* printed : {"in/rose.jpg 160x120", "in/with blank.gif 160x120", "rose.jpg 160x120", "wide.png 160x120"})
    EXPECT_NE(log.find(printed), std::string::npos) << printed << " (one process a picture, then one for all)\n" << log;
  EXPECT_EQ(Thumbnails(), kEveryThumbnail);
}

// The README's CPU line, as it stands, makes the batch's thumbnails and prints its CPU; its `cpu`
// counts what the decoding helpers spent, which /usr/bin/time inside it, timing the same host,
// misses: a host that only loads JPEG 2000 files leaves most of the work to its helpers.
TEST_F(ReadmeExamples, TheCpuLineCountsTheDecodingHelpersThatTimeMisses) {
  for (const char* tool : {"python3", "/usr/bin/time"}) VX_REQUIRE_TOOL(tool);
  const std::string block = vxtest::ReadmeBlock("Counting a batch's CPU", "sh");
  const size_t call = block.rfind("\ncpu ");
  ASSERT_NE(call, std::string::npos) << block;
  ASSERT_NE(block.find("thumbnail-one.vxs", call), std::string::npos) << block;
  fs::create_directory_symlink(fs::path(VEXIRO_SOURCE_DIR) / "examples", work_.path() / "examples");
  vxtest::WriteFile(work_.path() / "batch-cpu.sh", block);
  const std::string hostFolder = fs::path(VEXIRO_HOST_PATH).parent_path().string();
  const std::string run = "cd " + Dir() + " && PATH=" + Quoted(hostFolder) + ":\"$PATH\" sh ";
  const std::string log = CommandOutput(run + "batch-cpu.sh 2>&1; echo \"exit $?\"");
  EXPECT_NE(log.find("exit 0\n"), std::string::npos) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex("(^|\n)CPU [0-9]+\\.[0-9]{2} s\n"))) << log;
  EXPECT_EQ(Thumbnails(), kEveryThumbnail);

  ASSERT_EQ(std::system(("cd " + Dir() + " && convert -size 1000x1000 xc:gray +noise Random noise.jp2").c_str()), 0);
  const std::string loads =
      "/usr/bin/time -f 'host %U %S' vexiro -e 'For i = 1 To 4' -e 'expect CloseImage(CreateImageFromFile(\"noise.jp2\")) = 0' "
      "-e 'Next'";
  vxtest::WriteFile(work_.path() / "loads-cpu.sh", block.substr(0, call + 1) + "cpu " + loads + "\n");
  const std::string measured = CommandOutput(run + "loads-cpu.sh 2>&1");
  std::smatch host, all;
  ASSERT_TRUE(std::regex_search(measured, host, std::regex("host ([0-9.]+) ([0-9.]+)"))) << measured;
  ASSERT_TRUE(std::regex_search(measured, all, std::regex("CPU ([0-9.]+) s"))) << measured;
  const double hostSeconds = std::stod(host[1]) + std::stod(host[2]), allSeconds = std::stod(all[1]);
  EXPECT_GT(allSeconds, 2 * hostSeconds) << "the helpers' decoding is not counted: " << measured;
}

// The server program, given a broken upload among the pictures: every picture gets its thumbnail,
// the upload its status, and none of the broken upload's answer is another request's picture.
TEST_F(ReadmeExamples, TheServerProgramAnswersEveryUploadOnWorkersOfTheirOwn) {
  VX_REQUIRE_TOOL("g++");
  const std::string source = vxtest::ReadmeBlock("## Running vexiro in a server", "cpp");
  ASSERT_NE(source.find("int main("), std::string::npos) << source;
  vxtest::WriteFile(work_.path() / "thumbnail_workers.cpp", source);
  vxtest::WriteFile(work_.path() / "in" / "broken.jpg", "\xFF\xD8\xFF\xE0 not the rest of a JPEG");
  const std::string library = VEXIRO_BINARY_DIR;
  const std::string build = CommandOutput(
      "cd " + Dir() + " && g++ -std=c++17 -Wall -Werror " + kSanitiser + " -I" + Quoted(std::string(VEXIRO_SOURCE_DIR) + "/include") +
      " thumbnail_workers.cpp -L" + Quoted(library) + " -Wl,-rpath," + Quoted(library) +
      " -lvexiro -pthread -o thumbnail_workers 2>&1; echo \"exit $?\"");
  ASSERT_NE(build.find("exit 0\n"), std::string::npos) << build;
  const std::string run = CommandOutput("cd " + Dir() + " && ./thumbnail_workers out in/* 2>&1; echo \"exit $?\"");
  EXPECT_NE(run.find("exit 1\n"), std::string::npos) << "one upload failed\n" << run;
  EXPECT_TRUE(std::regex_search(run, std::regex("broken\\.jpg: status [1-9][0-9]* [A-Za-z]+\n"))) << run;
  EXPECT_EQ(Thumbnails(), kEveryThumbnail);
}

}  // namespace
