// The PC's clocks: calendar time, local time of day, a monotonic millisecond
// clock for time-outs, and sleeping. Tests install a fake clock whose sleeps
// only advance it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace pc {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t calendar_seconds() = 0;      // seconds since the epoch
  virtual int time_of_day_seconds() = 0;       // local time, 0-86399
  virtual std::string calendar_text() = 0;     // like ctime(): "Tue Dec 22 12:45:41 2026\n"
  virtual uint64_t monotonic_ms() = 0;
  virtual void sleep_ms(int ms) = 0;
};

// A clock that only moves when told (or when the program sleeps).
class FakeClock : public Clock {
 public:
  explicit FakeClock(int64_t start_seconds = 1797590741, int utc_offset_seconds = 0)
      : start_(start_seconds), offset_(utc_offset_seconds) {}
  int64_t calendar_seconds() override { return start_ + static_cast<int64_t>(ms_ / 1000); }
  int time_of_day_seconds() override;
  std::string calendar_text() override;
  uint64_t monotonic_ms() override { return ms_; }
  void sleep_ms(int ms) override { if (ms > 0) ms_ += static_cast<uint64_t>(ms); }
  void advance_ms(uint64_t ms) { ms_ += ms; }
  uint64_t slept_ms() const { return ms_; }

 private:
  int64_t start_;
  int offset_;
  uint64_t ms_ = 0;
};

// The clock of the real world, defined by the platform's back end.
std::unique_ptr<Clock> make_real_clock();

// Real monotonic milliseconds, whatever clock the program runs on: devices,
// commands and the terminal take their time in the real world.
uint64_t real_ms();
void set_clock(std::unique_ptr<Clock> c);
Clock& clock();

// Shorthands.
inline uint64_t monotonic_ms() { return clock().monotonic_ms(); }
inline void sleep_ms(int ms) { clock().sleep_ms(ms); }

}  // namespace pc
