#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "form/messages.h"
#include "savefile/backup.h"
#include "services/backups.h"
#include "services/cp932.h"
#include "services/paths.h"
#include "views/cli/cli.h"
#include "views/cli/commands.h"
#include "views/cli/line_text.h"

namespace {

// "20261213-153000-2" as "2026-12-13 15:30:00 (2)".
std::string ReadableStamp(const std::string& stamp) {
  std::string text = stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) +
                     " " + stamp.substr(9, 2) + ":" + stamp.substr(11, 2) + ":" +
                     stamp.substr(13, 2);
  if (stamp.size() > 15) text += " (" + stamp.substr(16) + ")";
  return text;
}

}  // namespace

int BackupsCommand(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.json || arguments.output) return UsageError(err, "backups takes no options");
  if (arguments.positional.size() > 1) return UsageError(err, "backups takes at most one FILE");
  std::optional<std::string> name;
  if (!arguments.positional.empty()) {
    name = PathUtf8(Utf8Path(arguments.positional[0]).filename());
    if (name->empty()) return UsageError(err, "backups needs a file, not a folder");
  }
  const std::vector<Backup> backups = ListBackups(name);
  if (backups.empty()) {
    out << "no backups" << (name ? " of " + LineText(*name) : std::string()) << " in "
        << LineText(BackupFolder()) << '\n';
  }
  for (const Backup& backup : backups) {
    out << ReadableStamp(backup.stamp) << "  " << backup.size << " bytes  " << LineText(backup.path)
        << '\n';
  }
  return kExitOk;
}

int RestoreCommand(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.json || arguments.output) return UsageError(err, "restore takes no options");
  if (arguments.positional.size() != 2) return UsageError(err, "restore needs a BACKUP and a FILE");
  // A backup named as `backups` lists it, or only by its name in the folder of backups.
  std::string backup = arguments.positional[0];
  if (backup.find_first_of(kPathSeparators) == std::string::npos &&
      !std::filesystem::exists(Utf8Path(backup))) {
    backup = BackupFolder() + kPathSeparator + backup;
  }
  const std::string& file = arguments.positional[1];
  switch (RestoreBackup(backup, DialogPath(file))) {
    case RestoreOutcome::Restored:
      out << "restored " << LineText(Cp932ToUtf8(DialogPath(file))) << " from " << LineText(backup)
          << '\n';
      return kExitOk;
    case RestoreOutcome::BackupUnreadable:
      err << kProgramName << ": " << LineText(backup) << ": no backup that can be read\n";
      return kExitRefused;
    case RestoreOutcome::CannotOpen:
      err << kCannotOpen << '\n';
      return kExitRefused;
    case RestoreOutcome::CannotBackUp:
      err << kCannotBackUp << '\n';
      return kExitRefused;
    case RestoreOutcome::CannotWrite:
      err << kCannotWrite << '\n';
      return kExitRefused;
  }
  return kExitRefused;
}
