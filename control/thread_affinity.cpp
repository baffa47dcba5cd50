/*
 * Holds one process-wide table of foreign-thread tests by class; a second test for a class
 * replaces the first, and a lookup points into the table.
 */
#include "control/thread_affinity.h"

#include <map>

namespace vx::control {
namespace {

std::map<std::type_index, ForeignThreadTest>& Tests() {
  static std::map<std::type_index, ForeignThreadTest> tests;
  return tests;
}

}  // namespace

void AddForeignThreadTest(std::type_index cls, ForeignThreadTest test) { Tests().insert_or_assign(cls, std::move(test)); }

const ForeignThreadTest* ForeignThreadTestOf(std::type_index cls) {
  const auto it = Tests().find(cls);
  return it == Tests().end() ? nullptr : &it->second;
}

}  // namespace vx::control
