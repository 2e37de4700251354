#include "pc/size_notice.h"

#include <algorithm>
#include <cstdio>

namespace pc {

std::vector<std::string> word_wrap(const std::string& text, int width) {
  std::vector<std::string> out;
  const size_t w = static_cast<size_t>(std::max(width, 1));
  size_t pos = 0;
  while (pos < text.size()) {
    size_t len = std::min(text.size() - pos, w);
    if (pos + len < text.size()) {
      size_t sp = text.rfind(' ', pos + len);
      if (sp != std::string::npos && sp > pos) len = sp - pos;
    }
    std::string piece = text.substr(pos, len);
    std::replace(piece.begin(), piece.end(), '\x01', ' ');
    out.push_back(std::move(piece));
    pos += len;
    while (pos < text.size() && text[pos] == ' ') ++pos;
  }
  return out;
}

std::vector<std::string> size_notice(int cols, int rows) {
  char now[64];
  std::snprintf(now, sizeof now, "This terminal is %d\x01x\x01%d.", cols, rows);
  const std::string texts[] = {
      "Please make the terminal at least 80\x01x\x01"
      "25 characters.",
      now,
      "For 25 rows: resize\x01-s\x01"
      "25\x01"
      "80, or in tmux turn the status line off "
      "(tmux\x01set\x01status\x01off)."};
  std::vector<std::string> out;
  for (const std::string& text : texts) {
    for (std::string& line : word_wrap(text, cols)) {
      if (static_cast<int>(out.size()) >= rows) return out;
      out.push_back(std::move(line));
    }
  }
  return out;
}

}  // namespace pc
