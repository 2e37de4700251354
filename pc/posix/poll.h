// Waiting on one descriptor until a deadline, with the Ctrl-Break pipe
// watched too: the one wait of the serial ports, the printers and the
// terminal. Interrupted polls are resumed; a stale wake byte of the break
// pipe is drained instead of ending the wait.
#pragma once
#include <cstdint>
#include <limits>

namespace pc {

// A deadline on the os_monotonic_ms() clock; kNoDeadline waits without limit.
constexpr uint64_t kNoDeadline = std::numeric_limits<uint64_t>::max();

// The deadline `timeout_ms` from now; a negative time-out is none.
uint64_t deadline_in(int timeout_ms);

enum class Polled {
  Ready,  // fd reported: `revents` says what (POLLHUP, POLLERR... included)
  Timeout,
  Break,   // a Ctrl-Break is pending
  Wake,    // the extra wake descriptor became readable
  Failed,  // poll() itself failed
};

struct PollResult {
  Polled status;
  short revents = 0;
  // Which wake descriptors are readable, also when fd reported first.
  bool woke = false, woke2 = false;
};

struct PollOptions {
  bool watch_break = true;  // end the wait at a Ctrl-Break
  int wake_fd = -1;         // also end it when this descriptor is readable
  int wake_fd2 = -1;        // or this one
};

// Waits until fd reports one of `events`, until the deadline, or as the
// options say. Polls at least once, so a passed deadline still reports a
// descriptor that is ready now.
PollResult poll_for(int fd, short events, uint64_t deadline_ms, const PollOptions& opt = {});

}  // namespace pc
