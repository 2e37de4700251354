#include "modgen/app.h"
#include "pc/console.h"
#include "pc/terminal.h"

int main(int argc, char** argv) {
  pc::install_terminal();
  return pc::run_program([&] { return modgen::run(argc, argv); });
}
