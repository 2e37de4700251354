#include <cerrno>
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
    localtime_r(&t, &tm);
    return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
  }
  std::string calendar_text() override {
    std::time_t t = std::time(nullptr);
    char buf[64];
    if (!ctime_r(&t, buf)) return "\n";
    return buf;
  }
  uint64_t monotonic_ms() override { return real_ms(); }
  void sleep_ms(int ms) override {
    if (ms <= 0) return;
    timespec req{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&req, &req) == -1 && errno == EINTR) {
    }
  }
};

}  // namespace

uint64_t real_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

std::unique_ptr<Clock> make_real_clock() { return std::make_unique<RealClock>(); }

}  // namespace pc
