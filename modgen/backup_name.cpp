#include "modgen/backup_name.h"

namespace modgen {

std::string backup_name(const std::tm& local, const char* what, int k) {
  char stamp[32];
  if (std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H%M%S", &local) == 0) stamp[0] = '\0';
  std::string name = std::string(stamp) + "-" + what;
  if (k > 1) name += "-" + std::to_string(k);
  return name + ".bin";
}

}  // namespace modgen
