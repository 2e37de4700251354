#include "pc/glyphs.h"

#include <gtest/gtest.h>

#include "pc/cp437.h"
#include "pc/size_notice.h"

namespace pc {
namespace {

// Known glyphs of the code page from every region of the table, and what a
// display without Unicode draws for them.
struct Known {
  uint8_t code;
  char32_t unicode;
  char line;  // the line-drawing stand-in, 0 for none
};
constexpr Known kKnown[] = {
    {0x01, U'\u263A', 0},   {0x04, U'\u2666', '`'}, {0x07, U'\u2022', '~'}, {0x10, U'\u25BA', '+'},
    {0x18, U'\u2191', '-'}, {0x19, U'\u2193', '.'}, {0x1B, U'\u2190', ','}, {0x7F, U'\u2302', 0},
    {0x80, U'\u00C7', 0},   {0x9C, U'\u00A3', '}'}, {0xB0, U'\u2591', 'a'}, {0xB3, U'\u2502', 'x'},
    {0xBA, U'\u2551', 'x'}, {0xBF, U'\u2510', 'k'}, {0xC5, U'\u253C', 'n'}, {0xC9, U'\u2554', 'l'},
    {0xCD, U'\u2550', 'q'}, {0xD9, U'\u2518', 'j'}, {0xDB, U'\u2588', '0'}, {0xDF, U'\u2580', '0'},
    {0xE0, U'\u03B1', 0},   {0xE3, U'\u03C0', '{'}, {0xF1, U'\u00B1', 'g'}, {0xF2, U'\u2265', 'z'},
    {0xF3, U'\u2264', 'y'}, {0xF8, U'\u00B0', 'f'}, {0xFE, U'\u25A0', 0},   {0xFF, U'\u00A0', 0},
};

TEST(Glyphs, KnownCodesShowTheirGlyphOrTheirLineDrawingStandIn) {
  const auto unicode = choose_glyphs(true, [](char32_t) { return false; });
  const auto plain = choose_glyphs(false, [](char32_t) { return false; });
  const auto latin1 = choose_glyphs(false, [](char32_t u) { return u < 0x100; });
  for (const Known& k : kKnown) {
    SCOPED_TRACE(testing::Message() << std::hex << int(k.code));
    EXPECT_EQ(cp437_to_unicode(k.code), k.unicode);
    EXPECT_EQ(line_drawing_letter(k.code), k.line);
    EXPECT_EQ(unicode[k.code].ch, k.unicode);
    EXPECT_EQ(unicode[k.code].line, 0);
    EXPECT_EQ(plain[k.code].line, k.line);
    if (!k.line) {
      EXPECT_EQ(plain[k.code].ch, U'?');
      EXPECT_EQ(latin1[k.code].ch, k.unicode < 0x100 ? k.unicode : U'?');
    }
  }
  // ASCII is itself everywhere; code 0 shows as a space.
  for (const auto& g : {unicode, plain}) {
    EXPECT_EQ(g['A'].ch, U'A');
    EXPECT_EQ(g['~'].ch, U'~');
    EXPECT_EQ(g[0].ch, U' ');
    EXPECT_EQ(g[0].line, 0);
  }
}

TEST(SizeNotice, WrapsIntoTheRoomThereIsKeepingSizesWhole) {
  EXPECT_EQ(size_notice(79, 25),
            (std::vector<std::string>{
                "Please make the terminal at least 80 x 25 characters.", "This terminal is 79 x 25.",
                "For 25 rows: resize -s 25 80, or in tmux turn the status line off",
                "(tmux set status off)."}));
  EXPECT_EQ(
      size_notice(20, 10),
      (std::vector<std::string>{"Please make the", "terminal at least", "80 x 25 characters.",
                                "This terminal is", "20 x 10.", "For 25 rows:", "resize -s 25 80, or",
                                "in tmux turn the", "status line off", "(tmux set status off"}));
  EXPECT_EQ(size_notice(20, 2), (std::vector<std::string>{"Please make the", "terminal at least"}));
  // Narrower than a word: the word is cut.
  EXPECT_EQ(word_wrap("characters.", 4), (std::vector<std::string>{"char", "acte", "rs."}));
  EXPECT_TRUE(size_notice(80, 0).empty());
}

}  // namespace
}  // namespace pc
