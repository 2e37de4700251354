#include "pc/testing/fake_clock.h"

#include <cstdio>
#include <ctime>

namespace pc {

int FakeClock::time_of_day_seconds() {
  int64_t s = calendar_seconds() + offset_;
  return static_cast<int>(((s % 86400) + 86400) % 86400);
}

std::string FakeClock::calendar_text() {
  std::time_t t = static_cast<std::time_t>(calendar_seconds() + offset_);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // ctime()'s layout; the day is padded by hand, as not every C library's
  // strftime knows %e.
  char head[16], buf[64];
  std::strftime(head, sizeof head, "%a %b", &tm);
  std::snprintf(buf, sizeof buf, "%s %2d %02d:%02d:%02d %d\n", head, tm.tm_mday, tm.tm_hour, tm.tm_min,
                tm.tm_sec, tm.tm_year + 1900);
  return buf;
}

}  // namespace pc
