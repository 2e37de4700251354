#include "pc/testing/headless.h"

#include <gtest/gtest.h>

#include "pc/cp437.h"

namespace pc {
namespace {

TEST(KeyScript, NamesAndCharacters) {
  struct Case {
    const char* script;
    Key key;
  };
  const Case cases[] = {
      {"a", {'a', 0x1E}},      {"A", {'A', 0x1E}},     {"{Enter}", {0x0D, 0x1C}},
      {"{Esc}", {0x1B, 0x01}}, {"{F8}", {0, 0x42}},    {"{S-F7}", {0, 0x5A}},
      {"{C-F1}", {0, 0x5E}},   {"{A-F1}", {0, 0x68}},  {"{C-a}", {0x01, 0x1E}},
      {"{A-x}", {0, 0x2D}},    {"{A-0}", {0, 0x81}},   {"{A-1}", {0, 0x78}},
      {"{Down}", {0, 0x50}},   {"{S-Tab}", {0, 0x0F}}, {"{Tab}", {0x09, 0x0F}},
      {"{BS}", {0x08, 0x0E}},  {"{PgDn}", {0, 0x51}},  {"{Home}", {0, 0x47}},
      {"{{}", {'{', 0x1A}},    {"+", {'+', 0x0D}},     {"{Break}", kBreakKey},
  };
  for (const auto& c : cases) {
    auto keys = parse_key_script(c.script);
    ASSERT_EQ(keys.size(), 1u) << c.script;
    EXPECT_EQ(keys[0], c.key) << c.script;
  }
  EXPECT_THROW(parse_key_script("{Nope}"), std::invalid_argument);
  EXPECT_THROW(parse_key_script("{Enter"), std::invalid_argument);
}

TEST(Headless, KeysPeekPollAndScriptEnd) {
  auto& con = install_headless();
  con.type("x{F1}");
  EXPECT_EQ(peek_key()->ch, 'x');
  EXPECT_EQ(wait_key().ch, 'x');
  EXPECT_EQ(wait_key_pending().scan, scan::F1);
  EXPECT_EQ(poll_key()->scan, scan::F1);
  EXPECT_FALSE(poll_key().has_value());
  EXPECT_EQ(run_program([] {
              wait_key();
              return 0;
            }),
            kScriptEndedStatus);
}

TEST(Headless, BreakRunsHandlerFromTheWait) {
  auto& con = install_headless();
  int ran = 0;
  set_break_handler([&] {
    ++ran;
    exit_program(1);
  });
  con.type("{C-c}z");
  EXPECT_EQ(run_program([] {
              wait_key();
              return 0;
            }),
            1);
  EXPECT_EQ(ran, 1);
  set_break_handler(nullptr);  // the handler refers to this test's locals
}

TEST(Cp437, EveryCodeRoundTrips) {
  for (int c = 0; c < 256; ++c) {
    auto back = unicode_to_cp437(cp437_to_unicode(static_cast<uint8_t>(c)));
    ASSERT_TRUE(back.has_value()) << c;
    EXPECT_EQ(*back, c);
    std::string s;
    append_utf8(s, cp437_to_unicode(static_cast<uint8_t>(c)));
    EXPECT_EQ(utf8_to_cp437(s), std::string(1, static_cast<char>(c)));
  }
  EXPECT_EQ(cp437_to_unicode(0xC4), U'\u2500');
  EXPECT_EQ(cp437_to_unicode(0xFA), U'\u00B7');
  EXPECT_EQ(cp437_to_unicode(0x1A), U'\u2192');
}

}  // namespace
}  // namespace pc
