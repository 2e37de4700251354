#include "pc/clock.h"

#include <cerrno>
#include <ctime>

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
  uint64_t monotonic_ms() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
  }
  void sleep_ms(int ms) override {
    if (ms <= 0) return;
    timespec req{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&req, &req) == -1 && errno == EINTR) {
    }
  }
};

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

std::unique_ptr<Clock> make_real_clock() { return std::make_unique<RealClock>(); }
void set_clock(std::unique_ptr<Clock> c) { slot() = std::move(c); }
Clock& clock() { return *slot(); }

}  // namespace pc
