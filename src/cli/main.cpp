#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
  // A file-size limit must fail a write like a full disk does, not kill the program half-way.
#ifdef SIGXFSZ  // none on Windows, where a write past a limit simply fails
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int code = RunSaveCli(args, std::cout, std::cerr);
  // A script must not take output that never arrived (a full disk, a closed pipe) for success.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "tolvane95-save: could not write the output\n";
    return code == kExitOk ? kExitRefused : code;
  }
  return code;
}
