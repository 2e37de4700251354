#include "plugedit/keyname.h"

#include <gtest/gtest.h>

#include "plugedit/state.h"

namespace plugedit {
namespace {

std::string ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

TEST(KeyNameDecoder, NamesEveryKeyOfTheTable) {
  struct Case {
    int scan;
    const char* name;
  };
  const Case cases[] = {
      {59, "F1"},   {63, "F5"},  {67, "F9"},   {68, "F10"}, {84, "SF1"},  {90, "SF7"},   {92, "SF9"},
      {93, "SF10"}, {94, "CF1"}, {102, "CF9"}, {72, "UP"},  {75, "Left"}, {77, "Right"}, {80, "Down"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_key_name(ext(c.scan), "old"), c.name) << c.scan;
}

TEST(KeyNameDecoder, LeavesOtherKeysUnchanged) {
  // Ctrl-F10 (103), Home, Alt-F1, PgDn, a one-character key and its upper case.
  for (int scan : {103, 71, 104, 81, 58, 0})
    EXPECT_EQ(decode_key_name(ext(scan), "kept"), "kept") << scan;
  EXPECT_EQ(decode_key_name("F", "kept"), "kept");
  EXPECT_EQ(decode_key_name("", "kept"), "kept");
}

TEST(KeyNameDecoder, KeysAsScreensLeaveThem) {
  EXPECT_EQ(key_name_of(pc::bios_key(pc::BaseKey::F3)), "F3");
  EXPECT_EQ(key_name_of(pc::bios_key(pc::BaseKey::F7, pc::kShift)), "SF7");
  EXPECT_EQ(key_name_of(pc::bios_key(pc::BaseKey::F2, pc::kCtrl)), "CF2");
  EXPECT_EQ(key_name_of(pc::char_key('n')), "n");
  EXPECT_EQ(key_name_of(pc::bios_key(pc::BaseKey::Home)), ext(0x47));
  reset_state();
  set_key_name(pc::bios_key(pc::BaseKey::Up));
  EXPECT_EQ(state().key_name, "UP");
  EXPECT_EQ(upper_char(pc::char_key('y')), 'Y');
  EXPECT_EQ(upper_char(pc::char_key('7')), '7');
}

}  // namespace
}  // namespace plugedit
