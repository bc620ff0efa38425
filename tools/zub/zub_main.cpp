// zub: makes distributions for the setup program and looks inside them. Each
// command lives in a file of its own; this one only hands the arguments on.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/zub/cli_common.h"

namespace zub {
namespace {

// Printed to stderr with the usage status when no command is given, and to stdout with the success
// status when help is asked for.
const char* const kMainHelp =
    "usage: zub COMMAND [options]\n"
    "\n"
    "Makes distributions for the setup program (install.exe, install.cfg,\n"
    "disk.001 ..., or one program that carries them) and looks inside them.\n"
    "\n"
    "commands:\n"
    "  pack     PAYLOAD_DIR -o DIST_DIR   build a distribution\n"
    "  pack     PAYLOAD_DIR --one-file PROGRAM   ... as one program\n"
    "  list     DIST_DIR|PROGRAM|ARCHIVE  segments, archives and members\n"
    "  test     DIST_DIR|PROGRAM|ARCHIVE  decode everything, check every checksum\n"
    "  extract  DIST_DIR|PROGRAM|ARCHIVE  write the files as the setup program would\n"
    "  script   FILE                      show an install script as the setup program\n"
    "                                     reads it, and check it\n"
    "\n"
    "'zub COMMAND --help' describes a command. Exit status: 0 success, 1 bad or\n"
    "damaged data, 2 wrong usage.\n";

}  // namespace
}  // namespace zub

int main(int argc, char** argv) {
  using namespace zub;
  // argv[0], the program name, is skipped, so an empty vector means no command was given.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs(kMainHelp, stderr);
    return kExitUsage;
  }
  const std::string cmd = args[0];
  // Each Run function gets only the arguments after the command name.
  std::vector<std::string> rest(args.begin() + 1, args.end());
  try {
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
      std::fputs(kMainHelp, stdout);
      return kExitOk;
    }
    if (cmd == "pack") return RunPack(rest);
    if (cmd == "list") return RunList(rest);
    if (cmd == "test") return RunTest(rest);
    if (cmd == "extract") return RunExtract(rest);
    if (cmd == "script") return RunScript(rest);
    std::fprintf(stderr, "zub: unknown command %s (see 'zub --help')\n", cmd.c_str());
    return kExitUsage;
  } catch (const EUsage& e) {
    // A usage error in "zub pack -x" ends with "see 'zub pack --help'". When cmd starts with "-"
    // or is "help", the message points to plain "zub --help". The temporary string lasts until
    // fprintf returns.
    std::fprintf(stderr, "zub: %s (see 'zub %s--help')\n", e.Message().c_str(),
                 cmd.rfind("-", 0) == 0 || cmd == "help" ? "" : (cmd + " ").c_str());
    return kExitUsage;
  } catch (const Exception& e) {
    // Flushing first makes output already written appear before the error when both streams share
    // a terminal or file.
    std::fflush(stdout);
    std::fprintf(stderr, "zub: %s\n", e.Message().c_str());
    return kExitBadData;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "zub: %s\n", e.what());
    return kExitBadData;
  }
}
