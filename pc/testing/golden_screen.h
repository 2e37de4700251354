// Golden screens for the tests of both programs: tests/golden/<name>.txt
// holds the 25 rows of text (UTF-8), <name>.attr the attributes of each row
// (80 hex bytes). Both are compared row by row; UPDATE_GOLDEN=1 rewrites them
// from the screen.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "pc/screen.h"

namespace testkit {

inline std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

inline void expect_golden_screen(const std::string& name, const pc::Screen& s = pc::screen()) {
  const std::string base = std::string(SOURCE_DIR) + "/tests/golden/" + name;
  std::vector<std::string> text, attrs;
  for (int y = 0; y < pc::kRows; ++y) {
    text.push_back(s.row_text(y));
    attrs.push_back(s.row_attrs(y));
  }
  const char* update = std::getenv("UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream t(base + ".txt"), a(base + ".attr");
    for (int y = 0; y < pc::kRows; ++y) {
      t << text[y] << '\n';
      a << attrs[y] << '\n';
    }
    return;
  }
  auto want_text = read_lines(base + ".txt");
  auto want_attrs = read_lines(base + ".attr");
  ASSERT_EQ(want_text.size(), static_cast<size_t>(pc::kRows))
      << base << ".txt (UPDATE_GOLDEN=1 writes it)";
  ASSERT_EQ(want_attrs.size(), static_cast<size_t>(pc::kRows)) << base << ".attr";
  for (int y = 0; y < pc::kRows; ++y) {
    EXPECT_EQ(text[y], want_text[y]) << name << " text row " << y;
    EXPECT_EQ(attrs[y], want_attrs[y]) << name << " attributes row " << y;
  }
}

}  // namespace testkit
