#pragma once

// The text output of tolvane95-save: what show prints, and the "key (name): old -> new" lines
// of set and diff. Every name and path goes through LineText, so none can start a line.

#include <iosfwd>
#include <string>
#include <vector>

#include "views/cli/form_reader.h"

// Everything the window shows, under the window's own headings.
void PrintText(std::ostream& out, const std::string& path, const WindowView& view);

// "key (name): old -> new", every text escaped so that none can start a line of its own.
void PrintChange(std::ostream& out, const std::string& key, const std::string& name,
                 const std::string& oldText, const std::string& newText);

// What set and diff print for the values that differ: one line each, the stored weekday value
// beside the weekday's label, the name's bytes in hex only where its text reads the same.
// True when anything differs.
bool PrintChanges(std::ostream& out, const std::vector<ShownValue>& before,
                  const std::vector<ShownValue>& after);
