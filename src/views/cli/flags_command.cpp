#include <ostream>
#include <string>

#include "views/cli/cli.h"
#include "views/cli/commands.h"
#include "views/cli/session.h"

int FlagsCommand(const Arguments& arguments, std::ostream&, std::ostream& err) {
  if (arguments.json || arguments.output) return UsageError(err, "flags takes no options");
  if (arguments.positional.size() != 2) return UsageError(err, "flags needs a FILE and on or off");
  const std::string& mode = arguments.positional[1];
  if (mode != "on" && mode != "off") return UsageError(err, "flags takes on or off, not " + mode);

  EditorSession session(err);
  return session.RewriteFlags(arguments.positional[0], mode == "on") ? kExitOk : kExitRefused;
}
