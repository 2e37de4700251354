// The Ctrl-Break flag and its handler, apart from the console: the signal
// handlers raise it in every program, codeplug's included, which has no
// screen.
#include <csignal>
#include <functional>

#include "pc/break_wake.h"
#include "pc/console.h"

namespace pc {
namespace {

std::function<void()>& break_handler() {
  static std::function<void()> h;
  return h;
}

volatile sig_atomic_t g_break = 0;

}  // namespace

void set_break_handler(std::function<void()> handler) { break_handler() = std::move(handler); }
void raise_break() {
  g_break = 1;
  wake_break_waiters();
}
bool break_pending() { return g_break != 0; }

void service_break() {
  if (!g_break) return;
  g_break = 0;
  clear_break_wakes();
  if (break_handler()) break_handler()();
}

void clear_break() {
  g_break = 0;
  clear_break_wakes();
}

}  // namespace pc
