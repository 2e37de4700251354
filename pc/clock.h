// The PC's clocks: calendar time, local time of day, a monotonic millisecond
// clock for time-outs, and sleeping. Tests install a fake clock whose sleeps
// only advance it (testing/fake_clock.h).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace pc {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t calendar_seconds() = 0;   // seconds since the epoch
  virtual int time_of_day_seconds() = 0;    // local time, 0-86399
  virtual std::string calendar_text() = 0;  // like ctime(): "Tue Dec 22 12:45:41 2026\n"
  virtual uint64_t monotonic_ms() = 0;
  virtual void sleep_ms(int ms) = 0;
};

// The clock of the real world (its primitives come from the back end).
std::unique_ptr<Clock> make_real_clock();

// The operating system's monotonic milliseconds, never the installed clock:
// devices, commands and the terminal take their time in the real world, also
// while a test runs the program on a fake clock.
uint64_t os_monotonic_ms();
void set_clock(std::unique_ptr<Clock> c);
Clock& clock();

// Shorthands. monotonic_ms() is the installed clock's (the program's time,
// fake in tests); os_monotonic_ms() above is the real one.
inline uint64_t monotonic_ms() { return clock().monotonic_ms(); }
inline void sleep_ms(int ms) { clock().sleep_ms(ms); }

}  // namespace pc
