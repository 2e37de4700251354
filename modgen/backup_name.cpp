/*
 * Builds and edits backup names as text alone; callers check for clashes.
 */
#include "modgen/backup_name.h"

#include <cstdio>

namespace modgen {

std::string backup_name(const std::tm& local, const char* what, int k) {
  char stamp[80];
  // tm counts years from 1900 and months from 0: 126 and 11 print as 2026-12.
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string name = std::string(stamp) + "-" + what;
  if (k > 1) name += "-" + std::to_string(k);
  return name + ".bin";
}

std::string marked_name(const std::string& name, const char* note) {
  const std::string ext = ".bin";
  // A bare ".bin" is refused too, and the size test keeps the subtraction from wrapping.
  if (name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
    return {};
  return name.substr(0, name.size() - ext.size()) + "-" + note + ext;
}

}  // namespace modgen
