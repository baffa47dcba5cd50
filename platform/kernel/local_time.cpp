#include "platform/kernel/local_time.h"

#include <time.h>

#include <mutex>

#include "platform/kernel/fork_safe_mutex.h"

namespace vx {

namespace {

// The C library guards its time zone with a lock of its own, held while it reads the zone's file,
// which a fork leaves held in the child for good when another thread was inside. The library's
// calls pass this lock, which the forking thread takes, so that none is inside at a fork. Made as
// the library loads, never destroyed.
ForkSafeMutex& TimeZoneLock() {
  static auto* lock = new ForkSafeMutex(LockRank::kLocalTime);
  return *lock;
}
[[maybe_unused]] const ForkSafeMutex& g_timeZoneLock = TimeZoneLock();

}  // namespace

LocalTimeNow GetLocalTimeNow() {
  const std::lock_guard zone(TimeZoneLock());
  tzset();  // the zone as it is set now, not as it was at the first call
  const time_t now = time(nullptr);
  struct tm local {};
  LocalTimeNow t;
  if (localtime_r(&now, &local) == nullptr) return t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.utcOffsetMinutes = static_cast<int32_t>(local.tm_gmtoff / 60);
  return t;
}

}  // namespace vx
