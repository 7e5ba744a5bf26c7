#include "services/places.h"

#include <cstdlib>

#ifndef _WIN32
#include "services/folders.h"
#endif

namespace {

// An absolute path from the environment, or nothing.
[[maybe_unused]] std::string AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

}  // namespace

Places Places::FromEnvironment() {
  Places places;
#ifndef _WIN32  // the registry and the named mutex live nowhere in the file system

  std::string configHome = AbsoluteVariable("XDG_CONFIG_HOME");
  if (configHome.empty()) configHome = HomeDirectory() + "/.config";
  places.settingsStore = configHome + "/tolvane95-edit/registry";
  const char* prefix = std::getenv("WINEPREFIX");
  places.winePrefix =
      prefix != nullptr && prefix[0] != '\0' ? std::string(prefix) : HomeDirectory() + "/.wine";
  places.runtimeFolder = AbsoluteVariable("XDG_RUNTIME_DIR");
  places.tempFolder = AbsoluteVariable("TMPDIR");
  if (places.tempFolder.empty()) places.tempFolder = "/tmp";
#endif
  return places;
}

Places Places::Under(const std::string& folder) {
  return Places{folder + "/config/tolvane95-edit/registry", folder + "/wine", folder + "/runtime",
                folder + "/tmp"};
}
