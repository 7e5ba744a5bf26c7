#include "services/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

std::string HomeDirectory() {
  if (const char* home = getenv("HOME"); home != nullptr && home[0] == '/') return home;
  long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(bufferSize > 0 ? static_cast<size_t>(bufferSize) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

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
