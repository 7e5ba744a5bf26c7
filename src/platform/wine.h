#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ansi_string.h"
#include "platform/registry.h"

// Where a Linux player's copy of the game lives: a Wine prefix.

struct WineHive {
  RegistryHive hive;  // names and string values converted to code page 932
  // "#arch=win64": a 32-bit program's HKLM\Software then sits under Software\Wow6432Node.
  bool win64 = false;
};

// Parses Wine's registry text (system.reg, user.reg). nullopt when the header line is not
// "WINE REGISTRY Version 2"; a malformed line is skipped, as Wine itself skips it when it loads
// the file. Pure, and safe on arbitrary bytes.
std::optional<WineHive> ParseWineRegistry(std::string_view text);

// The user's home folder: $HOME, else the password database's entry.
std::string HomeDirectory();

// $WINEPREFIX, or $HOME/.wine when it is unset or empty.
std::string WinePrefix();

// "C:\Games\Tolvane" -> the Linux folder behind the prefix's dosdevices/c: link, joined with
// '/', no trailing separator. Components that differ only in ASCII letter case from an existing
// entry take that entry's spelling, as Wine resolves them. nullopt when the path is not of the
// form X:\..., the drive has no link, or the result has no code page 932 form.
std::optional<AnsiString> WinePathToNative(const AnsiString& windowsPath);
