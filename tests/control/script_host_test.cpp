// The script language against a stand-in engine, and the built `vexiro` host's exit codes and
// messages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "../platform/metafile_test_builders.h"
#include "control/script_host.h"
#include "fake_engine.h"
#include "script_test_support.h"

namespace vx::control {
namespace {

using testing::FakeEngine;

using testing::Outcome;
using testing::RunOnFake;

// print separates its values with single spaces, and a bare print writes an empty line. A doubled
// quote inside a literal stands for one quote, and both "#" lines and "'" comments are skipped.
TEST(ScriptHost, PrintsLiteralsVariablesAndResults) {
  FakeEngine engine;
  const Outcome o = RunOnFake(engine,
                              "# a comment\n"
                              "\n"
                              "x = 5   ' trailing comment\n"
                              "s = \"say \"\"hi\"\"\"\n"
                              "print x, s, -2.5, 1.25e2, True, -x\n"
                              "print\n"
                              "print Encode64String(\"ab\"), IsBlank(), IsBlank(10)\n");
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_EQ(o.out, "5 say \"hi\" -2.5 125 True -5\n\n[ab] True False\n");
}

// One FakeEngine serves every run here, so each check reads what the engine recorded from the
// latest call.
TEST(ScriptHost, CallsWithPositionalAndNamedArguments) {
  FakeEngine engine;
  // With nQuality left out, the engine receives the declared default of 75.
  ASSERT_TRUE(RunOnFake(engine, "SaveAsJPEG \"out.jpg\"").ok);
  EXPECT_EQ(engine.lastQuality, 75);
  ASSERT_TRUE(RunOnFake(engine, "SaveAsJPEG \"out.jpg\", 90").ok);
  EXPECT_EQ(engine.lastQuality, 90);
  // Member names and named parameters match ignoring case, and "name:=" sets a parameter by name.
  ASSERT_TRUE(RunOnFake(engine, "saveasjpeg \"q.jpg\", nQuality:=33").ok);
  EXPECT_EQ(engine.lastQuality, 33);
  // Called with brackets in an assignment, the member returns its status, which the same script
  // checks for 0.
  ASSERT_TRUE(RunOnFake(engine, "r = SaveAsTIFF(\"t.tif\", nModeCompression:=5)\nexpect r = 0").ok);
  EXPECT_EQ(engine.lastCompression, 5);
  ASSERT_TRUE(RunOnFake(engine, "SaveAsJPEG(\"p.jpg\")").ok);
  EXPECT_EQ(engine.lastPath, "p.jpg");
}

TEST(ScriptHost, VariablesPassedBareReceiveByReferenceResults) {
  FakeEngine engine;
  // l, t, w and h are undefined before the call; passed bare, they receive the values the engine
  // writes back through its ByRef parameters.
  const Outcome o = RunOnFake(engine, "CropBordersEX2 90, 1, l, t, w, h\nprint l, t, w, h");
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_EQ(o.out, "90 1 190 201\n");
}

TEST(ScriptHost, ComparisonsAndExpect) {
  FakeEngine engine;
  // Text comparison is exact about case, so "a" <> "A" holds. The text "10" and the number 10
  // compare equal.
  const Outcome o = RunOnFake(engine,
                              "expect 1 < 2\nexpect 2 >= 2\nexpect \"a\" <> \"A\"\nexpect \"10\" = 10\n"
                              "expect \"abc\" < \"abd\"\nexpect GetStat() = 0\nprint 3 <= 2, 3 > 2");
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_EQ(o.out, "False True\n");
}

TEST(ScriptHost, ExpressionsFollowThePrecedenceOfTheLanguage) {
  struct Case {
    const char* expression;
    const char* shown;
  };
  const Case cases[] = {
      {"3 - 1", "2"},
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"2 ^ 3 ^ 2", "64"},  // left to right
      {"-2 ^ 2", "-4"},     // the power binds tighter than the sign
      {"2 ^ -1", "0.5"},
      {"2 ^ -1 ^ 2", "0.25"},  // a signed exponent takes no power of its own
      {"7 \\ 2 * 2", "1"},     // * before the integer division
      {"7 Mod 4 \\ 2", "1"},   // \ before Mod
      {"1 + 7 Mod 4", "4"},    // Mod before +
      {"1 + 2 & 3", "33"},     // + before &
      {"\"a\" & 1 + 1 = \"a2\"", "True"},  // & before =
      {"Not 1 = 2", "True"},   // = before Not
      {"Not 0 And 0", "0"},    // Not before And
      {"1 = 1 Or 1 = 2 And 1 = 2", "True"},  // And before Or
      {"10 / 4", "2.5"},
      {"2147483647 + 1", "2147483648"},
      {"\"ab\" + \"cd\"", "abcd"},
      {"\"2\" * 3", "6"},
      {"True + True", "-2"},
      {"5 And 3", "1"},
      {"5 Or 3", "7"},
      {"Not True", "False"},
      {"1.5 \\ 1", "2"},
      {"-7 Mod 3", "-1"},
      {"\"x\" & True & 2.5", "xTrue2.5"},
      {"3 - -1", "4"},
      {"UBound(Array(1, 2, 3)) + LBound(Array(1))", "2"},
  };
  // A fresh engine for each expression keeps every case independent.
  for (const Case& c : cases) {
    FakeEngine engine;
    const Outcome o = RunOnFake(engine, std::string("print ") + c.expression);
    EXPECT_TRUE(o.ok) << c.expression << ": " << o.error;
    EXPECT_EQ(o.out, std::string(c.shown) + "\n") << c.expression;
  }
}

TEST(ScriptHost, ForLoopsAndIfBlocksNest) {
  FakeEngine engine;
  // A For loop leaves its counter one step past the end: i is 4 after 1 To 3, and x is 1.25 after
  // 0 To 1 Step 0.25. A loop whose start is already past its end never runs and leaves k at its
  // start, 5. The only odd pair with j = 1 is (2, 1).
  const Outcome o = RunOnFake(engine,
                              "total = 0\n"
                              "For i = 1 To 3\n"
                              "  For j = i To 1 Step -1\n"
                              "    If (i + j) Mod 2 = 0 Then\n"
                              "      total = total + i * j\n"
                              "    Else\n"
                              "      If j = 1 Then\n"
                              "        print \"odd\", i, j\n"
                              "      End If\n"
                              "    End If\n"
                              "  Next j\n"
                              "Next\n"
                              "print total, i\n"
                              "For k = 5 To 1\n"
                              "  print \"never\"\n"
                              "Next\n"
                              "For x = 0 To 1 Step 0.25\n"
                              "Next\n"
                              "print k, x\n"
                              "If False Then\n"
                              "  print \"never\"\n"
                              "End If\n");
  ASSERT_TRUE(o.ok) << o.error;
  // Pairs (i, j) with an even sum: (1,1) (2,2) (3,3) (3,1) -> 1 + 4 + 9 + 3.
  EXPECT_EQ(o.out, "odd 2 1\n17 4\n5 1.25\n");
}

TEST(ScriptHost, DoLoopsRunWhileOrUntilTheirCondition) {
  FakeEngine engine;
  // Both Do forms test before the body. For n = 0, the inner Do Until k >= n never runs, so k
  // stays 0; each later round counts k up to n.
  const Outcome o = RunOnFake(engine,
                              "n = 0\n"
                              "Do While n < 3\n"
                              "  k = 0\n"
                              "  Do Until k >= n\n"
                              "    k = k + 1\n"
                              "  Loop\n"
                              "  print n, k\n"
                              "  n = n + 1\n"
                              "Loop\n"
                              "Do While False\n"
                              "  print \"never\"\n"
                              "Loop\n"
                              "Do Until True\n"
                              "  print \"never\"\n"
                              "Loop\n"
                              "print n\n");
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_EQ(o.out, "0 0\n1 1\n2 2\n3\n");
}

TEST(ScriptHost, ArraysAreReadBoundedAndBuilt) {
  FakeEngine engine;
  // The fake histogram gives 256 entries, each 7, so the loop sums 256 * 7 = 1792. The subscript
  // 255.4 rounds to 255. GetPixelArray2D px, 1, -1, 3, 2 makes an array with bounds 1 to 3 and -1
  // to 0.
  Outcome o = RunOnFake(engine,
                        "HistogramGetRed h\n"
                        "print LBound(h), UBound(h), UBound(h, 1), h(0), h(255.4)\n"
                        "s = 0\n"
                        "For i = LBound(h) To UBound(h)\n"
                        "  s = s + h(i)\n"
                        "Next\n"
                        "print s\n"
                        "print CreateImageFromByteArray(Array(1, 2, 255))\n"
                        "p = Array(1.5, \"7\", -1)\n"
                        "ColorPaletteSet p\n"
                        "print p(0), p(2), UBound(Array())\n"
                        "GetPixelArray2D px, 1, -1, 3, 2\n"
                        "print LBound(px, 1), UBound(px, 1), LBound(px, 2), UBound(px, 2), px(3, 0), px(1, -1)\n");
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_EQ(o.out, "0 255 255 7 7\n1792\n3\n-1 2 -1\n1 3 -1 0 30 9\n");
  // Array(1, 2, 255) reaches the Byte[] parameter as bytes unchanged.
  EXPECT_EQ(engine.lastBytes, (std::vector<uint8_t>{1, 2, 255}));
  // Each element of p is converted to Long: 1.5 rounds half to even to 2, "7" becomes 7 and -1
  // stays -1.
  EXPECT_EQ(engine.lastPalette, (std::vector<int32_t>{2, 7, -1}));  // converted for the Long[] parameter

  // A named array argument is converted the same way, with 3.5 rounding to 4.
  o = RunOnFake(engine, "ColorPaletteSet nARGBColorsArray:=Array(3.5)");
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_EQ(engine.lastPalette, (std::vector<int32_t>{4}));
}

// Each failure stops the script and reports the script line it came from. The forms differ by
// kind: a syntax error, an unknown name, an unbound member, a run-time error with its Basic
// number, a type mismatch against a parameter's declared type, or a block left open or closed
// without its opener.
TEST(ScriptHost, FailuresStopTheScriptWithTheirLineNumber) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"print 1\nexpect 1 = 2\nprint 3", "line 2: expect failed: 1 = 2"},
      {"Nothing 1", "line 1: unknown member or variable 'Nothing'"},
      {"print y", "line 1: unknown member or variable 'y'"},
      {"FxBlur", "line 1: FxBlur is not implemented"},
      {"\n\nprint (1", "line 3: syntax error: expected ')'"},
      {"print \"open", "line 1: syntax error: text without closing quote"},
      {"print 1 2", "line 1: syntax error: expected ','"},
      {"x = ", "line 1: syntax error: expression expected"},
      {"print GetWidth()", "line 1: GetWidth: run-time error 53: File not found"},
      {"SaveAsJPEG \"a\", \"high\"", "line 1: SaveAsJPEG: type mismatch: nQuality As Long cannot take \"high\""},
      {"SaveAsJPEG", "line 1: SaveAsJPEG: the argument sFilePath is missing; it takes 1 or 2 arguments: SaveAsJPEG (sFilePath As String, Optional nQuality As Long = 75) As VexiroStatus"},
      {"SaveAsJPEG \"a\", nLevel:=3", "line 1: SaveAsJPEG: no parameter is named nLevel; it takes 1 or 2 arguments: SaveAsJPEG (sFilePath As String, Optional nQuality As Long = 75) As VexiroStatus"},
      {"SaveAsJPEG nQuality:=3, \"a\"", "line 1: syntax error: a positional argument after a named one"},
      {"expect \"x\"", "line 1: expect needs a true or false value"},
      {"print 1 ; 2", "line 1: syntax error: unexpected character ';'"},
      {"print :", "line 1: syntax error: unexpected character ':'"},
      {"x = 1\nprint x / (x - 1)", "line 2: division by zero"},
      {"print 5 \\ 0", "line 1: division by zero"},
      {"print 5 Mod 0", "line 1: division by zero"},
      {"print -2147483648 \\ -1", "line 1: overflow in '\\'"},
      {"print \"a\" * 2", "line 1: type mismatch in '*'"},
      {"print 2 +", "line 1: syntax error: expression expected"},
      {"GetStat = 5", "line 1: cannot assign to GetStat: it is a member"},
      {"For savEasjpeg = 1 To 2\nNext", "line 1: cannot assign to SaveAsJPEG: it is a member"},
      {"Then = 1", "line 1: syntax error: 'Then' is a word of the language"},
      {"print 1\nFor i = 1 To 3 Step 0\nNext", "line 2: For with Step 0 never ends"},
      {"For i = 1 To 3\nprint i", "line 1: For without Next"},
      {"For i = 1 To 3\nFor j = 1 To 3\nNext\n", "line 1: For without Next"},
      {"print 1\nNext", "line 2: Next without For"},
      {"For i = 1 To 2\nNext j", "line 2: Next j closes For i"},
      {"For i = 1 2\nNext", "line 1: syntax error: expected To"},
      {"For i = \"a\" To 2\nNext", "line 1: type mismatch in 'For'"},
      {"If 1 = 1 Then\nprint 1", "line 1: If without End If"},
      {"If 1 = 1 Then print 1", "line 1: syntax error: If ends its line with Then; its statements follow on the next lines"},
      {"If 1 = 1\nEnd If", "line 1: syntax error: If ends its line with Then; its statements follow on the next lines"},
      {"If \"x\" Then\nEnd If", "line 1: If needs a true or false value"},
      {"Else", "line 1: Else without If"},
      {"If True Then\nElse\nElse\nEnd If", "line 3: Else without If"},
      {"End If", "line 1: End If without If"},
      {"For i = 1 To 2\nIf True Then\nNext\nEnd If", "line 3: Next without For"},
      {"Do While 1 = 1\nprint 1", "line 1: Do without Loop"},
      {"print 1\nLoop", "line 2: Loop without Do"},
      {"Do 1 = 1\nLoop", "line 1: syntax error: Do is followed by While or Until"},
      {"Do While \"x\"\nLoop", "line 1: Do While needs a true or false value"},
      {"Do Until 1 = 1\nLoop 1", "line 2: syntax error: Loop stands alone on its line"},
      {"For i = 1 To 2\nDo While True\nNext\nLoop", "line 3: Next without For"},
      {"while = 1", "line 1: syntax error: 'while' is a word of the language"},
      {"x = 1\nprint x(0)", "line 2: 'x' is not an array"},
      {"a = Array(1, 2)\nprint a(2)", "line 2: subscript out of range in 'a'"},
      {"a = Array(1, 2)\na(0) = 5", "line 2: 'a' is a variable, not a member"},
      {"a = Array(1, 2)\nprint a(0, 0)", "line 2: subscript out of range in 'a'"},
      {"a = Array(1, 2)\nprint a(\"one\")", "line 2: type mismatch in subscript"},
      {"print UBound(Array(1), 2)", "line 1: subscript out of range in UBound"},
      {"GetPixelArray2D px, 0, 0, 2, 2\nprint px(1)", "line 2: subscript out of range in 'px'"},
      {"GetPixelArray2D px, 0, 0, 2, 2\nprint LBound(px, 0)", "line 2: subscript out of range in LBound"},
      {"print LBound(5)", "line 1: type mismatch in LBound: not an array"},
      {"print Array(Array(1))", "line 1: type mismatch in Array"},
      {"CreateImageFromByteArray Array(1, 256)", "line 1: CreateImageFromByteArray: overflow: arBytes As Byte[] cannot hold an array of 2 Long"},
      {"CreateImageFromByteArray Array(\"x\")", "line 1: CreateImageFromByteArray: type mismatch: arBytes As Byte[] cannot take an array of 1 String"},
  };
  // The error must match in full, and o.ok must be false for every case.
  for (const Case& c : cases) {
    FakeEngine engine;
    const Outcome o = RunOnFake(engine, c.script);
    EXPECT_FALSE(o.ok) << c.script;
    EXPECT_EQ(o.error, c.error) << c.script;
  }
  FakeEngine engine;
  // The failing expect stops the script, so print 3 never runs and only the first line's output
  // remains.
  EXPECT_EQ(RunOnFake(engine, "print 1\nexpect 1 = 2\nprint 3").out, "1\n");
  // Deep nesting is refused, not recursed into.
  EXPECT_EQ(RunOnFake(engine, "print " + std::string(100000, '-') + "1").error,
            "line 1: syntax error: expression nested too deeply");
  // A hundred thousand signs or brackets must be refused with a syntax error. Two hundred signs
  // must still parse, so the depth limit lies between those counts.
  EXPECT_EQ(RunOnFake(engine, "print " + std::string(100000, '(') + "1").error,
            "line 1: syntax error: expression nested too deeply");
  EXPECT_TRUE(RunOnFake(engine, "print " + std::string(200, '-') + "1").ok);
}

// The built host, run as a user runs it.
using testing::HostRun;
using testing::RunHost;
using testing::ScratchPath;

// RunHost's argument string is split by shell quoting, as the single-quoted -e lines show. Exit
// status 0 means success, 1 a failing or unreadable script, and 2 wrong usage.
TEST(VexiroHost, RunsLinesFromTheCommandLineAFileAndStandardInput) {
  HostRun r = RunHost("-e 'print 1, \"two\"' -e 'x = -3' -e 'print x'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1 two\n-3\n");
  EXPECT_EQ(r.err, "");

  // With no arguments, the script is read from standard input. Output printed before the failing
  // line is kept, and the error goes to standard error.
  r = RunHost("", "print 7\nexpect 7 = 8\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "7\n");
  EXPECT_EQ(r.err, "line 2: expect failed: 7 = 8\n");

  const std::string script = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/host_test.vxs";
  std::ofstream(script) << "' comment\nprint \"from file\"\nNoSuchMember\n";
  r = RunHost(script);
  std::remove(script.c_str());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "from file\n");
  EXPECT_EQ(r.err, "line 3: unknown member or variable 'NoSuchMember'\n");

  // An unreadable path fails with status 1 and a "cannot read" message. A folder gets its own "is
  // a folder" message.
  r = RunHost("/nonexistent/script.vxs");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot read"), std::string::npos);
  const std::string folder = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  r = RunHost(folder);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vexiro: cannot read " + folder + ": is a folder\n");
  r = RunHost("--bogus");
  EXPECT_EQ(r.status, 2);
}

// The words after the script's name reach it as Arg(1) ... Arg(ArgCount()), its name as Arg(0),
// whichever way the script is given; a word it was not given is a run-time error, and stray
// words after -e lines without "--" are wrong usage.
TEST(VexiroHost, GivesTheScriptTheWordsAfterItsName) {
  const std::string script = ScratchPath("host_words.vxs");
  // The script prints its argument count and its own name, then each argument in brackets, so
  // empty words and words with spaces stay visible.
  std::ofstream(script) << "print ArgCount(), Arg(0)\nFor i = 1 To ArgCount\n  print \"[\" & Arg(i) & \"]\"\nNext\n";
  struct Case {
    std::string arguments, input;
    int status;
    std::string out, err;
  };
  // The "-e" lines take Arg(0) "-e" and the "-" form takes "-", while a script file takes its
  // path. Words after -e lines need "--" before them, or the run fails as wrong usage with status
  // 2.
  const Case cases[] = {
      {script + " in/a.jpg 'out dir/a b.jpg' ''", "", 0, "3 " + script + "\n[in/a.jpg]\n[out dir/a b.jpg]\n[]\n", ""},
      {script, "", 0, "0 " + script + "\n", ""},
      {"-e 'print ArgCount, Arg(0), Arg(2)' -- x 'y z'", "", 0, "2 -e y z\n", ""},
      {"- one", "print ArgCount(), Arg(0), Arg(1)\n", 0, "1 - one\n", ""},
      {"", "print ArgCount()\n", 0, "0\n", ""},
      {"-e 'print Arg(3)' -- a b", "", 1, "",
       "line 1: Arg: run-time error 9: Subscript out of range (Arg(3): the script was given 2 arguments)\n"},
      {"-e 'print Arg(-1)'", "", 1, "",
       "line 1: Arg: run-time error 9: Subscript out of range (Arg(-1): the script was given 0 arguments)\n"},
      {"-e 'print 1' stray", "", 2, "", ""},
  };
  for (const Case& c : cases) {
    const HostRun r = RunHost(c.arguments, c.input);
    EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << c.arguments;
    // For wrong usage, only the presence of "usage:" is checked, not the whole message.
    if (c.status != 2) EXPECT_EQ(r.err, c.err) << c.arguments;
    else EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
  }
  std::remove(script.c_str());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The stream is opened in binary mode so the bytes land in the file exactly as given.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PutLE(std::vector<uint8_t>& b, size_t at, uint32_t v, int size) {
  // Writes v little-endian, low byte first: v = 0x1234 with size 2 stores 0x34 at b[at] and 0x12
  // at b[at + 1].
  for (int i = 0; i < size; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A 4 x 2 8-bit BMP whose 256 palette entries are all different; returns their sum as Longs.
int64_t WritePaletteBmp(const std::string& path) {
  // The 14-byte BMP file header is followed by the 40-byte info header, so the palette starts at
  // 54. Its 256 four-byte entries put the pixels at 54 + 1024 = 1078.
  constexpr size_t kPalette = 14 + 40, kPixels = kPalette + 256 * 4;
  // Four 8-bit pixels already make a row a multiple of four bytes, so two rows need exactly 8
  // pixel bytes with no padding.
  std::vector<uint8_t> b(kPixels + 8, 0);
  b[0] = 'B';
  b[1] = 'M';
  // Bytes 2 and 10 hold the file size and the offset of the pixels.
  PutLE(b, 2, static_cast<uint32_t>(b.size()), 4);
  PutLE(b, 10, kPixels, 4);
  PutLE(b, 14, 40, 4);
  PutLE(b, 18, 4, 4);  // width
  PutLE(b, 22, 2, 4);  // height
  // One plane at 8 bits per pixel, with 256 palette colours declared at byte 46.
  PutLE(b, 26, 1, 2);
  PutLE(b, 28, 8, 2);
  PutLE(b, 46, 256, 4);
  int64_t sum = 0;
  // Blue runs up, green runs down and red steps by 7 modulo 256, so no two entries share a colour.
  for (uint32_t i = 0; i < 256; ++i) {
    const uint32_t blue = i, green = 255 - i, red = (i * 7) & 0xFF;
    PutLE(b, kPalette + 4 * i, blue | green << 8 | red << 16, 4);
    // With the alpha byte set, the top bit makes each Long negative. For example, entry 0 is
    // 0xFF00FF00, which is -16711936. Adding 256 such values goes below the Long range.
    sum += static_cast<int32_t>(0xFF000000u | red << 16 | green << 8 | blue);
  }
  // The eight pixel bytes 0, 30, ..., 210 are indices into the palette.
  for (size_t p = 0; p < 8; ++p) b[kPixels + p] = static_cast<uint8_t>(p * 30);
  WriteFile(path, b);
  return sum;
}

// The host reads a palette into an array, reports its bounds and sums it in a loop: the sum of
// 256 opaque colours passes the Long range and goes on as a Double.
TEST(VexiroHost, ReadsTheEnvironment) {
  // The value holds a space to show it comes through as one text, and the unset variable checks
  // that a missing name gives an empty text rather than an error.
  ASSERT_EQ(setenv("VX_HOST_TEST_VALUE", "a b", 1), 0);
  unsetenv("VX_HOST_TEST_UNSET");
  HostRun r = RunHost("-e 'print Environ(\"VX_HOST_TEST_VALUE\") & \"|\" & Environ(\"VX_HOST_TEST_UNSET\") & \"|\"'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a b||\n");
  // Environ takes only text, so a number is refused with a type mismatch.
  r = RunHost("-e 'print Environ(1)'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "line 1: type mismatch in Environ: not a text\n");
  unsetenv("VX_HOST_TEST_VALUE");
}

TEST(VexiroHost, ReadsAPaletteIntoAnArrayAndSumsIt) {
  const std::string image = ScratchPath("palette8.bmp");
  const int64_t expected = WritePaletteBmp(image);
  // Each entry read into the array must equal the same entry read on its own. The sum printed by
  // the script must equal the signed sum computed while writing the file.
  const HostRun r = RunHost("", "id = CreateImageFromFile(\"" + image + "\")\n"
                                "expect GetStat() = 0\n"
                                "ColorPaletteGet pal, n\n"
                                "print n, LBound(pal), UBound(pal)\n"
                                "s = 0\n"
                                "For i = LBound(pal) To UBound(pal)\n"
                                "  expect pal(i) = ColorPaletteGetEntrie(i)\n"
                                "  s = s + pal(i)\n"
                                "Next\n"
                                "print s\n");
  std::remove(image.c_str());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "256 0 255\n" + std::to_string(expected) + "\n");
}

// Text drawn through cairo fills fontconfig's caches; the host hands them back at exit, so the
// leak checker of a sanitized build stays silent.
TEST(VexiroHost, ExitsCleanlyAfterDrawingText) {
  metafile_test::WmfBuilder wmf(2);
  // The metafile holds a text record, so loading it draws text before the host exits.
  wmf.Record(0x020C, {100, 100})
      .Record(0x02FB, {-40, 0, 0, 0, 700, 0, 0, 0, 'A' | ('r' << 8), 'i' | ('a' << 8), 'l', 0})
      .Record(0x012D, {0})
      .Record(0x0521, {2, 'H' | ('I' << 8), 20, 10});
  const std::string path = ScratchPath("text.wmf");
  WriteFile(path, wmf.Finish());
  // Status 0 and an empty standard error mean the sanitizer's exit-time leak report printed
  // nothing.
  const HostRun r = RunHost("", "id = CreateImageFromMetaFile(\"" + path + "\")\nexpect GetStat() = 0\n");
  std::remove(path.c_str());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// The network and print stacks (TLS, Kerberos, D-Bus and the rest) are opened by the first
// transfer or printer lookup, not by every process that only works on pictures.
TEST(VexiroHost, OpensNoNetworkOrPrintLibraryForPictureWork) {
  const std::string picture = ScratchPath("startup.jpg");
  // LD_DEBUG=libs makes the glibc dynamic loader log each library it loads to standard error. It
  // is set in this process so the host run beneath it inherits it, and it is unset again right
  // after.
  setenv("LD_DEBUG", "libs", 1);
  const HostRun r = RunHost("", "id = CreateNewImage(40, 30, 24, -1)\nSaveAsJPEG \"" + picture +
                                    "\"\nexpect GetStat() = 0\nCloseImage id\nid = CreateImageFromFile(\"" + picture +
                                    "\")\nexpect GetStat() = 0\n");
  unsetenv("LD_DEBUG");
  std::remove(picture.c_str());
  EXPECT_EQ(r.status, 0) << r.err;
  // Finding libfreeimage proves the log is present, so the two absences below are meaningful.
  EXPECT_NE(r.err.find("libfreeimage"), std::string::npos) << "the loader's log names what was opened";
  EXPECT_EQ(r.err.find("libcurl"), std::string::npos);
  EXPECT_EQ(r.err.find("libcups"), std::string::npos);
}

TEST(VexiroHost, ReportsFailuresOfMembers) {
  // Any member without arguments that is not bound yet: which ones are left changes as the
  // subsystems land.
  const std::string members = RunHost("--members").out;
  // Matches a member line whose signature is "()" and that ends its line with "not bound". Group 1
  // holds the newline before the line, or nothing at the very start.
  const std::regex unboundWithoutArguments("(^|\n)\\w+ \\(\\)[^\n]* not bound");
  std::smatch found;
  if (std::regex_search(members, found, unboundWithoutArguments)) {
    // Adding group 1's length skips that newline, landing on the first letter of the member's
    // name.
    const size_t line = static_cast<size_t>(found.position(0)) + found[1].length();
    // The name runs up to the first space or bracket, as in "GetStat ()".
    const std::string name = members.substr(line, members.find_first_of(" (", line) - line);
    // Only the first such member is tried. When every member is bound, the test checks just the
    // syntax error below.
    const HostRun missing = RunHost("-e '" + name + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "line 1: " + name + " is not implemented\n");
  }
  HostRun r = RunHost("-e 'print (1'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "line 1: syntax error: expected ')'\n");
}

TEST(VexiroHost, PrintsTheStatusOnceGetStatIsBound) {
  const HostRun members = RunHost("--members");
  // The expected outcome depends on whether --members reports GetStat as bound.
  const bool bound = members.out.find("\nGetStat () As VexiroStatus bound\n") != std::string::npos;
  const HostRun r = RunHost("-e 'print GetStat()'");
  if (bound) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0\n");
  } else {
    EXPECT_EQ(r.err, "line 1: GetStat is not implemented\n");
  }
}

// The demo runs from the top of the source tree and writes into out/: give it the same layout in
// a scratch folder so the test leaves the tree alone.
TEST(VexiroHost, RunsTheDemoScript) {
  const std::string work = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/demo_run";
  // The scratch folder gets an empty out/ and a symlink to the source tree's resources, the layout
  // the demo expects when run from the tree's top.
  ASSERT_EQ(std::system(("rm -rf '" + work + "' && mkdir -p '" + work + "/out' && ln -s '" +
                         std::string(VEXIRO_SOURCE_DIR) + "/resources' '" + work + "/resources'")
                            .c_str()),
            0);
  // The third argument makes the host run inside the scratch folder, so the demo's relative paths
  // resolve there.
  const HostRun r = RunHost("resources/demo/demo.vxs", "", work);
  EXPECT_EQ(r.status, 0) << r.err;
  // rfind at position 0 returning 0 means the output starts with the demo's first two lines.
  EXPECT_EQ(r.out.rfind("vexiro demo\nloaded PNG 160 100 24bppRGB\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\ndone 0\n"), std::string::npos) << r.out;
  // Each picture the demo saves must exist and be readable.
  for (const char* name : {"script.bmp", "script.jpg", "script.tif", "script.gif", "script.ppm", "script-red.png"})
    EXPECT_EQ(::access((work + "/out/" + name).c_str(), R_OK), 0) << name;
  std::system(("rm -rf '" + work + "'").c_str());
}

TEST(VexiroHost, ListsEveryMemberWithItsSignatureAndBinding) {
  const HostRun r = RunHost("--members");
  ASSERT_EQ(r.status, 0);
  std::istringstream lines(r.out);
  std::string line;
  int count = 0, bound = 0;
  std::string unbound;
  while (std::getline(lines, line)) {
    ++count;
    // " not bound" is tested first because such a line also ends in " bound"; isBound then
    // excludes it.
    const bool notBound = line.size() > 10 && line.compare(line.size() - 10, 10, " not bound") == 0;
    const bool isBound = !notBound && line.size() > 6 && line.compare(line.size() - 6, 6, " bound") == 0;
    EXPECT_TRUE(notBound || isBound) << line;
    bound += isBound;
    if (notBound) unbound += line.substr(0, line.find(' ')) + " ";
  }
  // The member count is fixed at 749, and the list of unbound names must be empty.
  EXPECT_EQ(count, 749);
  EXPECT_EQ(unbound, "") << "every member reaches its engine code";
  EXPECT_NE(r.out.find("SaveAsJPEG (sFilePath As String, Optional nQuality As Long = 75) As VexiroStatus "),
            std::string::npos);
  EXPECT_NE(r.out.find("HistogramGetRed (ByRef arHistoR() As Long) As VexiroStatus "), std::string::npos);
  // The summary on standard error must agree with the count of bound lines found above.
  EXPECT_EQ(r.err, std::to_string(bound) + " of 749 members bound\n");
}

TEST(VexiroHost, PrintsTheIdl) {
  // --idl prints the type library as text. Only fragments are checked: the library name, both
  // interfaces, one method with its dispatch id and parameters, a default value, a ByRef array and
  // the status enum.
  const HostRun r = RunHost("--idl");
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("library Vexiro4S"), std::string::npos);
  EXPECT_NE(r.out.find("interface _cImaging : IDispatch {"), std::string::npos);
  EXPECT_NE(r.out.find("interface _Imaging : IDispatch {"), std::string::npos);
  EXPECT_NE(r.out.find("[id(0x60030000)]\n        HRESULT SetTransparencyColor([in] Colors nColorARGB,\n"
                       "                [out, retval] VexiroStatus* retval);"),
            std::string::npos);
  EXPECT_NE(r.out.find("[in, optional, defaultvalue(75)] long nQuality"), std::string::npos);
  EXPECT_NE(r.out.find("[in, out] SAFEARRAY(long)* arHistoR"), std::string::npos);
  EXPECT_NE(r.out.find("typedef _cImaging cImaging___v13;"), std::string::npos);
  EXPECT_NE(r.out.find("} VexiroStatus;"), std::string::npos);
}

}  // namespace
}  // namespace vx::control
