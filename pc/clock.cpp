#include "pc/clock.h"

namespace pc {
namespace {

std::unique_ptr<Clock>& slot() {
  static std::unique_ptr<Clock> c = make_real_clock();
  return c;
}

}  // namespace

void set_clock(std::unique_ptr<Clock> c) { slot() = std::move(c); }
Clock& clock() { return *slot(); }

}  // namespace pc
