#include "pc/clock.h"

#include <cstdio>
#include <ctime>

#include "pc/real_clock.h"

namespace pc {
namespace {

// Real time through the back end's primitives (real_clock.h, os_monotonic_ms()).
class RealClock : public Clock {
 public:
  int64_t calendar_seconds() override { return static_cast<int64_t>(std::time(nullptr)); }
  int time_of_day_seconds() override {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    local_tm(t, &tm);
    return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
  }
  std::string calendar_text() override {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    if (!local_tm(t, &tm)) return "\n";
    // ctime()'s layout, "Tue Dec 22 12:45:41 2026\n", in English whatever the locale.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (tm.tm_wday < 0 || tm.tm_wday > 6 || tm.tm_mon < 0 || tm.tm_mon > 11) return "\n";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %s %2d %02d:%02d:%02d %d\n", kDays[tm.tm_wday],
                  kMonths[tm.tm_mon], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
    return buf;
  }
  uint64_t monotonic_ms() override { return os_monotonic_ms(); }
  void sleep_ms(int ms) override {
    if (ms > 0) real_sleep_ms(ms);
  }
};

std::unique_ptr<Clock>& slot() {
  static std::unique_ptr<Clock> c = make_real_clock();
  return c;
}

}  // namespace

std::unique_ptr<Clock> make_real_clock() { return std::make_unique<RealClock>(); }

void set_clock(std::unique_ptr<Clock> c) { slot() = std::move(c); }
Clock& clock() { return *slot(); }

}  // namespace pc
