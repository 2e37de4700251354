// The clock of the tests: it only moves when told, or when the program sleeps.
#pragma once
#include <cstdint>
#include <string>

#include "pc/clock.h"

namespace pc {

// A clock that only moves when told (or when the program sleeps).
class FakeClock : public Clock {
 public:
  explicit FakeClock(int64_t start_seconds = 1797590741, int utc_offset_seconds = 0)
      : start_(start_seconds), offset_(utc_offset_seconds) {}
  int64_t calendar_seconds() override { return start_ + static_cast<int64_t>(ms_ / 1000); }
  int time_of_day_seconds() override;
  std::string calendar_text() override;
  uint64_t monotonic_ms() override { return ms_; }
  void sleep_ms(int ms) override {
    if (ms > 0) ms_ += static_cast<uint64_t>(ms);
  }
  void advance_ms(uint64_t ms) { ms_ += ms; }
  uint64_t slept_ms() const { return ms_; }

 private:
  int64_t start_;
  int offset_;
  uint64_t ms_ = 0;
};

}  // namespace pc
