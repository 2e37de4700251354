// The real clocks on Windows: GetTickCount64 for time-outs (monotonic,
// milliseconds), the C runtime for calendar and local time, Sleep for sleeps.
#include <windows.h>

#include <cstdio>
#include <ctime>

#include "pc/clock.h"

namespace pc {
namespace {

class RealClock : public Clock {
 public:
  int64_t calendar_seconds() override { return static_cast<int64_t>(std::time(nullptr)); }
  int time_of_day_seconds() override {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_s(&tm, &t);
    return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
  }
  std::string calendar_text() override {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    if (localtime_s(&tm, &t) != 0) return "\n";
    // ctime()'s layout: "Tue Dec 22 12:45:41 2026\n".
    char head[16], buf[64];
    std::strftime(head, sizeof head, "%a %b", &tm);
    std::snprintf(buf, sizeof buf, "%s %2d %02d:%02d:%02d %d\n", head, tm.tm_mday, tm.tm_hour, tm.tm_min,
                  tm.tm_sec, tm.tm_year + 1900);
    return buf;
  }
  uint64_t monotonic_ms() override { return real_ms(); }
  void sleep_ms(int ms) override {
    if (ms > 0) Sleep(static_cast<DWORD>(ms));
  }
};

}  // namespace

uint64_t real_ms() { return GetTickCount64(); }

std::unique_ptr<Clock> make_real_clock() { return std::make_unique<RealClock>(); }

}  // namespace pc
