#include "plugedit/errors.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/console.h"
#include "plugedit/state.h"

namespace plugedit {
namespace {

TEST(ErrorTrap, EveryCodeGivesItsMessageAndTheOperationGoesOn) {
  struct Case {
    int code;
    const char* message;
  };
  const Case cases[] = {
      {5, "Illegal Function Call"}, {52, "Bad File Name"},        {64, "Bad File Name"},
      {53, "File Not Found"},       {62, "Past End of FIle"},     {68, "Drive not Ready"},
      {71, "Drive not Ready"},      {6, "Unexpected Dumb Error"}, {25, "Unexpected Dumb Error"},
      {0, "Unexpected Dumb Error"},
  };
  for (const Case& c : cases) {
    reset_state();
    std::string done;
    // An operation of three steps whose middle one fails.
    attempt([&] { done += "1"; });
    bool ok = attempt([&] {
      throw Failure{c.code};
      done += "x";  // never reached: the rest of the failed step is skipped
    });
    attempt([&] { done += "3"; });
    EXPECT_FALSE(ok);
    EXPECT_EQ(done, "13") << c.code;
    EXPECT_EQ(state().last_error, c.code);
    EXPECT_EQ(state().error_message, c.message) << c.code;
  }
}

TEST(ErrorTrap, OtherFailuresAreUnexpectedAndProgramEndingPassesThrough) {
  reset_state();
  EXPECT_FALSE(attempt([] { throw std::out_of_range("channel 33"); }));
  EXPECT_EQ(state().error_message, "Unexpected Dumb Error");
  EXPECT_THROW(attempt([] { pc::exit_program(0); }), pc::ProgramExit);
  EXPECT_THROW(attempt([] { throw pc::ScriptEnded{}; }), pc::ScriptEnded);
  // A step that succeeds leaves the message alone: operations clear it first.
  EXPECT_TRUE(attempt([] {}));
  EXPECT_EQ(state().error_message, "Unexpected Dumb Error");
}

TEST(ErrorTrap, ReadingFilesForLoading) {
  const std::string dir = std::string(BINARY_DIR) + "/plugedit_errors_test";
  std::remove((dir + "/there.2BI").c_str());
  std::remove((dir + "/fifo").c_str());
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/there.2BI") << "x";
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);

  struct Case {
    std::string name;
    const char* message;  // "" = read
  };
  const Case cases[] = {
      {dir + "/there.2BI", ""},
      {dir + "/missing.2BI", "File Not Found"},
      {dir + "/nofolder/x.2BI", "File Not Found"},
      {dir, "Bad File Name"},            // a folder is no file
      {dir + "/fifo", "Bad File Name"},  // nor a FIFO or a device, never opened
      {"/dev/null", "Bad File Name"},
      {dir + "/there.2BI/x", "Bad File Name"},
      {"", "Bad File Name"},
      {std::string(5000, 'a'), "Bad File Name"},
  };
  for (const Case& c : cases) {
    reset_state();
    std::vector<uint8_t> got;
    attempt([&] { got = read_for_loading(c.name, 513); });
    EXPECT_EQ(state().error_message, c.message) << c.name.substr(0, 80);
    if (!*c.message) {
      EXPECT_EQ(got, std::vector<uint8_t>{'x'});
    }
  }
}

}  // namespace
}  // namespace plugedit
