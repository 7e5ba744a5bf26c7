#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "views/cli/cli.h"

int main(int argc, char** argv) {
  // A file-size limit must fail a write like a full disk does, not kill the program half-way.
#ifdef SIGXFSZ  // none on Windows, where a write past a limit simply fails
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef SIGPIPE
  // A closed pipe is a write error that RunSaveCli reports with its own exit code, not a death
  // that hides from a script whether the save was written.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  const std::vector<std::string> args(argv + 1, argv + argc);
  return RunSaveCli(args, Places::FromEnvironment(), std::cout, std::cerr);
}
