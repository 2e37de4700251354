// The page's clock: the browser's monotonic clock, and sleeps that give the
// browser its turn (the C++ is suspended meanwhile, see serial_device.cpp).
#include <emscripten/emscripten.h>

#include <cstdint>
#include <ctime>

#include "pc/clock.h"
#include "pc/real_clock.h"

namespace {

// The macros' bodies are JavaScript, not for clang-format.
// clang-format off
EM_ASYNC_JS(void, js_sleep_ms, (int ms), { await new Promise((resolve) => setTimeout(resolve, ms)); });
// The browser's own local time of t (seconds): year, month, day, hour,
// minute, second, weekday and day of the year, as struct tm counts them.
EM_JS(void, js_local_time, (double t, int* out), {
  const d = new Date(t * 1000);
  const start = new Date(d.getFullYear(), 0, 1);
  const fields = [d.getSeconds(), d.getMinutes(), d.getHours(), d.getDate(), d.getMonth(), d.getFullYear() - 1900,
    d.getDay(), Math.floor((d - start) / 86400000)];
  fields.forEach((v, i) => { HEAP32[(out >> 2) + i] = v; });
});
// clang-format on

}  // namespace

namespace pc {

bool local_tm(std::time_t t, std::tm* out) {
  int f[8] = {};
  js_local_time(static_cast<double>(t), f);
  *out = std::tm{};
  out->tm_sec = f[0];
  out->tm_min = f[1];
  out->tm_hour = f[2];
  out->tm_mday = f[3];
  out->tm_mon = f[4];
  out->tm_year = f[5];
  out->tm_wday = f[6];
  out->tm_yday = f[7];
  return true;
}

void real_sleep_ms(int ms) {
  if (ms > 0) js_sleep_ms(ms);
}

uint64_t os_monotonic_ms() { return static_cast<uint64_t>(emscripten_get_now()); }

}  // namespace pc
