#include "pc/posix/terminal_console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "pc/posix/signals.h"
#include "pc/testing/ports_testing.h"

namespace pc {
namespace {

// A pseudo-terminal: the console works on the slave, the test plays the
// terminal on the master.
struct Pty {
  int master = -1, slave = -1;
  Pty(int cols = 80, int rows = 25) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) ADD_FAILURE() << "openpty failed";
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    close(master);
    close(slave);
  }
  // All the console has sent so far. A mark written behind it on the same
  // line shows where it ends, however late the pseudo-terminal passes it on
  // (a busy machine); 10 s without the mark gives what came.
  std::string drain() {
    static const std::string kMark = "\x01\x02drained\x02\x01";
    if (write(slave, kMark.data(), kMark.size()) != static_cast<ssize_t>(kMark.size())) {
      ADD_FAILURE() << "cannot write the mark";
      return "";
    }
    std::string out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (out.find(kMark) == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) out.append(buf, static_cast<size_t>(n));
    }
    const size_t at = out.find(kMark);
    if (at == std::string::npos) {
      ADD_FAILURE() << "the line did not pass the mark on";
      return out;
    }
    EXPECT_EQ(at + kMark.size(), out.size()) << "output after the mark";
    return out.substr(0, at);
  }
  void type(const std::string& s) {
    ASSERT_EQ(write(master, s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }
  // The test is not in the pseudo-terminal's session, so it sends itself the
  // SIGWINCH that the kernel would send the program.
  void resize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master, TIOCSWINSZ, &ws);
    raise(SIGWINCH);
  }
  termios settings() const {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }
};

class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    install_signal_handlers();
    (void)take_terminal_events();
    clear_dos_output();
    unsetenv("PC_ESCDELAY");
  }
  void TearDown() override { clear_dos_output(); }
  std::unique_ptr<Console> console_on(Pty& pty, const std::string& term = "xterm-256color") {
    TerminalOptions o;
    o.in_fd = o.out_fd = pty.slave;
    o.term = term;
    o.capture_stderr = false;
    return make_terminal_console(o);
  }
};

// A screen with a frame, text and a colour that only one word uses.
Screen known_screen() {
  Screen s;
  s.clear(0x07);
  const uint8_t box[] = {0xDA, 0xC4, 0xC4, 0xBF};
  for (int i = 0; i < 4; ++i) s.put(2 + i, 1, box[i], 0x07);
  const char* hello = "HELLO";
  for (int i = 0; hello[i]; ++i) s.put(2 + i, 3, static_cast<uint8_t>(hello[i]), 0x41);  // blue on red
  s.put(2, 5, 0x84, 0x07);                                                               // a-umlaut
  s.cursor_x = 5;
  s.cursor_y = 5;
  s.cursor_shape = CursorShape::Underline;
  return s;
}

TEST_F(Terminal, FirstPresentDrawsThenOnlyChangesAreSent) {
  Pty pty;
  auto con = console_on(pty);
  EXPECT_EQ(pty.drain(), "");  // nothing before the first present
  Screen s = known_screen();
  con->present(s);
  std::string first = pty.drain();
  EXPECT_NE(first.find("\x1b[?1049h"), std::string::npos) << "alternate screen";
  EXPECT_NE(first.find("\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x80\xe2\x94\x90"), std::string::npos)
      << "CP437 frame";
  EXPECT_NE(first.find("HELLO"), std::string::npos);
  EXPECT_NE(first.find("\xc3\xa4"), std::string::npos);
  // PC blue on red is ANSI colour 4 on 1: red and blue swap.
  EXPECT_NE(first.find("34m"), std::string::npos);
  EXPECT_NE(first.find("41m"), std::string::npos);
  EXPECT_EQ(first.find("31m"), std::string::npos);

  con->present(s);
  EXPECT_EQ(pty.drain(), "") << "an unchanged screen sends nothing";

  s.put(40, 12, 'X', 0x1E);
  con->present(s);
  std::string one = pty.drain();
  EXPECT_NE(one.find('X'), std::string::npos);
  EXPECT_LT(one.size(), 40u) << one;

  s.cursor_x = 20;
  con->present(s);
  std::string move = pty.drain();
  EXPECT_FALSE(move.empty());
  EXPECT_LT(move.size(), 12u);
  con->shutdown();
}

TEST_F(Terminal, ShutdownRestoresTheSettingsExactlyThenPrintsDosText) {
  Pty pty;
  termios before = pty.settings();
  auto con = console_on(pty);
  con->present(known_screen());
  termios during = pty.settings();
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(during.c_lflag & ISIG, 0u) << "Ctrl-C must stay SIGINT";
  EXPECT_EQ(during.c_iflag & IXON, 0u) << "Ctrl-S and Ctrl-Q reach the program";
  pty.drain();
  dos_print("Program terminated by operator.\n");
  con->shutdown();
  con->shutdown();  // idempotent
  termios after = pty.settings();
  // Both copies come whole from tcgetattr: their padding is the same.
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  std::string out = pty.drain();
  size_t leave = out.find("\x1b[?1049l");
  size_t text = out.find("Program terminated by operator.");
  ASSERT_NE(leave, std::string::npos);
  ASSERT_NE(text, std::string::npos);
  EXPECT_LT(leave, text) << "the text comes after leaving the full screen";
  EXPECT_EQ(out.find("Program terminated", text + 1), std::string::npos) << "printed once";
}

TEST_F(Terminal, KeysFromTheTerminalArriveAsBiosKeys) {
  setenv("PC_ESCDELAY", "10000",
         1);  // the split below must not be cut by the delay, however busy the machine
  Pty pty;
  auto con = console_on(pty);
  con->present(known_screen());
  pty.type("a\x1b[A\x1bOP\x1b[15;2~\xc3\xa4\x1bx\x13");
  const Key want[] = {{'a', 0x1E}, {0, 0x48}, {0, 0x3B}, {0, 0x58}, {0x84, 0}, {0, 0x2D}, {0x13, 0x1F}};
  for (const Key& w : want) {
    auto k = con->wait_key(10000);
    ASSERT_TRUE(k.has_value());
    EXPECT_EQ(*k, w);
    EXPECT_EQ(con->wait_key(0), k) << "peek: the key stays until taken";
    con->take_key();
  }
  EXPECT_FALSE(con->wait_key(0).has_value());
  // A sequence split across reads.
  pty.type("\x1b[1");
  EXPECT_FALSE(con->wait_key(50).has_value());
  pty.type(";5A");
  auto k = con->wait_key(10000);
  ASSERT_TRUE(k.has_value());
  EXPECT_EQ(*k, (Key{0, 0x8D}));
  con->take_key();
  // Unknown sequences are dropped, the key after them comes through.
  pty.type("\x1b[99~\x1b[<0;3;4Mq");
  k = con->wait_key(10000);
  ASSERT_TRUE(k.has_value());
  EXPECT_EQ(*k, (Key{'q', 0x10}));
  con->shutdown();
}

TEST_F(Terminal, LoneEscapeBecomesEscapeAfterTheDelay) {
  Pty pty;
  auto con = console_on(pty);
  con->present(known_screen());
  pty.type("\x1b");
  auto k = con->wait_key(10000);
  ASSERT_TRUE(k.has_value());
  EXPECT_EQ(*k, (Key{0x1B, 0x01}));
  con->take_key();
  // With a timeout shorter than the delay the ESC is kept, not lost.
  setenv("PC_ESCDELAY", "300", 1);
  auto slow = console_on(pty);
  con->shutdown();
  slow->present(known_screen());
  pty.type("\x1b");
  EXPECT_FALSE(slow->wait_key(0).has_value());
  k = slow->wait_key(10000);
  ASSERT_TRUE(k.has_value());
  EXPECT_EQ(*k, (Key{0x1B, 0x01}));
  slow->shutdown();
}

TEST_F(Terminal, SmallTerminalShowsTheNoticeAndGrowingRedraws) {
  Pty pty;
  auto con = console_on(pty);
  Screen s = known_screen();
  con->present(s);
  pty.drain();
  pty.resize(40, 10);
  EXPECT_FALSE(con->wait_key(0).has_value());
  std::string notice = pty.drain();
  EXPECT_NE(notice.find("80 x 25"), std::string::npos) << notice;
  EXPECT_NE(notice.find("40 x 10"), std::string::npos) << notice;
  EXPECT_EQ(notice.find("HELLO"), std::string::npos);
  // While the notice is up the program draws unseen and keys are not taken.
  s.put(10, 3, '!', 0x07);
  con->present(s);
  EXPECT_EQ(pty.drain(), "");
  pty.type("z");
  EXPECT_FALSE(con->wait_key(100).has_value());
  pty.resize(80, 25);
  EXPECT_FALSE(con->wait_key(0).has_value());
  std::string redraw = pty.drain();
  EXPECT_NE(redraw.find("HELLO"), std::string::npos) << "full redraw";
  EXPECT_NE(redraw.find('!'), std::string::npos) << "with what was drawn meanwhile";
  con->shutdown();
}

// 80 x 24 at the start: the terminal is asked for 25 rows first; one that
// answers with a resize gets the screen at once, one that does not, after a
// moment, the notice with how to get 25 rows.
TEST_F(Terminal, TooSmallAtTheStartAsksTheTerminalToResize) {
  const std::string request = "\x1b[8;25;80t";
  for (const bool answers : {true, false}) {
    // A busy machine may keep the answering "terminal" away longer than the
    // console waits: such a run proves nothing and is tried again.
    for (int attempt = 1;; ++attempt) {
      Pty pty(80, 24);
      auto con = console_on(pty);
      std::string seen;
      const auto start = std::chrono::steady_clock::now();
      auto answered = start;
      std::thread terminal([&] {
        // The terminal: reads what comes; an xterm resizes on the request.
        const auto end = start + std::chrono::seconds(10);
        while (seen.find(request) == std::string::npos && std::chrono::steady_clock::now() < end) {
          pollfd p{pty.master, POLLIN, 0};
          if (poll(&p, 1, 50) <= 0) continue;
          char buf[4096];
          ssize_t n = read(pty.master, buf, sizeof buf);
          if (n > 0) seen.append(buf, static_cast<size_t>(n));
        }
        if (answers) pty.resize(80, 25);
        answered = std::chrono::steady_clock::now();
      });
      Screen s = known_screen();
      con->present(s);
      terminal.join();
      EXPECT_NE(seen.find(request), std::string::npos) << answers;
      const std::string shown = seen + pty.drain();
      if (answers && shown.find("HELLO") == std::string::npos &&
          answered - start >= std::chrono::milliseconds(200) && attempt < 3) {
        con->shutdown();
        continue;
      }
      if (answers) {
        EXPECT_NE(shown.find("HELLO"), std::string::npos) << "the screen at the new size";
        EXPECT_EQ(shown.rfind("resize -s 25 80"), std::string::npos);
      } else {
        EXPECT_EQ(shown.find("HELLO"), std::string::npos);
        EXPECT_NE(shown.find("This terminal is 80 x 24."), std::string::npos) << shown;
        EXPECT_NE(shown.find("resize -s 25 80"), std::string::npos) << shown;
      }
      // Asked once: shrinking later shows the notice without asking again.
      pty.resize(80, 20);
      EXPECT_FALSE(con->wait_key(0).has_value());
      EXPECT_EQ(pty.drain().find(request), std::string::npos) << answers;
      con->shutdown();
      break;
    }
  }
}

TEST_F(Terminal, VideoModeFollowsTheTerminal) {
  Pty pty;
  EXPECT_EQ(console_on(pty, "xterm-256color")->video_mode(), kModeColour);
  EXPECT_EQ(console_on(pty, "linux")->video_mode(), kModeColour);
  EXPECT_EQ(console_on(pty, "xterm-mono")->video_mode(), kModeMono);
  EXPECT_EQ(console_on(pty, "vt100")->video_mode(), kModeMono);
  // An unknown type falls back to xterm; one that cannot address the cursor
  // cannot show the screen.
  EXPECT_EQ(console_on(pty, "no-such-terminal-type")->video_mode(), kModeColour);
  EXPECT_EQ(console_on(pty, "dumb")->video_mode(), kModeNotText);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  TerminalOptions o;
  o.in_fd = pty.slave;
  o.out_fd = p[1];
  o.term = "xterm";
  EXPECT_EQ(make_terminal_console(o)->video_mode(), kModeNotText);
  close(p[0]);
  close(p[1]);
}

// Output that is no terminal: nothing is drawn, and the DOS text is written
// plainly at the end, as a program that failed before drawing needs.
TEST_F(Terminal, NoTerminalPrintsPlainly) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  TerminalOptions o;
  o.in_fd = p[0];
  o.out_fd = p[1];
  auto con = make_terminal_console(o);
  con->present(known_screen());
  dos_print("\nERROR.   INITIALIZE(): MINOR. VIDEO MODE MUST BE SET TO TEXT MODE.\n");
  con->shutdown();
  close(p[1]);
  const std::string out = ports_testing::read_to_end(p[0]);
  close(p[0]);
  EXPECT_EQ(out, dos_output());
}

TEST_F(Terminal, ColoursDegradeWithTheTerminal) {
  struct Case {
    const char* term;
    uint8_t attr;
    const char* want;
    const char* not_want;
  };
  const Case cases[] = {
      {"xterm-256color", 0x0E, "93m", nullptr},  // bright yellow: colour 11
      {"xterm", 0x0E, "33m", nullptr},           // 8 colours: yellow and bold
      {"xterm-256color", 0xC7, "5m", nullptr},   // blink bit: the terminal's blink
      {"xterm-mono", 0x70, "7m", nullptr},       // reverse video
      {"xterm-mono", 0x01, "4m", nullptr},       // underline
  };
  for (const auto& c : cases) {
    Pty pty;
    auto con = console_on(pty, c.term);
    Screen s;
    s.clear(0x07);
    s.put(0, 0, 'W', c.attr);
    con->present(s);
    std::string out = pty.drain();
    EXPECT_NE(out.find(c.want), std::string::npos) << c.term << " " << std::hex << int(c.attr);
    con->shutdown();
  }
}

// With the blink switch off, bit 7 is a bright background: light magenta
// (colour 13) behind the text and no blink sequence.
TEST_F(Terminal, BlinkSwitchOffGivesBrightBackgrounds) {
  Pty pty;
  auto con = console_on(pty);
  Screen s;
  s.blink_enabled = false;
  s.put(0, 0, 'W', 0xDE);  // yellow on light magenta
  con->present(s);
  std::string out = pty.drain();
  EXPECT_NE(out.find("105m"), std::string::npos);  // bright magenta background
  EXPECT_EQ(out.find("\x1b[5m"), std::string::npos);
  s.blink_enabled = true;  // switching back redraws with blink
  con->present(s);
  EXPECT_NE(pty.drain().find("5m"), std::string::npos);
  con->shutdown();
}

// A locale that cannot carry Unicode: frames come from the terminal's own
// line-drawing set, other glyphs it cannot show become '?'.
TEST_F(Terminal, NonUnicodeLocaleDrawsLinesFromTheTerminalsSet) {
  std::setlocale(LC_CTYPE, "C");
  Pty pty;
  auto con = console_on(pty);
  con->present(known_screen());
  std::string out = pty.drain();
  const size_t acs = out.find("\x1b(0");  // the alternate set on
  ASSERT_NE(acs, std::string::npos) << out;
  EXPECT_NE(out.find("lqqk", acs), std::string::npos) << out;
  EXPECT_EQ(out.find("\xe2\x94\x8c"), std::string::npos);
  EXPECT_NE(out.find('?'), std::string::npos) << "a-umlaut";
  con->shutdown();
}

// The terminal hangs up (or its input ends): nothing can come any more, so the
// wait ends the program as SIGHUP would.
TEST_F(Terminal, EndOfInputEndsTheProgramWithStatus129) {
  Pty pty;
  auto con = console_on(pty);
  con->present(known_screen());
  pty.drain();
  close(pty.master);
  pty.master = -1;
  const int status = run_program([&] {
    con->wait_key(10000);
    return 0;
  });
  EXPECT_EQ(status, 129);
}

TEST_F(Terminal, SigintRaisesTheBreakAndEndsTheWait) {
  Pty pty;
  auto con = console_on(pty);
  con->present(known_screen());
  raise(SIGINT);
  EXPECT_TRUE(break_pending());
  EXPECT_FALSE(con->wait_key(5000).has_value());
  EXPECT_TRUE(break_pending());
  int ran = 0;
  set_break_handler([&] { ++ran; });
  service_break();
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(break_pending());
  set_break_handler(nullptr);
  con->shutdown();
}

}  // namespace
}  // namespace pc
