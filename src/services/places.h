#pragma once

#include <string>

// Where the editor keeps its settings and its single-instance lock, and where it finds the
// game's Wine prefix. An entry point takes them from the environment once; a test names its own
// temporary folders; nothing below reads the environment for them again. On Windows the
// registry and the named mutex need none of them.
struct Places {
  std::string settingsStore;  // the CurrentUser settings file
  std::string winePrefix;     // the prefix whose system.reg and drive links are read
  std::string runtimeFolder;  // first choice for the lock; empty when there is none
  std::string tempFolder;     // where the lock goes otherwise, in a private folder of its own

  // $XDG_CONFIG_HOME/tolvane95-edit/registry ($HOME/.config when XDG_CONFIG_HOME is unset, empty
  // or relative); $WINEPREFIX or $HOME/.wine; $XDG_RUNTIME_DIR when absolute; $TMPDIR when
  // absolute, else /tmp.
  static Places FromEnvironment();
  // Everything inside `folder` (tests).
  static Places Under(const std::string& folder);
};
