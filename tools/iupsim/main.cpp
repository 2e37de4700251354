// iupsim: the simulated EPROM programmer on a pseudo-terminal. The device
// model answers the packets; this program moves the bytes, links the slave
// end where the user wants it, follows the host opening and closing the line
// (inotify on the slave), paces the output if asked, and saves the EPROM.
//
// The one wait is pc's poll_for on the master, with the signal pipe and the
// inotify watch as its wake descriptors.
//
// We keep a descriptor of the slave open ourselves: without it the master
// reports a hang-up whenever no host has the line open, and poll() would
// never block.
#include "project_version.h"
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pc/posix/poll.h"
#include "pc/posix/real_clock.h"
#include "tools/iupsim/device.h"
#include "tools/iupsim/options.h"

namespace {

constexpr int kPacketIdleMs = 500;               // a forgiving device gives up on a half packet
constexpr int64_t kByteNs = 1000000000LL / 240;  // 2400 baud, 10 bits a byte
constexpr size_t kPendingLimit = 65536;

int g_signal_pipe[2] = {-1, -1};

void on_signal(int sig) {
  int saved = errno;
  unsigned char b = static_cast<unsigned char>(sig);
  ssize_t r = write(g_signal_pipe[1], &b, 1);
  (void)r;
  errno = saved;
}

int64_t now_ns() { return static_cast<int64_t>(pc::os_monotonic_us()) * 1000; }

// The whole milliseconds from now until a moment in nanoseconds, rounded up:
// waking early would only wait again.
int ms_until(int64_t ns, int64_t now) {
  return static_cast<int>(std::max<int64_t>(0, (ns - now + 999999) / 1000000));
}

void say(const std::string& s) { std::fprintf(stderr, "iupsim: %s\n", s.c_str()); }

std::string why() { return std::strerror(errno); }

using Eprom = std::array<uint8_t, iup::kEpromSize>;

bool load_image(const std::string& path, Eprom& eprom) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    say("cannot open image " + path + ": " + why());
    return false;
  }
  std::vector<uint8_t> buf(iup::kEpromSize + 1);
  size_t n = std::fread(buf.data(), 1, buf.size(), f);
  bool err = std::ferror(f);
  std::fclose(f);
  if (err) {
    say("cannot read image " + path);
    return false;
  }
  if (n > iup::kEpromSize) {
    say("image " + path + " is larger than the EPROM (2048 bytes)");
    return false;
  }
  std::copy(buf.begin(), buf.begin() + static_cast<long>(n), eprom.begin());
  return true;
}

mode_t g_umask = 022;

// Temporary file in the same folder, flushed to disk, then renamed over the
// old one: a crash leaves either the old or the new image, never half of one.
bool save_image(const std::string& path, const Eprom& eprom) {
  std::string tmpl = path + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) {
    say("cannot save " + path + ": " + why());
    return false;
  }
  const uint8_t* p = eprom.data();
  size_t left = eprom.size();
  std::string err;
  while (left > 0 && err.empty()) {
    ssize_t w = write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) {
      err = why();
    } else if (w == 0) {
      err = "nothing written";
    } else {
      p += w;
      left -= static_cast<size_t>(w);
    }
  }
  if (err.empty() && fchmod(fd, 0666 & ~g_umask) != 0) err = why();
  if (err.empty() && fsync(fd) != 0) err = why();
  if (close(fd) != 0 && err.empty()) err = why();
  if (err.empty() && rename(name.data(), path.c_str()) != 0) err = why();
  if (!err.empty()) {
    unlink(name.data());
    say("cannot save " + path + ": " + err);
    return false;
  }
  return true;
}

void make_raw(int fd) {
  termios t;
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  cfsetispeed(&t, B2400);
  cfsetospeed(&t, B2400);
  tcsetattr(fd, TCSANOW, &t);
}

std::string read_link(const std::string& path) {
  std::vector<char> buf(4096);
  ssize_t n = readlink(path.c_str(), buf.data(), buf.size() - 1);
  if (n < 0) return {};
  return std::string(buf.data(), static_cast<size_t>(n));
}

// Links `path` to the slave. Only a stale link of an earlier run (to a
// /dev/pts entry that is gone) is replaced; anything else stays untouched.
bool make_link(const std::string& path, const std::string& target) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      say(path + " exists and is not a symbolic link; not replacing it");
      return false;
    }
    std::string old = read_link(path);
    struct stat tst;
    bool stale = old.rfind("/dev/pts/", 0) == 0 && stat(old.c_str(), &tst) != 0 && errno == ENOENT;
    if (!stale) {
      say(path + " already exists (a link to " + old + "); remove it or choose another path");
      return false;
    }
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      say("cannot remove the stale link " + path + ": " + why());
      return false;
    }
  }
  if (symlink(target.c_str(), path.c_str()) != 0) {
    say("cannot create the link " + path + ": " + why());
    return false;
  }
  return true;
}

void remove_link(const std::string& path, const std::string& target) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && read_link(path) == target)
    unlink(path.c_str());
}

struct Sim {
  iup::Options opt;
  iup::Device dev;
  int master = -1;
  int slave = -1;
  int inotify = -1;
  int log_fd = -1;
  std::string pts;
  std::vector<uint8_t> out;  // bytes not yet written to the master
  size_t out_pos = 0;
  int64_t next_byte_ns = 0;  // pacing: when the next byte may go
  int64_t last_rx_ns = 0;
  int host_opens = 0;  // descriptors of the slave the host holds
  unsigned sessions = 0;
  unsigned saved_finishes = 0;

  explicit Sim(iup::Options o) : opt(std::move(o)), dev(opt.config) {}

  void write_log(const std::vector<std::string>& lines) {
    if (log_fd < 0) return;
    for (const std::string& l : lines) {
      std::string s = l + "\n";
      ssize_t r = write(log_fd, s.data(), s.size());
      (void)r;
    }
  }

  void collect() {
    write_log(dev.take_log());
    std::vector<uint8_t> o = dev.take_output();
    // A new burst after a quiet line starts its cadence now.
    if (opt.pace && !pending() && !o.empty()) next_byte_ns = std::max(next_byte_ns, now_ns());
    size_t room = kPendingLimit - std::min(kPendingLimit, out.size() - out_pos);
    out.insert(out.end(), o.begin(), o.begin() + static_cast<long>(std::min(room, o.size())));
    if (!opt.save.empty() && dev.finishes() != saved_finishes) {
      saved_finishes = dev.finishes();
      save_image(opt.save, dev.eprom());
    }
  }

  bool pending() const { return out_pos < out.size(); }

  // Returns false when the master failed (cannot go on).
  bool flush_some(int64_t now) {
    while (pending()) {
      size_t n = out.size() - out_pos;
      if (opt.pace) {
        if (now < next_byte_ns) return true;
        // Every byte whose time has come goes now, as a UART would have sent
        // them back to back: waking late must not open a gap inside an
        // answer that a real line would never show.
        n = std::min<size_t>(n, 1 + static_cast<size_t>((now - next_byte_ns) / kByteNs));
      }
      ssize_t w = write(master, out.data() + out_pos, n);
      if (w < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return true;
        say("writing to the pseudo-terminal: " + why());
        return false;
      }
      out_pos += static_cast<size_t>(w);
      // The next byte's time follows on the ideal schedule.
      if (opt.pace) next_byte_ns += static_cast<int64_t>(w) * kByteNs;
    }
    out.clear();
    out_pos = 0;
    return true;
  }

  void end_session() {
    dev.reset_link();
    out.clear();
    out_pos = 0;
    // Bytes the closed host left behind go, and its exclusive-use mark too,
    // so that the next open succeeds: it would outlive the host because our
    // own descriptor keeps the line open.
    tcflush(slave, TCIOFLUSH);
    ioctl(slave, TIOCNXCL);
    make_raw(slave);
    ++sessions;
  }

  // Returns true when the host has closed the line for the last time.
  bool read_inotify() {
    alignas(inotify_event) char buf[4096];
    while (true) {
      ssize_t n = read(inotify, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n;) {
        auto* ev = reinterpret_cast<inotify_event*>(buf + i);
        if (ev->mask & IN_OPEN) ++host_opens;
        if (ev->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
          if (host_opens > 0 && --host_opens == 0) {
            end_session();
            if (opt.sessions != 0 && sessions >= opt.sessions) return true;
          }
        }
        i += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      }
    }
    return false;
  }

  int run() {
    while (true) {
      int64_t now = now_ns();
      int timeout = -1;
      if (pending() && opt.pace) timeout = ms_until(next_byte_ns, now);
      // A strict device never gives up on a half packet: nothing to time.
      if (dev.mid_packet() && !dev.strict()) {
        const int idle = ms_until(last_rx_ns + kPacketIdleMs * 1000000LL, now);
        timeout = timeout < 0 ? idle : std::min(timeout, idle);
      }
      const bool want_out = pending() && (!opt.pace || now >= next_byte_ns);
      const pc::PollResult r = pc::poll_for(
          master, static_cast<short>(POLLIN | (want_out ? POLLOUT : 0)), pc::deadline_in(timeout),
          {.watch_break = false, .wake_fd = g_signal_pipe[0], .wake_fd2 = inotify});
      if (r.status == pc::Polled::Failed) {
        say("poll: " + why());
        return 1;
      }
      now = now_ns();
      if (r.woke) {
        unsigned char sig = 0;
        ssize_t n = read(g_signal_pipe[0], &sig, 1);
        (void)n;
        return 0;
      }
      if (r.woke2 && read_inotify()) return 0;
      const short revents = r.status == pc::Polled::Ready ? r.revents : 0;
      if (revents & POLLIN) {
        uint8_t buf[4096];
        ssize_t n = read(master, buf, sizeof buf);
        if (n > 0) {
          last_rx_ns = now;
          dev.receive(buf, static_cast<size_t>(n));
          collect();
          if (dev.hung_up()) {
            opt.pace = false;  // what was answered before still goes out
            flush_some(now);
            say("hanging up after " + std::to_string(dev.commands()) + " commands");
            return 0;
          }
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
          say("reading the pseudo-terminal: " + why());
          return 1;
        }
      } else if (revents & (POLLHUP | POLLERR)) {
        say("the pseudo-terminal failed");
        return 1;
      }
      if (dev.mid_packet() && now - last_rx_ns >= kPacketIdleMs * 1000000LL) dev.line_idle();
      if (pending() && !flush_some(now)) return 1;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  iup::Options opt;
  std::string err = iup::parse_options(std::vector<std::string>(argv + 1, argv + argc), opt);
  if (!err.empty()) {
    say(err);
    std::fprintf(stderr, "Try 'iupsim --help'.\n");
    return 2;
  }
  if (opt.help) {
    std::fputs(iup::usage().c_str(), stdout);
    return 0;
  }
  if (opt.version) {
    std::printf("iupsim %s\n", PROJECT_VERSION);
    return 0;
  }
  g_umask = umask(0);
  umask(g_umask);

  Sim sim(opt);
  if (!opt.image.empty() && !load_image(opt.image, sim.dev.eprom())) return 1;
  if (!opt.log.empty()) {
    sim.log_fd = open(opt.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
    if (sim.log_fd < 0) {
      say("cannot open the log " + opt.log + ": " + why());
      return 1;
    }
  }
  if (pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    say("pipe: " + why());
    return 1;
  }
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);

  if (openpty(&sim.master, &sim.slave, nullptr, nullptr, nullptr) != 0) {
    say("cannot open a pseudo-terminal: " + why());
    return 1;
  }
  fcntl(sim.master, F_SETFD, FD_CLOEXEC);
  fcntl(sim.slave, F_SETFD, FD_CLOEXEC);
  fcntl(sim.master, F_SETFL, fcntl(sim.master, F_GETFL) | O_NONBLOCK);
  make_raw(sim.slave);
  make_raw(sim.master);
  const char* name = ttyname(sim.slave);
  if (!name) {
    say("cannot name the pseudo-terminal: " + why());
    return 1;
  }
  sim.pts = name;
  sim.inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (sim.inotify >= 0 &&
      inotify_add_watch(sim.inotify, sim.pts.c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
    close(sim.inotify);
    sim.inotify = -1;
  }
  if (sim.inotify < 0 && opt.sessions != 0) {
    say("cannot watch " + sim.pts + " for the host closing it: " + why());
    return 1;
  }
  if (!make_link(opt.link, sim.pts)) return 1;
  say("programmer on " + opt.link + " (" + sim.pts + ")");

  int status = sim.run();
  if (!opt.save.empty() && !save_image(opt.save, sim.dev.eprom())) status = 1;
  remove_link(opt.link, sim.pts);
  // Closing the master hangs up the line for a host that still has it open.
  close(sim.master);
  close(sim.slave);
  return status;
}
