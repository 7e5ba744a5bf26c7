#pragma once

#include <string>

// Where the editor keeps its settings, its single-instance lock and its backups, and where it
// finds the game's Wine prefix. An entry point takes them from the environment once; nothing
// below reads the environment for them again. On Windows the registry and the named mutex need
// none of the first four.
struct Places {
  std::string settingsStore;  // the CurrentUser settings file; empty when there is no home
  std::string winePrefix;     // the prefix whose system.reg and drive links are read
  std::string runtimeFolder;  // first choice for the lock; empty when there is none
  std::string tempFolder;     // where the lock goes otherwise, in a private folder of its own
  std::string backupFolder;   // the copies of files kept before a change; empty when unknown

  // $XDG_CONFIG_HOME/tolvane95-edit/registry; $WINEPREFIX or ~/.wine; $XDG_RUNTIME_DIR; $TMPDIR,
  // else /tmp; $XDG_STATE_HOME/tolvane95-edit/backups. A relative XDG_* folder is ignored, as
  // the XDG rules ask, for ~/.config and ~/.local/state; a relative $HOME, for the password
  // database's entry. On Windows the backups go to %LOCALAPPDATA%\tolvane95-edit\backups.
  static Places FromEnvironment();
};
