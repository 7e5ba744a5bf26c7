#pragma once

#include <string>

// Every text the program handles (captions, messages, paths, the player name) is a byte
// string in code page 932, exactly as the save files and the old Windows API hold them.
// Lengths such as "at most 16 bytes" count these bytes.
using AnsiString = std::string;
