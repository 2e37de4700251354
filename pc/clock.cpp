#include "pc/clock.h"

#include <ctime>

namespace pc {
namespace {

std::unique_ptr<Clock>& slot() {
  static std::unique_ptr<Clock> c = make_real_clock();
  return c;
}

}  // namespace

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

void set_clock(std::unique_ptr<Clock> c) { slot() = std::move(c); }
Clock& clock() { return *slot(); }

}  // namespace pc
