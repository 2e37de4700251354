// codeplug: lists, converts and compares Syntor X code plugs on the command line.
#include <string>
#include <vector>

#include "codeplug/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return codeplug::run(args, stdout, stderr);
}
