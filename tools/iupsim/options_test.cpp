#include "tools/iupsim/options.h"

#include <gtest/gtest.h>

namespace iup {
namespace {

TEST(Options, FullCommandLine) {
  Options o;
  ASSERT_EQ(parse_options({"--link",
                           "/tmp/iup",
                           "--image=a.bin",
                           "--save",
                           "b.bin",
                           "--types",
                           "2732,2716,2816",
                           "--model",
                           "201A-32K",
                           "--log",
                           "l.txt",
                           "--pace",
                           "--once",
                           "--code",
                           "1",
                           "--only",
                           "pr",
                           "--skip",
                           "2",
                           "--times",
                           "1",
                           "--length",
                           "-1",
                           "--extra",
                           "5",
                           "--short",
                           "3",
                           "--garbage=9",
                           "--hangup",
                           "0",
                           "--silent",
                           "--strict",
                           "--stuck-bit",
                           "0x7FF:7",
                           "--stuck-bit=37:0"},
                          o),
            "");
  EXPECT_EQ(o.link, "/tmp/iup");
  EXPECT_EQ(o.image, "a.bin");
  EXPECT_EQ(o.save, "b.bin");
  EXPECT_EQ(o.log, "l.txt");
  EXPECT_TRUE(o.pace);
  EXPECT_EQ(o.sessions, 1u);
  EXPECT_EQ(o.config.types, (std::vector<std::string>{"2732", "2716", "2816"}));
  EXPECT_EQ(o.config.model, Model::kIup201A32k);
  const Faults& f = o.config.faults;
  EXPECT_EQ(f.code, 1);
  EXPECT_EQ(f.only, "PR");
  EXPECT_EQ(f.skip, 2u);
  EXPECT_EQ(f.times, 1u);
  EXPECT_EQ(f.length, 0xFF);
  EXPECT_EQ(f.extra, 5u);
  EXPECT_EQ(f.short_data, 3u);
  EXPECT_EQ(f.garbage, 9u);
  EXPECT_EQ(f.hangup, 0u);
  EXPECT_TRUE(f.silent);
  EXPECT_TRUE(o.config.strict);
  ASSERT_EQ(o.config.stuck.size(), 2u);
  EXPECT_EQ(o.config.stuck[0].address, 0x7FF);
  EXPECT_EQ(o.config.stuck[0].bit, 7);
  EXPECT_EQ(o.config.stuck[1].address, 37);
  EXPECT_EQ(o.config.stuck[1].bit, 0);

  Options d;
  ASSERT_EQ(parse_options({"--link=x"}, d), "");
  EXPECT_EQ(d.config.model, Model::kIup200A);
  EXPECT_EQ(d.config.types, (std::vector<std::string>{"2732", "2716", "2816"}));
  EXPECT_FALSE(d.config.faults.code.has_value());
  EXPECT_FALSE(d.config.faults.hangup.has_value());
  EXPECT_FALSE(d.config.strict);
  EXPECT_TRUE(d.config.stuck.empty());

  Options h;
  EXPECT_EQ(parse_options({"--help"}, h), "");
  EXPECT_TRUE(h.help);
}

TEST(Options, Refused) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{}, "--link PATH is required"},
      {{"--link"}, "option --link needs a value"},
      {{"--link", "x", "--code", "16"}, "bad value for --code: \"16\" (0 to 15)"},
      {{"--link", "x", "--code", "1x"}, "bad value for --code: \"1x\" (0 to 15)"},
      {{"--link", "x", "--length", "256"}, "bad value for --length: \"256\" (-128 to 255)"},
      {{"--link", "x", "--types", "2716,,2816"},
       "bad type list \"2716,,2816\": names of 1 to 8 printable characters, separated by commas"},
      {{"--link", "x", "--types", "123456789"},
       "bad type list \"123456789\": names of 1 to 8 printable characters, separated by commas"},
      {{"--link", "x", "--model", "300a"}, "bad model \"300a\": 200a, 201a-16k or 201a-32k"},
      {{"--link", "x", "--only", "P1"}, "bad command letters \"P1\""},
      {{"--link", "x", "--pace=2"}, "unknown option \"--pace=2\""},
      {{"--link", "x", "--stuck-bit", "2048:0"},
       "bad value for --stuck-bit: \"2048:0\" (ADDRESS:BIT, address 0 to 2047 or 0x0 to 0x7FF, bit 0 to "
       "7)"},
      {{"--link", "x", "--stuck-bit", "0x10:8"},
       "bad value for --stuck-bit: \"0x10:8\" (ADDRESS:BIT, address 0 to 2047 or 0x0 to 0x7FF, bit 0 to "
       "7)"},
      {{"--link", "x", "--stuck-bit", "16"},
       "bad value for --stuck-bit: \"16\" (ADDRESS:BIT, address 0 to 2047 or 0x0 to 0x7FF, bit 0 to 7)"},
      {{"--link", "x", "stray"}, "unknown option \"stray\""},
  };
  for (const Case& c : cases) {
    Options o;
    o.link = "unchanged";
    EXPECT_EQ(parse_options(c.args, o), c.error);
    EXPECT_EQ(o.link, "unchanged");
  }
}

}  // namespace
}  // namespace iup
