// Fitting a long text (a device path, a file name) into a field: cut in the
// middle, where the least telling part of a path usually lies.
#pragma once
#include <cstddef>
#include <string>

namespace modgen {

// s cut in the middle to at most width characters, "..." where it was cut
// (a width of 3 or less keeps the start).
inline std::string shorten_middle(const std::string& s, size_t width) {
  if (s.size() <= width) return s;
  if (width <= 3) return s.substr(0, width);
  const size_t keep = width - 3;
  const size_t tail = keep / 2;
  const size_t head = keep - tail;
  return s.substr(0, head) + "..." + s.substr(s.size() - tail);
}

}  // namespace modgen
