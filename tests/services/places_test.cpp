// Where the program keeps its files, read from the environment once, at the entry points. Only
// absolute folders count: a relative one would put files wherever the program happens to run
// (the game's own folder, say).

#include "services/places.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace {

using Variable = std::optional<std::string>;

#ifndef _WIN32
// Every variable Places reads, set (or unset) for the length of a case.
struct Environment {
  Variable home, configHome, stateHome, winePrefix, runtime, tmpdir;
};

class EnvironmentFor {
 public:
  explicit EnvironmentFor(const Environment& e)
      : home_("HOME", e.home),
        configHome_("XDG_CONFIG_HOME", e.configHome),
        stateHome_("XDG_STATE_HOME", e.stateHome),
        winePrefix_("WINEPREFIX", e.winePrefix),
        runtime_("XDG_RUNTIME_DIR", e.runtime),
        tmpdir_("TMPDIR", e.tmpdir) {}

 private:
  ScopedEnv home_, configHome_, stateHome_, winePrefix_, runtime_, tmpdir_;
};

TEST(Places, EachFolderFromItsVariableWhenAbsoluteElseBelowHome) {
  struct Case {
    const char* name;
    Environment environment;
    Places expected;
  };
  const Case cases[] = {
      {"all set",
       {"/home/player", "/cfg", "/state", "/games/prefix", "/run/user/1000", "/scratch"},
       {"/cfg/tolvane95-edit/registry", "/games/prefix", "/run/user/1000", "/scratch",
        "/state/tolvane95-edit/backups"}},
      {"only a home",
       {"/home/player", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
       {"/home/player/.config/tolvane95-edit/registry", "/home/player/.wine", "", "/tmp",
        "/home/player/.local/state/tolvane95-edit/backups"}},
      {"empty ones",
       {"/home/player", "", "", "", "", ""},
       {"/home/player/.config/tolvane95-edit/registry", "/home/player/.wine", "", "/tmp",
        "/home/player/.local/state/tolvane95-edit/backups"}},
      {"relative ones",
       {"/home/player", "cfg", "state", "games/prefix", "run", "scratch"},
       {"/home/player/.config/tolvane95-edit/registry", "games/prefix", "", "/tmp",
        "/home/player/.local/state/tolvane95-edit/backups"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EnvironmentFor environment(c.environment);
    const Places places = Places::FromEnvironment();
    EXPECT_EQ(places.settingsStore, c.expected.settingsStore);
    EXPECT_EQ(places.winePrefix, c.expected.winePrefix);
    EXPECT_EQ(places.runtimeFolder, c.expected.runtimeFolder);
    EXPECT_EQ(places.tempFolder, c.expected.tempFolder);
    EXPECT_EQ(places.backupFolder, c.expected.backupFolder);
  }
}

// A relative HOME is no home: the backups and the settings go below the account's own home, as
// the password database gives it, never below the folder the program was started in.
TEST(Places, ARelativeHomeIsNoHome) {
  for (const Variable& home : std::initializer_list<Variable>{"saves", "", std::nullopt}) {
    SCOPED_TRACE(home.value_or("(unset)"));
    const EnvironmentFor environment(
        {home, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    const Places places = Places::FromEnvironment();
    for (const std::string* folder :
         {&places.settingsStore, &places.winePrefix, &places.backupFolder}) {
      EXPECT_TRUE(folder->empty() || folder->starts_with('/')) << *folder;
    }
    EXPECT_FALSE(places.backupFolder.starts_with("saves")) << places.backupFolder;
  }
}
#else
// %LOCALAPPDATA% when it is an absolute folder; otherwise Windows' own known folder.
TEST(Places, BackupsGoBelowTheLocalApplicationData) {
  {
    const ScopedEnv appData("LOCALAPPDATA", "D:\\Users\\player\\AppData\\Local");
    EXPECT_EQ(Places::FromEnvironment().backupFolder,
              "D:\\Users\\player\\AppData\\Local\\tolvane95-edit\\backups");
  }
  for (const Variable& value : std::initializer_list<Variable>{"relative", std::nullopt}) {
    const ScopedEnv appData("LOCALAPPDATA", value);
    const std::string folder = Places::FromEnvironment().backupFolder;
    EXPECT_TRUE(folder.empty() || (folder.size() > 3 && folder[1] == ':') ||
                folder.starts_with("\\\\"))
        << folder;
    EXPECT_TRUE(folder.empty() || folder.ends_with("\\tolvane95-edit\\backups")) << folder;
  }
}
#endif

}  // namespace
