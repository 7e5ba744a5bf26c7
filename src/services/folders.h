#pragma once

#include <string>

// The user's home folder: $HOME, else the password database's entry.
std::string HomeDirectory();

// Makes every missing folder of `path`, each private to this user (0700), as the XDG rules ask
// of folders a program creates. Folders already there (or links to them) are left as they are.
bool MakePrivateFolders(const std::string& path);
