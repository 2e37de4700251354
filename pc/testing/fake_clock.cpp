#include "pc/testing/fake_clock.h"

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
  char buf[64];
  std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y\n", &tm);
  return buf;
}

}  // namespace pc
