#include "support/test_places.h"

#include "services/paths.h"

Places PlacesUnder(const std::filesystem::path& folder) {
  const auto in = [&](const char* below) { return PathUtf8((folder / below).make_preferred()); };
  Places places;
  places.settingsStore = in("config/tolvane95-edit/registry");
  places.winePrefix = in("wine");
  places.runtimeFolder = in("runtime");
  places.tempFolder = in("tmp");
  places.backupFolder = in("state/tolvane95-edit/backups");
  return places;
}
