#include "services/folders.h"

// A page has no home folder and makes no folders: its storage is the browser's own.
std::string HomeDirectory() { return {}; }

bool MakePrivateFolders(const std::string&) { return false; }
