/*
 * Creates each missing folder along the path with mode 0700, from the root down. Folders that
 * already exist are accepted, and anything else in the way fails.
 */
#include "platform/folders.h"

#include <sys/stat.h>

bool MakePrivateFolders(const std::string& path) {
  struct stat info {};
  size_t end = 0;
  while (end != std::string::npos) {
    end = path.find('/', end + 1);
    const std::string prefix = path.substr(0, end);
    if (prefix.empty() || prefix.back() == '/') continue;  // the root, or a doubled separator
    if (mkdir(prefix.c_str(), 0700) != 0 &&
        (stat(prefix.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
      return false;
    }
  }
  return true;
}
