#pragma once

// The --json output of tolvane95-save: one document per command, members in a fixed order.

#include <iosfwd>
#include <string>
#include <vector>

#include "views/cli/form_reader.h"

// show --json: everything the window shows.
void PrintJson(std::ostream& out, const std::string& path, const WindowView& view);

// diff --json: the values at `differing` (indexes into both saves' values) and the count of
// other bytes that differ.
void PrintDiffJson(std::ostream& out, const OpenedSave& before, const OpenedSave& after,
                   const std::vector<size_t>& differing, size_t otherBytes);
