#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "services/cp932.h"
#include "services/paths.h"
#include "views/cli/cli.h"
#include "views/cli/commands.h"
#include "views/cli/form_reader.h"
#include "views/cli/json_printer.h"
#include "views/cli/line_text.h"
#include "views/cli/session.h"
#include "views/cli/text_printer.h"

int DiffCommand(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.output) return UsageError(err, "diff takes no --output");
  if (arguments.positional.size() != 2) return UsageError(err, "diff needs two FILEs");

  std::array<OpenedSave, 2> saves;
  for (size_t i = 0; i < saves.size(); ++i) {
    const std::string& file = arguments.positional[i];
    EditorSession session(err);
    const std::optional<WindowView> view = OpenAndRead(session, file, &saves[i].bytes);
    if (!view) {
      // The window's message does not say which of the two it is about.
      err << kProgramName << ": " << LineText(file) << ": not compared\n";
      return kExitDiffTrouble;
    }
    saves[i].path = Cp932ToUtf8(DialogPath(file));
    saves[i].values = ShownValues(*view);
  }
  const OpenedSave& before = saves[0];
  const OpenedSave& after = saves[1];

  // A value that differs accounts for every byte it is read from; any other byte that differs,
  // at an offset both files have, is counted, including the raw difference behind a value the
  // window shows the same (one it corrects, a byte it never reads).
  const size_t common = std::min(before.bytes.size(), after.bytes.size());
  std::vector<bool> accounted(common, false);
  std::vector<size_t> differing;
  for (size_t i = 0; i < before.values.size() && i < after.values.size(); ++i) {
    if (before.values[i].json == after.values[i].json) continue;
    differing.push_back(i);
    const ImageField field = before.values[i].bytes;
    for (size_t at = field.offset; at < field.End() && at < common; ++at) accounted[at] = true;
  }
  size_t otherBytes = 0;
  for (size_t at = 0; at < common; ++at) {
    if (before.bytes[at] != after.bytes[at] && !accounted[at]) ++otherBytes;
  }

  if (arguments.json) {
    PrintDiffJson(out, before, after, differing, otherBytes);
  } else {
    PrintChanges(out, before.values, after.values);
    if (before.bytes.size() != after.bytes.size()) {
      out << "sizes differ: " << before.bytes.size() << " -> " << after.bytes.size() << " bytes\n";
    }
    if (otherBytes == 1) out << "1 other byte differs\n";
    if (otherBytes > 1) out << otherBytes << " other bytes differ\n";
  }
  return differing.empty() ? kExitOk : kExitFieldsDiffer;
}
