#include <optional>
#include <ostream>

#include "services/cp932.h"
#include "services/paths.h"
#include "views/cli/cli.h"
#include "views/cli/commands.h"
#include "views/cli/form_reader.h"
#include "views/cli/json_printer.h"
#include "views/cli/session.h"
#include "views/cli/text_printer.h"

int ShowCommand(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.output) return UsageError(err, "show takes no --output");
  if (arguments.positional.size() != 1) return UsageError(err, "show needs exactly one FILE");
  const std::string& file = arguments.positional[0];

  EditorSession session(err);
  const std::optional<WindowView> view = OpenAndRead(session, file);
  if (!view) return kExitRefused;

  const std::string path = Cp932ToUtf8(DialogPath(file));
  if (arguments.json) {
    PrintJson(out, path, *view);
  } else {
    PrintText(out, path, *view);
  }
  return kExitOk;
}
