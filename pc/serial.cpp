#include "pc/serial.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/posix/poll.h"

namespace pc {
namespace {

std::string com_name(int port) { return "COM" + std::to_string(port + 1); }
std::string com_var(int port) { return "PC_" + com_name(port); }

std::string owning_group(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "";
  if (group* g = getgrgid(st.st_gid)) return g->gr_name;
  return std::to_string(st.st_gid);
}

class PosixSerial : public SerialPort {
 public:
  PosixSerial(std::string path, int port) : path_(std::move(path)), port_(port) {}
  ~PosixSerial() override { close(); }

  bool open(int baud) override {
    close();
    gone_ = false;
    error_.clear();
    unsigned speed = baud_to_speed(baud);
    if (speed == 0) return fail(path_ + ": " + std::to_string(baud) + " baud is not a rate the port offers.");
    int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(open_error(errno));
    termios orig{};
    if (tcgetattr(fd, &orig) != 0) {
      int e = errno;
      ::close(fd);
      if (e == ENOTTY || e == EINVAL) return fail(not_serial());
      return fail(path_ + ": cannot read the line settings: " + std::strerror(e));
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
      return fail(path_ + ": cannot set " + std::to_string(baud) + " baud 8N1: " + std::strerror(e));
    }
    tcflush(fd, TCIFLUSH);
    fd_ = fd;
    baud_ = baud;
    orig_ = orig;
    return true;
  }

  void close() override {
    if (fd_ < 0) return;
    tcsetattr(fd_, TCSANOW, &orig_);
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
  }

  bool is_open() const override { return fd_ >= 0; }

  bool write(const void* data, size_t n) override {
    if (fd_ < 0 || gone_) return fail(fd_ < 0 ? path_ + ": the port is not open." : error_);
    const auto* p = static_cast<const uint8_t*>(data);
    // Room for the bytes at the line rate, plus a second: a device that takes
    // nothing in that time is stuck, and the caller hears of it.
    uint64_t limit = 1000 + static_cast<uint64_t>(n) * 10000u / static_cast<uint64_t>(baud_ ? baud_ : 2400);
    uint64_t start = real_ms();
    while (n > 0) {
      ssize_t r = ::write(fd_, p, n);
      if (r > 0) {
        p += r;
        n -= static_cast<size_t>(r);
        continue;
      }
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (real_ms() - start >= limit) return fail(path_ + ": the port takes no more bytes (output stalled).");
        const PollResult pr = poll_for(fd_, POLLOUT, start + limit, {.watch_break = false});
        if (pr.status == Polled::Ready && (pr.revents & (POLLHUP | POLLERR | POLLNVAL))) return hung_up();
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
      case Polled::Break:
        return WaitResult::Break;
      case Polled::Timeout:
        return WaitResult::Timeout;
      case Polled::Ready:
        if (r.revents & POLLIN) return WaitResult::Readable;
        break;
      case Polled::Wake:
      case Polled::Failed:
        break;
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
  bool gone() const override { return gone_; }
  const std::string& error() const override { return error_; }
  std::string name() const override { return path_; }

 private:
  bool fail(const std::string& text) {
    error_ = text;
    return false;
  }
  bool hung_up() {
    gone_ = true;
    error_ = path_ + ": the device has gone (hung up or unplugged).";
    return false;
  }
  void modem_bit(int bit, bool on) {
    // A pseudo-terminal has no modem lines; that is fine, there is nothing to set.
    if (fd_ >= 0) ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit);
  }
  std::string set_hint() const {
    return port_ >= 0 ? "set " + com_var(port_) + " to the right device" : "choose the right device";
  }
  std::string not_serial() const {
    return path_ + " is not a serial device; " + set_hint() + " (such as /dev/ttyUSB0).";
  }
  std::string open_error(int e) const {
    switch (e) {
      case ENOENT:
        return path_ + " does not exist. Plug in the serial adapter, or " + set_hint() +
               " (ls /dev/serial/by-id lists the adapters).";
      case EACCES:
      case EPERM: {
        std::string grp = owning_group(path_);
        if (grp.empty()) grp = "dialout";
        return path_ + ": permission denied. The device belongs to the group " + grp +
               "; your user may need to be in it (sudo usermod -aG " + grp +
               " $USER, then log in again).";
      }
      case EBUSY:
        return path_ + " is already in use by another program. Close that program and try again.";
      case ENOTTY:
        return not_serial();
      case EIO:
      case ENXIO:
      case ENODEV:
        return path_ + ": no serial port answers there (" + std::strerror(e) + "); " + set_hint() + ".";
      default:
        return path_ + ": cannot open: " + std::strerror(e) + ".";
    }
  }

  std::string path_;
  int port_;
  int fd_ = -1;
  int baud_ = 0;
  bool gone_ = false;
  termios orig_{};
  std::string error_;
};

struct ComMap {
  bool mapped = false;
  std::string device;  // empty: none
};

ComMap g_map[kComPorts];
std::function<std::unique_ptr<SerialPort>(int)>& factory() {
  static std::function<std::unique_ptr<SerialPort>(int)> f;
  return f;
}

void map_port(int port, const char* value) {
  ComMap& m = g_map[port];
  m.mapped = true;
  std::string v = value ? value : "";
  std::string lower;
  for (char c : v) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (v.empty()) {
    m.device = "/dev/ttyS" + std::to_string(port);
  } else if (lower == "none") {
    m.device.clear();
  } else if (v.find('/') != std::string::npos) {
    m.device = v;
  } else {
    m.device = "/dev/" + v;
  }
}

const ComMap& mapping(int port) {
  if (!g_map[port].mapped) map_port(port, std::getenv(com_var(port).c_str()));
  return g_map[port];
}

}  // namespace

unsigned baud_to_speed(int baud) {
  switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return 0;
  }
}

std::unique_ptr<SerialPort> make_posix_serial(const std::string& path, int port) {
  return std::make_unique<PosixSerial>(path, port);
}

std::string com_device(int port) {
  if (port < 0 || port >= kComPorts) return "none";
  const ComMap& m = mapping(port);
  return m.device.empty() ? "none" : m.device;
}

void set_com_mapping(int port, const std::string& value) {
  if (port < 0 || port >= kComPorts) return;
  map_port(port, value.c_str());
}

void reset_com_ports() {
  for (auto& m : g_map) m = ComMap{};
  factory() = nullptr;
}

void set_com_factory(std::function<std::unique_ptr<SerialPort>(int port)> f) { factory() = std::move(f); }

std::unique_ptr<SerialPort> open_com(int port, int baud, std::string* error) {
  auto report = [&](const std::string& text) -> std::unique_ptr<SerialPort> {
    if (error) *error = text;
    return nullptr;
  };
  if (port < 0 || port >= kComPorts) return report("COM" + std::to_string(port + 1) + " does not exist.");
  std::unique_ptr<SerialPort> p;
  if (factory()) {
    p = factory()(port);
    if (!p) return report(com_name(port) + " has no device.");
  } else {
    const ComMap& m = mapping(port);
    if (m.device.empty()) {
      return report(com_name(port) + " is switched off (" + com_var(port) +
                    "=none); set it to a serial device such as /dev/ttyUSB0.");
    }
    p = std::make_unique<PosixSerial>(m.device, port);
  }
  if (!p->open(baud)) return report(p->error());
  if (error) error->clear();
  return p;
}

// --- LoopbackSerial ------------------------------------------------------------

struct LoopbackSerial::Link {
  std::deque<uint8_t> inbox[2];
  LoopbackSerial* ends[2] = {nullptr, nullptr};
  bool closed[2] = {false, false};
  bool dtr[2] = {false, false};
  bool hung_up = false;
};

std::pair<std::unique_ptr<LoopbackSerial>, std::unique_ptr<LoopbackSerial>> LoopbackSerial::make_pair(
    const std::string& name) {
  auto link = std::make_shared<Link>();
  std::unique_ptr<LoopbackSerial> a(new LoopbackSerial(link, 0, name));
  std::unique_ptr<LoopbackSerial> b(new LoopbackSerial(link, 1, name + " (far end)"));
  return {std::move(a), std::move(b)};
}

LoopbackSerial::LoopbackSerial(std::shared_ptr<Link> link, int side, std::string name)
    : link_(std::move(link)), side_(side), name_(std::move(name)) {
  link_->ends[side_] = this;
}

LoopbackSerial::~LoopbackSerial() {
  link_->closed[side_] = true;
  link_->ends[side_] = nullptr;
}

std::deque<uint8_t>& LoopbackSerial::inbox() { return link_->inbox[side_]; }

bool LoopbackSerial::gone() const { return link_->hung_up || link_->closed[0] || link_->closed[1]; }

bool LoopbackSerial::open(int baud) {
  if (baud_to_speed(baud) == 0) {
    error_ = name_ + ": " + std::to_string(baud) + " baud is not a rate the port offers.";
    return false;
  }
  if (gone()) {
    error_ = name_ + ": the link has gone.";
    return false;
  }
  baud_ = baud;
  open_ = true;
  return true;
}

void LoopbackSerial::close() {
  open_ = false;
  link_->closed[side_] = true;
}

bool LoopbackSerial::write(const void* data, size_t n) {
  if (gone()) {
    error_ = name_ + ": the device has gone (hung up or unplugged).";
    return false;
  }
  const int other = 1 - side_;
  const auto* p = static_cast<const uint8_t*>(data);
  link_->inbox[other].insert(link_->inbox[other].end(), p, p + n);
  LoopbackSerial* peer = link_->ends[other];
  if (peer && peer->on_receive_ && n > 0) {
    auto fn = peer->on_receive_;  // the callback may replace itself
    fn();
  }
  return true;
}

long LoopbackSerial::read(void* buf, size_t n) {
  auto& in = inbox();
  if (in.empty()) return gone() ? -1 : 0;
  size_t k = n < in.size() ? n : in.size();
  auto* out = static_cast<uint8_t*>(buf);
  for (size_t i = 0; i < k; ++i) {
    out[i] = in.front();
    in.pop_front();
  }
  return static_cast<long>(k);
}

WaitResult LoopbackSerial::wait_readable(int timeout_ms) {
  if (break_pending()) return WaitResult::Break;
  if (!inbox().empty()) return WaitResult::Readable;
  if (gone()) return WaitResult::Gone;
  LoopbackSerial* peer = link_->ends[1 - side_];
  if (peer && peer->on_peer_wait_) {
    auto fn = peer->on_peer_wait_;
    fn();
    if (break_pending()) return WaitResult::Break;
    if (!inbox().empty()) return WaitResult::Readable;
    if (gone()) return WaitResult::Gone;
  }
  // Nobody else can deliver bytes in this single-threaded link: the wait runs
  // out. Without a limit it would never end, so it ends at once.
  if (timeout_ms > 0) sleep_ms(timeout_ms);
  return WaitResult::Timeout;
}

void LoopbackSerial::set_dtr(bool on) {
  dtr_ = on;
  link_->dtr[side_] = on;
}

void LoopbackSerial::set_rts(bool on) { rts_ = on; }

bool LoopbackSerial::carrier() { return !gone() && link_->dtr[1 - side_]; }

void LoopbackSerial::discard_input() { inbox().clear(); }

void LoopbackSerial::hang_up() { link_->hung_up = true; }

size_t LoopbackSerial::pending() const { return link_->inbox[side_].size(); }

}  // namespace pc
