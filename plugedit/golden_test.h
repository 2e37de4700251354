// Golden screens for the tests: 25-line text files under tests/golden/plugedit/
// compared with the screen. UPDATE_GOLDEN=1 writes the current screen instead.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/screen.h"

namespace plugedit::testing {

inline std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

inline void expect_golden_screen(const std::string& name) {
  const std::string path = std::string(SOURCE_DIR) + "/tests/golden/plugedit/" + name + ".txt";
  const std::string actual = pc::screen().text();
  const char* update = std::getenv("UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "no golden screen " << path << " (UPDATE_GOLDEN=1 writes it)";
    return;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  auto want = split_lines(buf.str());
  auto got = split_lines(actual);
  ASSERT_EQ(got.size(), want.size()) << path;
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(got[i], want[i]) << path << ", row " << i + 1;
}

}  // namespace plugedit::testing
