#pragma once

#include <string>

#ifdef _WIN32
// The folder Windows gives each user for a program's own data that does not roam:
// %LOCALAPPDATA% when it is absolute, else the known folder; empty when neither answers.
std::string LocalAppDataFolder();
#else
// The user's home folder: $HOME when it is absolute, else the password database's entry when
// that is; empty when neither is. A relative home would put files wherever the program runs.
std::string HomeDirectory();
#endif

// Makes every missing folder of `path`, each private to this user (0700), as the XDG rules ask
// of folders a program creates. Folders already there (or links to them) are left as they are.
bool MakePrivateFolders(const std::string& path);
