#include "modgen/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "modgen/program_image.h"
#include "modgen/test_support.h"
#include "pc/testing/golden_screen.h"

namespace modgen {
namespace {

using test_support::FilesTest;

// Window 11's interior starts at screen (18, 8); the values stand from column
// 42 to the border (21 cells).
constexpr int kValueX = 42, kValueWidth = 21;
// The port windows 19 and 21 list their items from screen (52, 8).
constexpr int kPortX = 52, kPortY = 8;

class OptionsScreen : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    map_com_ports();
  }
  static void map_com_ports() {
    pc::set_com_mapping(0, "/dev/ttyUSB0");
    pc::set_com_mapping(1, "none");
    pc::set_com_mapping(2, "/dev/ttyS2");
    pc::set_com_mapping(3, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
  }
  static std::string value(int row) { return text_at(kValueX, 8 + row, kValueWidth); }
  static std::string padded(const std::string& s) {
    return s + std::string(kValueWidth - s.size(), ' ');
  }
  int run_options(const std::string& keys) {
    return run_screen(keys, [] { EXPECT_EQ(get_options(), -1); });
  }
};

TEST_F(OptionsScreen, GoldenStartScreen) {
  EXPECT_EQ(run_options(""), pc::kScriptEndedStatus);
  testkit::expect_golden_screen("modgen/options");
  EXPECT_EQ(value(0), padded("intel IUP201A"));
  EXPECT_EQ(value(1), padded("COM1: /dev/ttyUSB0"));
  EXPECT_EQ(value(2), padded("2716"));
  EXPECT_EQ(value(3), padded("LPT1:"));
  EXPECT_EQ(pc::screen().attr(kValueX, 8), 0x71);  // colour 2
  EXPECT_EQ(pc::screen().attr(19, 8), 0x1E);       // first item highlighted
}

TEST_F(OptionsScreen, ChipTypeToggles) {
  EXPECT_EQ(run_options("{Down}{Down}{Enter}"), pc::kScriptEndedStatus);
  EXPECT_STREQ(options().chiptype, "2816    ");
  EXPECT_EQ(value(2), padded("2816"));
  // The highlight stays on the item just used, so Enter toggles it back.
  fresh_program();
  EXPECT_EQ(run_options("{Down}{Down}{Enter}{Enter}{Esc}"), 0);
  EXPECT_STREQ(options().chiptype, "2716    ");
  EXPECT_EQ(windows_open(), 1);
}

TEST_F(OptionsScreen, ComPortChoice) {
  struct Case {
    const char* keys;
    int port;
    const char* shown;
  } cases[] = {
      {"{Down}{Enter}{Down}{Down}{Enter}", 2, "COM3: /dev/ttyS2"},
      {"{Down}{Enter}{Esc}", 0, "COM1: /dev/ttyUSB0"},
      {"{Down}{Enter}{Down}{Enter}", 1, "COM2: none"},
      // A device name too long for the line is cut in the middle, and the
      // old one wiped.
      {"{Down}{Enter}{End}{Enter}", 3, "COM4: /dev/s...-port0"},
      {"{Down}{Enter}{End}{Enter}{Enter}{Down}{Down}{Enter}", 2, "COM3: /dev/ttyS2"},
      {"{Down}{Enter}{Down}{Down}{Enter}{Enter}{Esc}", 2, "COM3: /dev/ttyS2"},
      {"{Down}{Enter}+{F8}{Enter}", 0, "COM1: /dev/ttyUSB0"},  // offered again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    fresh_program();
    map_com_ports();
    EXPECT_EQ(run_options(c.keys), pc::kScriptEndedStatus);
    EXPECT_EQ(top_id(), 11);
    EXPECT_EQ(options().comport, c.port);
    EXPECT_EQ(value(1), padded(c.shown));
  }
  // The choice starts on COM1 whatever the port.
  EXPECT_EQ(run_options("{Down}{Enter}"), pc::kScriptEndedStatus);
  EXPECT_EQ(top_id(), 21);
  EXPECT_EQ(text_at(kPortX, kPortY + 3, 7), " COM4: ");
  EXPECT_EQ(pc::screen().attr(kPortX, kPortY), 0x4E);
  EXPECT_EQ(pc::screen().attr(kPortX, kPortY + 2), 0x1E);
}

TEST_F(OptionsScreen, PrinterPortChoice) {
  EXPECT_EQ(run_options("{Down}{Down}{Down}{Enter}{Down}{Down}{Enter}"), pc::kScriptEndedStatus);
  EXPECT_EQ(options().printerport, 2);
  EXPECT_EQ(value(3), padded("LPT3:"));
  EXPECT_EQ(run_options("{Down}{Down}{Down}{Enter}{Esc}"), pc::kScriptEndedStatus);
  EXPECT_EQ(options().printerport, 2);
  // Again from LPT1, in window 19.
  EXPECT_EQ(run_options("{Down}{Down}{Down}{Enter}"), pc::kScriptEndedStatus);
  EXPECT_EQ(top_id(), 19);
  EXPECT_EQ(pc::screen().attr(kPortX, kPortY), 0x4E);
  EXPECT_EQ(text_at(kPortX, kPortY + 2, 7), " LPT3: ");

  // Start-up puts the printer back on LPT1.
  options().printerport = 2;
  EXPECT_EQ(run_modgen("xx"), pc::kScriptEndedStatus);
  EXPECT_EQ(options().printerport, 0);
}

TEST_F(OptionsScreen, ItemsWithoutActionAndEscape) {
  EXPECT_EQ(run_options("{Enter}{Down}{Down}{Down}{Down}{Enter}-{PgDn}{F8}"), pc::kScriptEndedStatus);
  EXPECT_EQ(top_id(), 11);
  EXPECT_EQ(pc::screen().attr(19, 12), 0x1E);  // CUSTOM USER ID FIELD, the item used last
  EXPECT_EQ(run_options("{Esc}"), 0);
  EXPECT_EQ(windows_open(), 1);
  EXPECT_EQ(options().comport, 0);
  EXPECT_STREQ(options().chiptype, "2716    ");
}

TEST_F(OptionsScreen, ClearCurrentDataKeepsTheModeCount) {
  image().max_chan = 3;
  for (int i = 0; i < 512; ++i) image().bytes()[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(run_options("{End}{Enter}"), 0);  // straight back to the caller
  EXPECT_EQ(windows_open(), 1);
  EXPECT_EQ(image().max_chan, 3);
  const Image before = image();
  reset_image();
  init_modes();
  EXPECT_EQ(std::memcmp(before.channel, image().channel, 512), 0);

  // From the main menu: back there, the highlight on PROGRAM OPTIONS and the
  // count as it was.
  fresh_program();
  EXPECT_EQ(run_modgen("xx{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}{End}{Enter}"),
            pc::kScriptEndedStatus);
  EXPECT_EQ(top_id(), 1);
  EXPECT_EQ(pc::screen().attr(22, 19), 0x1F);
  EXPECT_EQ(text_at(37, 9, 6), "    16");
}

}  // namespace
}  // namespace modgen
