#pragma once

#include <string>
#include <string_view>

// A name or path made safe for one line of the text output. Control characters (C0 with
// newline and tab, DEL, and C1 U+0080-U+009F) become \n, \r, \t or \xHH, so that no text
// can start a line of its own or steer the terminal. A backslash is doubled only where it
// would otherwise read as the start of such an escape: before n, r, t, x, another backslash
// or a control character. Every other backslash stays, so "C:\Games\Flag01" and a name with
// a yen sign (0x5C) read as they are. Bytes that are not UTF-8 pass through unchanged.
std::string LineText(std::string_view utf8);
