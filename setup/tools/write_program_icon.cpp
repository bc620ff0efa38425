// Writes the program's icon as an .ico file, for the resource that Explorer
// shows on install.exe:
//
//   write_program_icon.exe FILE
//
// setup/program_icon.ico is its output, kept in the tree so that building
// needs no Windows program to run; program_icon_test checks it stays the same
// as the icon the program draws.
#include <cstdio>
#include <fstream>

#include "setup/resources.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_program_icon FILE\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << zub::ui::IconFileBytes(zub::ProgramIcon());
  return out.good() ? 0 : 1;
}
