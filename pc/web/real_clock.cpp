// The page's clock: the browser's monotonic clock, and sleeps that give the
// browser its turn (the C++ is suspended meanwhile, see serial_device.cpp).
#include <emscripten/emscripten.h>

#include <cstdint>
#include <ctime>

#include "pc/clock.h"
#include "pc/real_clock.h"

namespace {

EM_ASYNC_JS(void, js_sleep_ms, (int ms), { await new Promise((resolve) => setTimeout(resolve, ms)); });

}  // namespace

namespace pc {

bool local_tm(std::time_t t, std::tm* out) { return localtime_r(&t, out) != nullptr; }

void real_sleep_ms(int ms) {
  if (ms > 0) js_sleep_ms(ms);
}

uint64_t os_monotonic_ms() { return static_cast<uint64_t>(emscripten_get_now()); }

}  // namespace pc
