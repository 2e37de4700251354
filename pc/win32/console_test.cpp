// The Win32 console back end against a real console: what present() leaves in
// the active screen buffer, keys written into the input buffer, the break and
// the time-out of a wait, and the user's console given back. They need a
// console (tests/windows/run.sh runs them under wine on a pseudo-terminal);
// without one they are skipped.
#include "pc/win32/console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "pc/cp437.h"
#include "pc/screen.h"

namespace pc {
namespace {

class Win32ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handles_ = win32::standard_console();
    DWORD mode;
    if (!GetConsoleMode(handles_.in, &mode) || !GetConsoleMode(handles_.out, &mode))
      GTEST_SKIP() << "no console (run under a terminal: tests/windows/run.sh)";
    FlushConsoleInputBuffer(handles_.in);
    GetConsoleMode(handles_.in, &user_in_mode_);
  }

  // The cell the active screen buffer shows at (x, y).
  static CHAR_INFO shown(int x, int y) {
    HANDLE active = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    CHAR_INFO c{};
    SMALL_RECT r{static_cast<SHORT>(x), static_cast<SHORT>(y), static_cast<SHORT>(x),
                 static_cast<SHORT>(y)};
    ReadConsoleOutputW(active, &c, COORD{1, 1}, COORD{0, 0}, &r);
    CloseHandle(active);
    return c;
  }

  void key(WORD vk, wchar_t ch, DWORD state, bool down = true) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = down;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = vk;
    r.Event.KeyEvent.uChar.UnicodeChar = ch;
    r.Event.KeyEvent.dwControlKeyState = state;
    DWORD n;
    ASSERT_TRUE(WriteConsoleInputW(handles_.in, &r, 1, &n));
  }

  win32::ConsoleHandles handles_;
  DWORD user_in_mode_ = 0;
};

TEST_F(Win32ConsoleTest, ShowsCellsAsCp437AndGivesTheUsersBufferBack) {
  auto c = win32::make_console(handles_);
  ASSERT_EQ(c->video_mode(), kModeColour);
  Screen s;
  s.put(0, 0, 0xC9, 0x1F);    // box corner, white on blue
  s.put(1, 0, 'A', 0x4E);     // yellow on red
  s.put(79, 24, 0xB1, 0x87);  // shade; bit 7 shows as a bright background
  s.put(5, 3, 0x00, 0x07);    // NUL shows as a space
  c->present(s);
  EXPECT_EQ(shown(0, 0).Char.UnicodeChar, static_cast<WCHAR>(cp437_to_unicode(0xC9)));
  EXPECT_EQ(shown(0, 0).Attributes & 0xFF, 0x1F);
  EXPECT_EQ(shown(1, 0).Char.UnicodeChar, L'A');
  EXPECT_EQ(shown(1, 0).Attributes & 0xFF, 0x4E);
  EXPECT_EQ(shown(79, 24).Char.UnicodeChar, static_cast<WCHAR>(cp437_to_unicode(0xB1)));
  EXPECT_EQ(shown(79, 24).Attributes & 0xFF, 0x87);
  EXPECT_EQ(shown(5, 3).Char.UnicodeChar, L' ');

  // A second screen: the cells that changed are shown, the others stay.
  s.put(1, 0, 'B', 0x2A);
  c->present(s);
  EXPECT_EQ(shown(1, 0).Char.UnicodeChar, L'B');
  EXPECT_EQ(shown(1, 0).Attributes & 0xFF, 0x2A);
  EXPECT_EQ(shown(0, 0).Char.UnicodeChar, static_cast<WCHAR>(cp437_to_unicode(0xC9)));

  c->shutdown();
  c->shutdown();  // idempotent
  // The user's buffer is the active one again, with the user's input modes.
  EXPECT_NE(shown(1, 0).Char.UnicodeChar, L'B');
  DWORD mode = 0;
  GetConsoleMode(handles_.in, &mode);
  EXPECT_EQ(mode, user_in_mode_);
}

TEST_F(Win32ConsoleTest, KeysFromTheInputBufferAsBiosKeys) {
  auto c = win32::make_console(handles_);
  c->present(Screen{});
  key(VK_F1, 0, 0);
  key(VK_F1, 0, 0, false);           // a release is no key
  key(VK_SHIFT, 0, SHIFT_PRESSED);   // nor a modifier alone
  key(VK_F1 + 6, 0, SHIFT_PRESSED);  // Shift-F7
  key('A', L'a', 0);
  key(VK_RETURN, L'\r', 0);
  const std::vector<Key> want = {{0, 0x3B}, {0, 0x5A}, {'a', 0x1E}, {0x0D, 0x1C}};
  for (const Key& k : want) {
    auto got = c->wait_key(2000);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->word(), k.word());
    // Peeking leaves the key; taking it moves on.
    EXPECT_EQ(c->wait_key(0)->word(), k.word());
    c->take_key();
  }
  EXPECT_FALSE(c->wait_key(0).has_value());
  c->shutdown();
}

TEST_F(Win32ConsoleTest, AWaitEndsAtItsTimeOutAndAtABreak) {
  auto c = win32::make_console(handles_);
  c->present(Screen{});
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(c->wait_key(150).has_value());
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(140));

  // A Ctrl-Break from another thread (as the control handler raises it) ends
  // a wait without limit at once.
  std::thread breaker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    raise_break();
  });
  EXPECT_FALSE(c->wait_key(-1).has_value());
  breaker.join();
  EXPECT_TRUE(break_pending());
  set_break_handler(nullptr);
  service_break();
  EXPECT_FALSE(break_pending());
  c->shutdown();
}

}  // namespace
}  // namespace pc
