// What each back end gives the real clock (pc/clock.cpp builds it from these).
#pragma once
#include <ctime>

namespace pc {

// The local time of t; false when the C library cannot tell.
bool local_tm(std::time_t t, std::tm* out);
// Sleeps for ms > 0 real milliseconds, whatever interrupts it.
void real_sleep_ms(int ms);

}  // namespace pc
