#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/ansi_string.h"
#include "services/registry_hive.h"

// Where a Linux player's copy of the game lives: a Wine prefix.

struct WineHive {
  RegistryHive hive;  // names and string values converted to code page 932
  // "#arch=win64": a 32-bit program's HKLM\Software then sits under Software\Wow6432Node.
  bool win64 = false;
};

// Decides by a key's path (code page 932, as written in the file) whether its values are kept.
using WineKeyFilter = std::function<bool(const AnsiString& path)>;

// Parses Wine's registry text (system.reg, user.reg). nullopt when the header line is not
// "WINE REGISTRY Version 2"; a malformed line is skipped, as Wine itself skips it when it loads
// the file. Pure, and safe on arbitrary bytes.
std::optional<WineHive> ParseWineRegistry(std::string_view text);
// The same, keeping only the keys `keep` accepts: the others are read past and never stored.
std::optional<WineHive> ParseWineRegistry(std::string_view text, const WineKeyFilter& keep);

// Reads a registry file of a prefix as a stream, keeping only the keys `keep` accepts, so that
// memory does not grow with the file. nullopt when it is missing, not a regular file or not
// Wine's text, and at the reader's limits: a file over 512 MiB, a line over 1 MiB, kept values
// over 1 MiB in all (the few keys a program looks up are far smaller).
std::optional<WineHive> ReadWineRegistryFile(const std::string& path, const WineKeyFilter& keep);


// "C:\Games\Tolvane" -> the Linux folder behind `prefix`'s dosdevices/c: link, joined with
// '/', no trailing separator. Components that differ only in ASCII letter case from an existing
// entry take that entry's spelling, as Wine resolves them. nullopt when the path is not of the
// form X:\..., the drive has no link, or the result has no code page 932 form.
std::optional<AnsiString> WinePathToNative(const AnsiString& windowsPath,
                                           const std::string& prefix);
