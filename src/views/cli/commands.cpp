#include "views/cli/commands.h"

#include <algorithm>
#include <array>
#include <ostream>

#include "services/cp932.h"
#include "views/cli/cli.h"
#include "views/cli/line_text.h"

namespace {

constexpr std::string_view kNothingChanged = "no file was changed";

constexpr std::array kCommands = {
    Command{"show", "FILE [--json]", ShowCommand, kNothingChanged,
            "Open FILE (File > Open) and print everything the window shows: date with\n"
            "the weekday label and the stored weekday value, time, money, name, the 13\n"
            "heroine values and the 24 item counts. --json prints it as JSON."},
    Command{"set", "FILE FIELD=VALUE... [--output OTHER]", SetCommand,
            "the save was written all the same",
            "Open FILE, paste each VALUE into the box of FIELD, in the order given, as a\n"
            "user would (an item's category button is pressed first), then File > Save\n"
            "As over FILE, or over OTHER, which must already exist. Prints what changed.\n"
            "A value goes in whole, as a paste does: money=250 gives 200, whereas typing\n"
            "2, 5, 0 into the window's money box corrects each keystroke on its own."},
    Command{"flags", "FILE on|off", FlagsCommand, "the flag file was rewritten all the same",
            "Music & CG: 'on' opens the music room and every character's pictures,\n"
            "'off' closes them again, by rewriting the flag file FILE (Flag08) in place."},
    Command{"diff", "OLD NEW [--json]", DiffCommand, kNothingChanged,
            "Open OLD and NEW (File > Open each) and print every value the window shows\n"
            "that differs, as set does (field: old -> new), with the values as the\n"
            "window shows them, after its corrections. Then 'sizes differ: A -> B\n"
            "bytes' if they do, and 'N other bytes differ': bytes at the same offset\n"
            "outside the bytes every listed value is read from, so a raw difference the\n"
            "window does not show (a value it corrects, a byte it never reads) counts\n"
            "there; bytes past the end of the shorter file are not. --json for scripts.\n"
            "Exit codes as diff(1): 0 no value differs, 1 some do, 2 trouble (a usage\n"
            "error, or a file the window would not open: its message is on standard\n"
            "error, followed by the file's name).",
            /*diffExitCodes=*/true},
    Command{"backups", "[FILE]", BackupsCommand, kNothingChanged,
            "List the copies kept of every file set, flags and restore (and the\n"
            "window's Save As and Music & CG) changed, newest first, or only those of\n"
            "FILE's name: the time, the size and the copy's path. Before a file is\n"
            "changed its current bytes are copied to $XDG_STATE_HOME/tolvane95-edit/\n"
            "backups (default ~/.local/state); the newest 20 per file name are kept.\n"
            "When no copy can be made nothing is changed (\"バックアップを作成できません\")."},
    Command{"restore", "BACKUP FILE", RestoreCommand, "the file was restored all the same",
            "Put the copy BACKUP (a path, or a name as backups lists it) back over\n"
            "FILE, which must exist, all or nothing: FILE then holds exactly the copy's\n"
            "bytes. FILE's current bytes are kept as a backup first."},
};

// A command's paragraph: its name, then its lines indented under the first one.
void PrintCommandHelp(std::ostream& out, const Command& command) {
  std::string name(command.name);
  name.resize(std::max<size_t>(name.size() + 2, 7), ' ');
  out << "  " << name;
  std::string_view text = command.help;
  for (bool first = true; !text.empty(); first = false) {
    const size_t end = std::min(text.find('\n'), text.size());
    out << (first ? "" : "         ") << text.substr(0, end) << '\n';
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

}  // namespace

std::span<const Command> Commands() { return kCommands; }

const Command* FindCommand(std::string_view name) {
  const auto found = std::find_if(kCommands.begin(), kCommands.end(),
                                  [&](const Command& command) { return command.name == name; });
  return found == kCommands.end() ? nullptr : &*found;
}

std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, size_t first,
                                        std::ostream& err, int& exitCode) {
  Arguments parsed;
  bool optionsEnded = false;
  for (size_t i = first; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      parsed.positional.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--json") {
      parsed.json = true;
    } else if (arg == "--help") {
      parsed.help = true;
    } else if (arg == "--output") {
      if (i + 1 >= args.size()) {
        exitCode = UsageError(err, "--output needs a file");
        return std::nullopt;
      }
      parsed.output = args[++i];
    } else if (arg.rfind("--output=", 0) == 0) {
      parsed.output = arg.substr(9);
    } else {
      exitCode = UsageError(err, "unknown option " + arg);
      return std::nullopt;
    }
  }
  return parsed;
}

void PrintHelp(std::ostream& out, const std::vector<EditorField>& fields) {
  out << "Usage:\n";
  for (const Command& command : kCommands) {
    out << "  " << kProgramName << " " << command.name << " " << command.usage << '\n';
  }
  out << "  " << kProgramName << " --help\n"
      << "\n"
         "The editor's own window, driven without a display: every value goes through the\n"
         "same rules as in the window (clamping, wrap-around, the day following the month,\n"
         "the weekday following the date). Texts are UTF-8.\n"
         "\n"
         "Commands:\n";
  for (const Command& command : kCommands) PrintCommandHelp(out, command);
  out << "\n"
         "In text output a control character in a name or path is written \\n, \\r, \\t or\n"
         "\\xHH, and a backslash that would read as the start of one is doubled, so no line\n"
         "can be forged; --json gives every text as it is.\n"
         "\n"
         "Fields, by name or by the Japanese name beside the box, with what the box takes:\n";
  for (const EditorField& field : fields) {
    std::string line = "  " + field.key;
    line.resize(13, ' ');
    line += std::to_string(field.edit->MaxLength()) +
            (field.row->rule == FieldRule::Text ? " bytes of code page 932" : " characters");
    line.resize(40, ' ');
    line += field.japanese;
    if (field.IsItem()) {
      line += " (" + Cp932ToUtf8(field.categoryButton->Caption()) + ")";
    }
    out << line << '\n';
  }
  out << "\n"
         "Examples:\n"
         "  tolvane95-save show samples/Flag01\n"
         "  tolvane95-save set Flag01 money=999900 name=ユウキ month=2 day=14 item3=5\n"
         "  tolvane95-save set Flag01 ミルネ=255 --output Flag02\n"
         "  tolvane95-save flags Flag08 on\n"
         "  tolvane95-save diff Flag01 Flag02\n"
         "  tolvane95-save backups Flag01\n"
         "  tolvane95-save restore Flag01.20261213-153000 Flag01\n"
         "\n"
         "Exit codes (diff: 0, 1 and 2 as above, and 4 as here):\n"
         "  0  done\n"
         "  1  the editor refused: its message, such as \"ファイルが開けません\", is on standard\n"
         "     error (every message box of the window becomes one line there, the\n"
         "     successful \"書き換えました\" too)\n"
         "  2  usage error: unknown command, field or option, or a missing argument\n"
         "  3  a value the box would not take: longer than the box allows, or a name that\n"
         "     code page 932 cannot hold\n"
         "  4  the output could not be written in full (a full disk, a closed pipe): set,\n"
         "     flags and restore wrote their file all the same, show, diff, backups and\n"
         "     --help changed nothing; standard error says which\n";
}

int UsageError(std::ostream& err, const std::string& message) {
  err << kProgramName << ": " << LineText(message) << '\n'
      << "Try '" << kProgramName << " --help'.\n";
  return kExitUsage;
}

int ValueError(std::ostream& err, const std::string& message) {
  err << kProgramName << ": " << LineText(message) << '\n';
  return kExitBadValue;
}
