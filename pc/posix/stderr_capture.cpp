#include "pc/posix/stderr_capture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "pc/posix/tty.h"

namespace pc {

void capture_stderr(int out_fd, TerminalRestore& r) {
  if (!isatty(STDERR_FILENO) || !same_tty(STDERR_FILENO, out_fd)) return;
  int cap_fd = memfd_create("stderr", MFD_CLOEXEC);
  if (cap_fd < 0) return;
  int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved < 0 || dup2(cap_fd, STDERR_FILENO) < 0) {
    if (saved >= 0) close(saved);
    close(cap_fd);
    return;
  }
  r.saved_stderr = saved;
  r.capture_fd = cap_fd;
}

}  // namespace pc
