#include "pc/posix/break_wake.h"

#include <fcntl.h>
#include <unistd.h>

namespace pc {
namespace {

int g_wake[2] = {-1, -1};

}  // namespace

int break_wake_fd() {
  if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  return g_wake[0];
}

void wake_break_waiters() {
  if (g_wake[1] < 0) return;
  char b = 1;
  ssize_t r = write(g_wake[1], &b, 1);  // a full pipe already wakes the poll
  (void)r;
}

void clear_break_wakes() {
  if (g_wake[0] < 0) return;
  char buf[64];
  while (read(g_wake[0], buf, sizeof buf) > 0) {
  }
}

}  // namespace pc
