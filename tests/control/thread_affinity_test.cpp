// An engine belongs to the thread that made it. Called on another thread, the pool pattern of a
// thumbnail service (engines made on the main thread, each handed to a worker), it answers
// ObjectBusy from the first call: every member, called by a C++ host or reached by name through
// dispatch or the Imaging control, refuses and does nothing, and the last status says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "control/binding.h"
#include "control/dispatch.h"
#include "control/imaging_control.h"
#include "control/member_table.h"
#include "control/path_arguments.h"
#include "control/plain_arguments.h"
#include "vexiro/imaging.h"

namespace vx::control {
namespace {

std::string Never() {
  return std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/thread-affinity-never.png";
}

template <class Work>
void OnAnotherThread(Work work) {
  std::thread(work).join();
}

TEST(ThreadAffinity, EveryMemberCalledByNameOnAnotherThreadAnswersObjectBusyAndDoesNothing) {
  vexiro::cImaging engine;
  const int32_t id = engine.CreateNewImage(40, 30, 24, vexiro::White);
  ASSERT_NE(id, 0);
  const Dispatch dispatch(engine);
  size_t refused = 0;
  OnAnotherThread([&] {
    for (const MemberDesc& m : MemberTable::Instance().Members()) {
      if (!dispatch.IsBound(m)) continue;
      std::vector<Variant> none;
      std::vector<NamedArgument> noNames;
      Variant result;
      ASSERT_EQ(dispatch.InvokeByName(m.name, none, noNames, result), S_OK) << m.name;
      EXPECT_EQ(result.ToDisplayString(), RefusedResult(m, vexiro::ObjectBusy).ToDisplayString()) << m.name;
      ++refused;
    }
  });
  EXPECT_EQ(refused, MemberTable::Instance().size());
  EXPECT_EQ(engine.GetStat(), vexiro::OK) << "its own thread's view is left alone";
  EXPECT_EQ(engine.GetNativeImage(), id);
  EXPECT_EQ(engine.GetWidth(), 40);
}

TEST(ThreadAffinity, TheControlsEngineBelongsToTheThreadOfTheFirstCall) {
  Imaging control;
  const Dispatch dispatch(control, Interface::Control);
  auto call = [&](const char* member, std::vector<Variant> args) {
    std::vector<NamedArgument> noNames;
    Variant result;
    EXPECT_EQ(dispatch.InvokeByName(member, args, noNames, result), S_OK) << member;
    return result.ToDisplayString();
  };
  EXPECT_NE(call("CreateNewImage", {Variant::I4(12), Variant::I4(9)}), "0");
  OnAnotherThread([&] {
    EXPECT_EQ(call("GetWidth", {}), "0");
    EXPECT_EQ(call("GetStat", {}), std::to_string(vexiro::ObjectBusy));
    EXPECT_EQ(call("SaveAsPNG", {Variant::Str(Never())}), std::to_string(vexiro::ObjectBusy));
  });
  EXPECT_FALSE(std::filesystem::exists(Never()));
  EXPECT_EQ(call("GetWidth", {}), "12");
  EXPECT_EQ(call("GetStat", {}), "0");
}

// A C++ host calls the members themselves, with nothing between its call and the member: each
// member refuses by itself. Every binding is called straight, with arguments a member would take,
// so that a member that went to work would leave its mark (a file named "x", a new image).
TEST(ThreadAffinity, EveryMemberCalledDirectlyOnAnotherThreadAnswersObjectBusyAndDoesNothing) {
  vexiro::cImaging engine;
  const int32_t id = engine.CreateNewImage(40, 30, 24, vexiro::White);
  ASSERT_NE(id, 0);
  const std::filesystem::path before = std::filesystem::current_path();
  size_t refused = 0;
  OnAnotherThread([&] {
    for (const MemberDesc& m : MemberTable::Instance().Members()) {
      const Binding* binding = BindingRegistry::Instance().Find(typeid(vexiro::cImaging), m.index);
      if (binding == nullptr || TakesTextArray(m)) continue;
      std::vector<Variant> args;
      for (const ParamDesc& p : m.params) args.push_back(PlainArgument(p));
      std::deque<SafeArray> kept;
      PassArraysByReference(m, args, kept);
      Variant result;
      unsigned argErr = 0;
      ASSERT_EQ(binding->Call(&engine, args, result, argErr), S_OK) << m.name;
      EXPECT_EQ(result.ToDisplayString(), RefusedResult(m, vexiro::ObjectBusy).ToDisplayString()) << m.name;
      ++refused;
    }
    vexiro::BasicArray<std::string> texts;
    EXPECT_EQ(engine.TiffMergeFiles(texts, "x"), vexiro::ObjectBusy);
    EXPECT_EQ(engine.TwainGetAvailableCapValuesString(1, texts), 0);
    refused += 2;
  });
  EXPECT_EQ(refused, MemberTable::Instance().size());
  EXPECT_FALSE(std::filesystem::exists(before / "x"));
  EXPECT_EQ(engine.GetStat(), vexiro::OK) << "its own thread's view is left alone";
  EXPECT_EQ(engine.GetNativeImage(), id);
  EXPECT_EQ(engine.GetWidth(), 40);
  EXPECT_EQ(engine.GetHeight(), 30);
}

// The last status a C++ host reads on the wrong thread is
// ObjectBusy before and after any call, while the engine's own thread still reads its own.
// An engine ended on another thread leaves the images of its own thread to the engines there.
TEST(ThreadAffinity, ACppHostReadsObjectBusyOnAnotherThreadFromTheFirstCall) {
  std::vector<vexiro::cImaging> pool(2);
  ASSERT_NE(pool[0].CreateNewImage(16, 16), 0);
  OnAnotherThread([&] {
    EXPECT_EQ(pool[1].GetStat(), vexiro::ObjectBusy);
    pool[1].CreateNewImage(8, 8);
    EXPECT_EQ(pool[1].GetStat(), vexiro::ObjectBusy);
  });
  EXPECT_EQ(pool[1].GetStat(), vexiro::OK);

  auto* travelling = new vexiro::cImaging;
  const int32_t image = travelling->CreateNewImage(20, 10);
  ASSERT_NE(image, 0);
  OnAnotherThread([&] { delete travelling; });
  pool[0].SetNativeImage(image);
  EXPECT_EQ(pool[0].GetWidth(), 20) << "the home thread's images stay while its engines live";
}

}  // namespace
}  // namespace vx::control
