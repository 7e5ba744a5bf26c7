#include "services/places.h"

#include <cstdlib>

#include "services/folders.h"

namespace {

// An absolute path from the environment, or nothing.
[[maybe_unused]] std::string AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// `base` + `below`, or nothing when there is no base to put it under.
[[maybe_unused]] std::string Below(const std::string& base, const char* below) {
  return base.empty() ? std::string() : base + below;
}

}  // namespace

Places Places::FromEnvironment() {
  Places places;
#ifdef _WIN32  // the registry and the named mutex live nowhere in the file system
  places.backupFolder = Below(LocalAppDataFolder(), "\\tolvane95-edit\\backups");
#else
  const std::string home = HomeDirectory();
  std::string configHome = AbsoluteVariable("XDG_CONFIG_HOME");
  if (configHome.empty()) configHome = Below(home, "/.config");
  places.settingsStore = Below(configHome, "/tolvane95-edit/registry");
  const char* prefix = std::getenv("WINEPREFIX");
  places.winePrefix =
      prefix != nullptr && prefix[0] != '\0' ? std::string(prefix) : Below(home, "/.wine");
  places.runtimeFolder = AbsoluteVariable("XDG_RUNTIME_DIR");
  places.tempFolder = AbsoluteVariable("TMPDIR");
  if (places.tempFolder.empty()) places.tempFolder = "/tmp";
  std::string stateHome = AbsoluteVariable("XDG_STATE_HOME");
  if (stateHome.empty()) stateHome = Below(home, "/.local/state");
  places.backupFolder = Below(stateHome, "/tolvane95-edit/backups");
#endif
  return places;
}
