// A serial port on a POSIX terminal device, driven raw through termios.
#include "pc/posix/serial_device.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/serial.h>
#endif

#include "pc/clock.h"
#include "pc/com_ports.h"
#include "pc/posix/poll.h"
#include "pc/serial_base.h"

namespace pc {
namespace {

constexpr uint64_t kStallMs = 1000;

struct Rate {
  int baud;
  speed_t speed;
};
constexpr Rate kRates[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},     {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
};

std::string group_name(gid_t gid) {
  if (group* g = getgrgid(gid)) return g->gr_name;
  return std::to_string(gid);
}

// The group that serial devices are given to for their users on this system.
std::string serial_group() {
  for (const char* name : {"dialout", "uucp"})
    if (getgrnam(name)) return name;
  return "dialout";
}

class PosixSerial : public SerialDevice {
 public:
  PosixSerial(std::string path, int port)
      : SerialDevice(std::move(path), port, "device", "hung up or unplugged") {}
  ~PosixSerial() override { close(); }

  bool open(int baud) override {
    if (!begin_open(baud)) return false;
    const unsigned speed = baud_to_speed(baud);
    int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(open_error(errno));
    termios orig{};
    if (tcgetattr(fd, &orig) != 0) {
      int e = errno;
      ::close(fd);
      if (e == ENOTTY || e == EINVAL) return fail(not_serial());
      return fail(path_ + ": cannot read the line settings: " + std::strerror(e));
    }
    if (own_terminal(fd)) {
      ::close(fd);
      return fail(path_ + " is this program's own terminal, not a serial port; " + set_hint() +
                  " (such as /dev/ttyUSB0).");
    }
    // The lock first: TIOCEXCL would also bar the program that holds the device.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EAGAIN)) {
      ::close(fd);
      return fail(open_error(EBUSY));
    }
    ioctl(fd, TIOCEXCL);
    termios t = orig;
    cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    // VMIN 1 makes read() report "nothing yet" as EAGAIN, so that 0 means hung up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
      int e = errno;
      tcsetattr(fd, TCSANOW, &orig);
      ioctl(fd, TIOCNXCL);
      ::close(fd);
      return fail(cannot_set(baud, std::strerror(e)));
    }
    tcflush(fd, TCIFLUSH);
    fd_ = fd;
    baud_ = baud;
    orig_ = orig;
    set_low_latency();
    return true;
  }

  void close() override {
    if (fd_ < 0) return;
    restore_latency();
    tcsetattr(fd_, TCSANOW, &orig_);
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
  }

  bool is_open() const override { return fd_ >= 0; }

  bool write(const void* data, size_t n) override {
    if (refuses_write()) return false;
    const auto* p = static_cast<const uint8_t*>(data);
    // A device that takes no byte for a second is stuck, and the caller hears
    // of it; one that takes bytes, however slowly, is not.
    uint64_t last_progress = os_monotonic_ms();
    while (n > 0) {
      ssize_t r = ::write(fd_, p, n);
      if (r > 0) {
        p += r;
        n -= static_cast<size_t>(r);
        last_progress = os_monotonic_ms();
        continue;
      }
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        const uint64_t deadline = last_progress + kStallMs;
        if (os_monotonic_ms() >= deadline) return stalled();
        const PollResult pr = poll_for(fd_, POLLOUT, deadline, {.watch_break = false});
        if (pr.status == Polled::Ready && (pr.revents & (POLLHUP | POLLERR | POLLNVAL)))
          return hung_up();
        continue;
      }
      if (r < 0 && (errno == EIO || errno == ENXIO || errno == ENODEV)) return hung_up();
      return fail(path_ + ": write failed: " + std::strerror(r < 0 ? errno : EIO));
    }
    return true;
  }

  long read(void* buf, size_t n) override {
    if (fd_ < 0 || gone_) return -1;
    if (n == 0) return 0;
    for (;;) {
      ssize_t r = ::read(fd_, buf, n);
      if (r > 0) return static_cast<long>(r);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
      hung_up();
      return -1;
    }
  }

  WaitResult wait_readable(int timeout_ms) override {
    if (fd_ < 0 || gone_) return WaitResult::Gone;
    switch (const PollResult r = poll_for(fd_, POLLIN, deadline_in(timeout_ms)); r.status) {
      case Polled::Break: return WaitResult::Break;
      case Polled::Timeout: return WaitResult::Timeout;
      case Polled::Ready:
        if (r.revents & POLLIN) return WaitResult::Readable;
        break;
      case Polled::Wake:
      case Polled::Failed: break;
    }
    hung_up();
    return WaitResult::Gone;
  }

  void set_dtr(bool on) override { modem_bit(TIOCM_DTR, on); }
  void set_rts(bool on) override { modem_bit(TIOCM_RTS, on); }
  bool carrier() override {
    int bits = 0;
    if (fd_ < 0 || ioctl(fd_, TIOCMGET, &bits) != 0) return false;
    return (bits & TIOCM_CD) != 0;
  }
  void drain() override {
    if (fd_ >= 0 && !gone_) tcdrain(fd_);
  }
  void discard_input() override {
    if (fd_ >= 0) tcflush(fd_, TCIFLUSH);
  }

 private:
  void modem_bit(int bit, bool on) {
    // A pseudo-terminal has no modem lines; that is fine, there is nothing to set.
    if (fd_ >= 0) ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit);
  }
  // The terminal the program runs in (/dev/tty, /proc/self/fd/0, its pts):
  // protocol bytes would land on the user's screen and keys in the replies.
  static bool own_terminal(int fd) {
    if (tcgetsid(fd) != -1) return true;  // only our controlling terminal has our session
    struct stat dev {};
    if (fstat(fd, &dev) != 0 || !S_ISCHR(dev.st_mode)) return false;
    for (int std_fd = 0; std_fd <= 2; ++std_fd) {
      struct stat st {};
      if (fstat(std_fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == dev.st_rdev) return true;
    }
    return false;
  }
  // USB serial adapters hold received bytes for their latency timer (16 ms
  // on FTDI chips) before they hand them on; in low-latency mode they do so
  // within a millisecond. The programmer's answers are short and each is
  // waited for, so the port asks for it while it is open, where the driver
  // offers it (a pseudo-terminal or a plain UART does not: nothing changes).
  void set_low_latency() {
#ifdef __linux__
    serial_struct ss{};
    latency_changed_ = false;
    if (ioctl(fd_, TIOCGSERIAL, &ss) != 0 || (ss.flags & ASYNC_LOW_LATENCY)) return;
    ss.flags |= ASYNC_LOW_LATENCY;
    latency_changed_ = ioctl(fd_, TIOCSSERIAL, &ss) == 0;
#endif
  }
  void restore_latency() {
#ifdef __linux__
    serial_struct ss{};
    if (latency_changed_ && ioctl(fd_, TIOCGSERIAL, &ss) == 0) {
      ss.flags &= ~ASYNC_LOW_LATENCY;
      ioctl(fd_, TIOCSSERIAL, &ss);
    }
    latency_changed_ = false;
#endif
  }

  // What to do about a device we may not open. Joining the device's group
  // helps only when the group may read and write it and is one that users
  // join: root is not (joining it makes a user root in all but name).
  std::string permission_denied() const {
    struct stat st {};
    const std::string denied = path_ + ": permission denied. ";
    if (::stat(path_.c_str(), &st) != 0) {
      const std::string grp = serial_group();
      return denied + "Serial devices usually belong to the group " + grp +
             "; your user may need to be in it (sudo usermod -aG " + grp + " $USER, then log in again).";
    }
    const std::string grp = group_name(st.st_gid);
    if (st.st_gid != 0 && (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP))
      return denied + "The device belongs to the group " + grp +
             "; your user may need to be in it (sudo usermod -aG " + grp + " $USER, then log in again).";
    const std::string to = serial_group();
    const std::string why = st.st_gid == 0 ? "It belongs to the group root, not one to join"
                                           : "Its group " + grp + " may not read and write it";
    return denied + why + ": give it to " + to + " with a udev rule (GROUP=\"" + to +
           "\", MODE=\"0660\" in /etc/udev/rules.d), then join " + to + ".";
  }

  std::string not_serial() const {
    return path_ + " is not a serial device; " + set_hint() + " (such as /dev/ttyUSB0).";
  }
  std::string open_error(int e) const {
    switch (e) {
      case ENOENT: return missing("(ls /dev/serial/by-id lists the adapters)");
      case EACCES:
      case EPERM: return permission_denied();
      case EBUSY:
        return path_ + " is already in use by another program. Close that program and try again.";
      case ENOTTY: return not_serial();
      case EIO:
      case ENXIO:
      case ENODEV:
        return path_ + ": no serial port answers there (" + std::strerror(e) + "); " + set_hint() + ".";
      default: return path_ + ": cannot open: " + std::strerror(e) + ".";
    }
  }

  int fd_ = -1;
  termios orig_{};
  bool latency_changed_ = false;  // low-latency mode was set by us, to be undone
};

}  // namespace

unsigned baud_to_speed(int baud) {
  for (const Rate& r : kRates)
    if (r.baud == baud) return static_cast<unsigned>(r.speed);
  return 0;
}

// PC_COMn names a device path (/dev/ttyUSB0, /dev/serial/by-id/...) or a bare
// name in /dev (ttyUSB0); the UARTs that were COM1-COM4 are ttyS0-ttyS3.
std::string serial_device_example() { return "/dev/ttyUSB0"; }

std::string serial_device_path(int port, const std::string& value) {
  if (value.empty()) return "/dev/ttyS" + std::to_string(port);
  if (value.find('/') != std::string::npos) return value;
  return "/dev/" + value;
}

bool baud_supported(int baud) { return baud_to_speed(baud) != 0; }

std::unique_ptr<SerialPort> make_serial_device(const std::string& path, int port) {
  return std::make_unique<PosixSerial>(path, port);
}

}  // namespace pc
