#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "form/messages.h"
#include "savefile/backup.h"
#include "services/backup_stamps.h"
#include "services/backups.h"
#include "services/cp932.h"
#include "services/paths.h"
#include "views/cli/cli.h"
#include "views/cli/commands.h"
#include "views/cli/line_text.h"

int BackupsCommand(const Arguments& arguments, const Places& places, std::ostream& out,
                   std::ostream& err) {
  if (arguments.json || arguments.output) return UsageError(err, "backups takes no options");
  if (arguments.positional.size() > 1) return UsageError(err, "backups takes at most one FILE");
  std::optional<std::string> name;
  if (!arguments.positional.empty()) {
    name = PathUtf8(Utf8Path(arguments.positional[0]).filename());
    if (name->empty()) return UsageError(err, "backups needs a file, not a folder");
  }
  const std::vector<Backup> backups = ListBackups(places.backupFolder, name);
  if (backups.empty()) {
    out << "no backups" << (name ? " of " + LineText(*name) : std::string()) << " in "
        << LineText(places.backupFolder) << '\n';
  }
  for (const Backup& backup : backups) {
    out << BackupTimeText(backup.stamp) << "  " << backup.size << " bytes  "
        << LineText(backup.path) << '\n';
  }
  return kExitOk;
}

int RestoreCommand(const Arguments& arguments, const Places& places, std::ostream& out,
                   std::ostream& err) {
  if (arguments.json || arguments.output) return UsageError(err, "restore takes no options");
  if (arguments.positional.size() != 2) return UsageError(err, "restore needs a BACKUP and a FILE");
  const std::string& backup = arguments.positional[0];
  const std::string& file = arguments.positional[1];
  const std::string about = kProgramName + std::string(": ") + LineText(backup) + ": ";
  switch (RestoreBackup(places.backupFolder, backup, DialogPath(file))) {
    case RestoreOutcome::Restored:
      out << "restored " << LineText(Cp932ToUtf8(DialogPath(file))) << " from " << LineText(backup)
          << '\n';
      return kExitOk;
    case RestoreOutcome::NotABackup:
      err << about << "no backup that can be read: backups are the plain files in "
          << LineText(places.backupFolder) << '\n';
      return kExitRefused;
    case RestoreOutcome::BackupUnreadable:
      err << about << "no backup that can be read\n";
      return kExitRefused;
    case RestoreOutcome::CannotOpen:
      err << kCannotOpen << '\n';
      return kExitRefused;
    case RestoreOutcome::NotASave:
      err << kNotSaveFile << '\n' << about << "a copy of the flag file, not of a save\n";
      return kExitRefused;
    case RestoreOutcome::NotTheFlagFile:
      err << kNotFlagFile << '\n' << about << "not a copy of the flag file\n";
      return kExitRefused;
    case RestoreOutcome::CannotBackUp:
      err << kCannotBackUp << '\n';
      return kExitRefused;
    case RestoreOutcome::CannotWrite:
      err << kCannotWrite << '\n';
      return kExitRefused;
    case RestoreOutcome::ChangedMeanwhile:
      err << kChangedMeanwhile << '\n';
      return kExitRefused;
  }
  return kExitRefused;
}
