#include "services/paths.h"

#include "services/cp932.h"

// The page has no folders: a file is known by the name the browser gives it (a dropped file's,
// for one), which is all a "path" holds here.
AnsiString DialogPath(const std::string& argument) { return PathToCp932(argument); }
