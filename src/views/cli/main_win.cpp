#include <windows.h>

#include <string>
#include <vector>

#include "services/windows/console.h"
#include "views/cli/cli.h"

// Windows hands the arguments over in UTF-16 (hence wmain); the command line works in UTF-8 as on
// Linux and writes Linux's bytes to files and pipes.
int wmain(int argc, wchar_t** argv) {
  const std::vector<std::string> args = Utf8Arguments(argc, argv);
  StandardStream out(STD_OUTPUT_HANDLE);
  StandardStream err(STD_ERROR_HANDLE);
  return RunSaveCli(args, Places::FromEnvironment(), out.Stream(), err.Stream());
}
