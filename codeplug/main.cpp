// codeplug: lists, converts and compares Syntor X code plugs on the command line.
#include <string>
#include <vector>

#include "codeplug/cli.h"
#include "pc/environment.h"
#include "pc/files.h"

int main(int argc, char** argv) {
  // Ended during a save, codeplug leaves the file it saves as it was.
  pc::end_cleanly_on_signals();
  const pc::Arguments utf8(argc, argv);
  std::vector<std::string> args(utf8.words().begin() + 1, utf8.words().end());
  return codeplug::run(args, stdout, stderr);
}
