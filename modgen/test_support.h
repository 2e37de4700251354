// Everything modgen's tests are made of, in one place:
// - the program's state back at program-load state on the headless console,
//   runs of a screen or of the whole program on a key script, reading the
//   screen, and a scratch folder (ModgenTest, ModesTest);
// - fixtures of the entry fields and the editor (EditorTest) and of the data
//   menus, printing and options (FilesTest);
// - the programmer link: a console that remembers every screen it showed
//   (the 2 s messages are gone again by the time a call returns), the
//   simulated programmer in-process (LoopbackProgrammer) or on a real
//   pseudo-terminal served by a thread, so that the termios code of the
//   ports runs too (LinkTest, LineTest).
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "modgen/app.h"
#include "modgen/entry.h"
#include "modgen/image.h"
#include "modgen/options.h"
#include "modgen/program.h"
#include "modgen/com_driver.h"
#include "modgen/program_image.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/files.h"
#include "pc/printer.h"
#include "pc/screen.h"
#include "pc/serial.h"
#include "pc/testing/fake_clock.h"
#include "pc/testing/file_faults.h"
#include "pc/testing/headless.h"
#include "pc/testing/loopback_serial.h"
#include "pc/testing/scratch_dir.h"
#include "tools/iupsim/device.h"
#include "tools/iupsim/loopback.h"
#include "ui/windows.h"

namespace modgen::test_support {

// The default record, byte 0 first.
inline const uint8_t kDefaultRecord[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0x5F, 0x80, 0x60, 0x69, 0x22, 0x0D, 0x5D, 0x7A};

// modgen's own state as the program has it once started: the start-up image
// (16 modes at the defaults, the band of the start), the menus, the options
// and the entry fields.
inline void reset_program() {
  // Tests never put backups of the EPROM operations into the home folder; a
  // test of them points them at a scratch folder of its own.
  setenv("MODGEN_BACKUPS", "none", 1);
  modgen::reset_program();
}

// Only the image with the start-up modes (16), for the code that works on
// the mode records alone.
class ModesTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_program(); }
  // The start-up modes again, for the next case of a table.
  void fresh_program() {
    reset_image();
    init_modes();
    image().max_chan = 15;
  }
  static x_channel_rec& rec(int mode = 0) { return image().channel[mode]; }
};

// The machine in test state and modgen at program-load state.
class ModgenTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_program(); }
  void TearDown() override { reset_app(); }
  // A new headless console and modgen at program-load state again, for the
  // next case of a table. Fixtures with more to reset extend it.
  virtual void fresh_program() {
    con = &pc::install_headless();
    reset_program();
  }

  // Runs fn from the main window with the key script; kScriptEndedStatus
  // when the keys ran out first.
  int run_screen(const std::string& keys, const std::function<void()>& fn) {
    con->type(keys);
    return pc::run_program([&] {
      ui::videoinit();
      ui::open_window(ui::window::kModgen);
      fn();
      return 0;
    });
  }
  // The whole program with the words after its name ("xx" as keys passes
  // the title and the disclaimer).
  int run_modgen(const std::string& keys, std::vector<std::string> words = {}) {
    con->type(keys);
    std::vector<std::string> args = {"modgen"};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return pc::run_program([&] { return run(static_cast<int>(args.size()), argv.data()); });
  }

  // The CP437 characters of n cells from screen position (x, y).
  static std::string text_at(int x, int y, int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += static_cast<char>(pc::screen().ch(x + i, y));
    return t;
  }
  static std::string row(int y) { return pc::screen().row_text(y); }
  static int attr(int x, int y) { return pc::screen().attr(x, y); }
  static int windows_open() { return ui::state().num_onscreen; }
  static int top_id() { return ui::state().wstack[ui::state().num_onscreen]; }

  pc::HeadlessConsole* con = nullptr;
};

using testkit::ScratchDir;

// --- The entry fields and the editor --------------------------------------------

// The entry fields and the mode editor: modgen at program-load state (16
// modes at the defaults) and the mode records.
class EditorTest : public ModgenTest {
 protected:
  static x_channel_rec& rec(int mode) { return image().channel[mode]; }
  static bool is_default(int mode) { return std::memcmp(&rec(mode), kDefaultRecord, 16) == 0; }
  int bells() const { return con->bells(); }
};

// --- Data menus, printing and options --------------------------------------------

// Sat Dec 16 10:00:00 1995 UTC: the listings' date.
constexpr int64_t kListingTime = 819108000;

// The data menus, printing and options: modgen at program-load state with
// the listings' clock, no printer, port or file fault left from before, the
// main window open as the menu leaves it, and a scratch folder.
class FilesTest : public ModgenTest, protected ScratchDir {
 protected:
  void SetUp() override {
    ASSERT_TRUE(make_dir("/tmp/mgf.XXXXXX"));
    fresh_program();
  }
  // Program-load state again, for the next case of a table; the scratch
  // folder stays.
  void fresh_program() override {
    ModgenTest::fresh_program();
    pc::set_clock(std::make_unique<pc::FakeClock>(kListingTime));
    reset_devices();
  }
  void TearDown() override {
    reset_devices();
    ModgenTest::TearDown();
  }

 private:
  static void reset_devices() {
    pc::reset_printers();
    pc::reset_com_ports();
    pc::testing::clear_file_faults();
  }
};

// --- The programmer link -----------------------------------------------------------
// On pseudo-terminals: the Windows build leaves these tests out.
#ifndef _WIN32

// Every distinct screen shown, as 25 rows of 80 CP437 characters.
class ScreenLog {
 public:
  void note() {
    std::string s;
    for (int y = 0; y < pc::kRows; ++y) {
      for (int x = 0; x < pc::kCols; ++x) s += static_cast<char>(pc::screen().ch(x, y));
      s += '\n';
    }
    if (screens_.empty() || screens_.back() != s) {
      screens_.push_back(s);
      times_.push_back(pc::monotonic_ms());
    }
  }
  // The machine clock when text was first seen, or -1.
  int64_t first_time(const std::string& text) const {
    for (size_t i = 0; i < screens_.size(); ++i)
      if (screens_[i].find(text) != std::string::npos) return static_cast<int64_t>(times_[i]);
    return -1;
  }
  bool seen(const std::string& text) const {
    for (const auto& s : screens_)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  // Screens that show text.
  int count(const std::string& text) const {
    int n = 0;
    for (const auto& s : screens_) n += s.find(text) != std::string::npos;
    return n;
  }
  // The first screen that shows text, or "".
  std::string first(const std::string& text) const {
    for (const auto& s : screens_)
      if (s.find(text) != std::string::npos) return s;
    return "";
  }
  // Row y of a screen as text.
  static std::string row(const std::string& screen, int y) {
    size_t pos = 0;
    for (int i = 0; i < y && pos != std::string::npos; ++i) pos = screen.find('\n', pos) + 1;
    return screen.substr(pos, screen.find('\n', pos) - pos);
  }
  void clear() {
    screens_.clear();
    times_.clear();
  }

 private:
  std::vector<std::string> screens_;
  std::vector<uint64_t> times_;
};

class LoggingConsole : public pc::HeadlessConsole {
 public:
  explicit LoggingConsole(ScreenLog& log) : log_(log) {}
  void present(const pc::Screen& s) override {
    pc::HeadlessConsole::present(s);
    log_.note();
  }

 private:
  ScreenLog& log_;
};

// The device model behind a real pseudo-terminal; a thread feeds it what the
// host writes on the slave side and writes back its answers.
class PtyProgrammer {
 public:
  explicit PtyProgrammer(iup::Device& dev) : dev_(dev) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (!name) return;
    path_ = name;
    // Held open so that the host closing its end between operations does
    // not hang the line up.
    keep_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pipe(stop_) != 0) return;
    thread_ = std::thread([this] { serve(); });
  }
  ~PtyProgrammer() {
    stop();
    if (keep_ >= 0) ::close(keep_);
    if (master_ >= 0) ::close(master_);
    for (int fd : stop_)
      if (fd >= 0) ::close(fd);
  }
  bool ok() const { return thread_.joinable() || stopped_; }
  const std::string& path() const { return path_; }
  // Ends the thread; the device may be inspected afterwards.
  void stop() {
    if (!thread_.joinable()) return;
    char b = 1;
    ssize_t r = ::write(stop_[1], &b, 1);
    (void)r;
    thread_.join();
    stopped_ = true;
  }

 private:
  void serve() {
    uint8_t buf[512];
    for (;;) {
      pollfd pf[2] = {{master_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(pf, 2, -1) < 0) continue;
      if (pf[1].revents) return;
      if (!(pf[0].revents & POLLIN)) continue;
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      dev_.receive(buf, static_cast<size_t>(n));
      std::vector<uint8_t> out = dev_.take_output();
      size_t done = 0;
      while (done < out.size()) {
        ssize_t w = ::write(master_, out.data() + done, out.size() - done);
        if (w <= 0) break;
        done += static_cast<size_t>(w);
      }
      if (dev_.hung_up()) {
        // Pulling the cable: the slave side reads end with an error.
        ::close(keep_);
        keep_ = -1;
        ::close(master_);
        master_ = -1;
        return;
      }
    }
  }

  iup::Device& dev_;
  int master_ = -1;
  int keep_ = -1;
  int stop_[2] = {-1, -1};
  std::string path_;
  std::thread thread_;
  bool stopped_ = false;
};

enum class Transport { kLoopback, kPty };
inline const char* transport_name(Transport t) { return t == Transport::kPty ? "Pty" : "Loopback"; }

// The machine at program-load state with the start-up modes (16) and
// options, and the simulated programmer ready on COM1.
class LinkTest : public ModgenTest {
 protected:
  void SetUp() override { fresh_program(); }
  void TearDown() override {
    unplug();
    ModgenTest::TearDown();
  }

  void fresh_program() override {
    unplug();
    pc::install_headless();
    log.clear();
    auto c = std::make_unique<LoggingConsole>(log);
    con = c.get();
    pc::set_console(std::move(c));
    auto k = std::make_unique<pc::FakeClock>();
    clk = k.get();
    pc::set_clock(std::move(k));
    reset_program();
  }

  // Plugs a simulated programmer with config into COM1.
  iup::Device& connect(Transport t, iup::Config config = {}, bool paced = false) {
    dev_ = std::make_unique<iup::Device>(std::move(config));
    if (t == Transport::kPty) {
      pty_ = std::make_unique<PtyProgrammer>(*dev_);
      EXPECT_TRUE(pty_->ok()) << "no pseudo-terminal";
      pc::set_com_mapping(0, pty_->path());
    } else {
      loop_ = std::make_unique<iup::LoopbackProgrammer>(*dev_);
      loop_->set_pace(paced);
      pc::set_com_factory([this](int) { return loop_->connect(); });
    }
    return *dev_;
  }
  // The device after the operation (the pty thread is stopped first).
  iup::Device& device() {
    if (pty_) pty_->stop();
    return *dev_;
  }
  std::vector<std::string> commands() { return device().take_log(); }

  static std::string image_bytes(int records) {
    return {reinterpret_cast<const char*>(image().bytes()), static_cast<size_t>(16 * records)};
  }

  ScreenLog log;
  pc::FakeClock* clk = nullptr;

 private:
  // The port closed, its ports' set-up undone, the programmer unplugged.
  void unplug() {
    reset_com();
    pc::reset_com_ports();
    pty_.reset();
    loop_.reset();
    dev_.reset();
  }

  std::unique_ptr<iup::Device> dev_;
  std::unique_ptr<iup::LoopbackProgrammer> loop_;
  std::unique_ptr<PtyProgrammer> pty_;
};

// COM1 on a loopback link whose far end the test holds.
class LineTest : public LinkTest {
 protected:
  void plug() {
    pc::set_com_factory([this](int) -> std::unique_ptr<pc::SerialPort> {
      auto [near, far] = pc::LoopbackSerial::make_pair("test line");
      far_ = std::move(far);
      far_->open(2400);
      return std::move(near);
    });
  }
  void send(const std::vector<uint8_t>& bytes) { far_->write(bytes.data(), bytes.size()); }
  void send(size_t n, uint8_t first) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
    send(b);
  }
  std::vector<uint8_t> received() {
    std::vector<uint8_t> b(4096);
    long n = far_->read(b.data(), b.size());
    b.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return b;
  }
  // Runs fn with COM1 open, in the main window.
  int with_port(const std::function<void()>& fn, const std::string& keys = "") {
    return run_screen(keys, [&] {
      std::string why;
      ASSERT_TRUE(initport(0, &why)) << why;
      fn();
    });
  }

  std::unique_ptr<pc::LoopbackSerial> far_;
};

#endif  // _WIN32

}  // namespace modgen::test_support
