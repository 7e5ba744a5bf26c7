#include "services/paths.h"

#include <filesystem>
#include <system_error>

#include "services/cp932.h"

AnsiString DialogPath(const std::string& argument) {
  std::string full = argument;
  if (!argument.empty()) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(argument, error);
    if (!error) full = absolute.string();
  }
  return PathToCp932(full);
}
