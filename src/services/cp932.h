#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/ansi_string.h"

// Conversions between UTF-8 (sources, the file system, the view) and code page 932
// (everything the program itself holds). Windows-31J semantics as glibc's "CP932" has them:
// 0x5C is a backslash, 0x8160 is U+FF5E, the NEC and IBM extensions round-trip.
// Independent of the process locale; safe to call from any thread. On Windows the system's own
// code page 932 tables, set right where they differ from glibc's (windows/cp932.cpp); in the
// browser, tables taken from glibc's (web/cp932.cpp).

// Strict: nullopt when `utf8` is not valid UTF-8 or a character has no code page 932 form.
// Like Windows, a few characters map one way onto an existing code (U+00A5 -> 0x5C,
// U+203E -> 0x7E, U+301C -> 0x8160, U+2212 -> 0x817C, ...); those are accepted.
std::optional<AnsiString> Utf8ToCp932(std::string_view utf8);

// Every character without a code page 932 form, and every byte of broken UTF-8, becomes '?',
// as Windows does when it turns a wide file name into an ANSI one.
AnsiString Utf8ToCp932Lossy(std::string_view utf8);

// Never fails: an invalid byte or a truncated double-byte sequence becomes U+FFFD and decoding
// goes on with the next byte.
std::string Cp932ToUtf8(std::string_view cp932);

// nullopt instead of U+FFFD: for text that must survive exactly, such as a path to open.
std::optional<std::string> Cp932ToUtf8Strict(std::string_view cp932);

// A file-system path as the program's text. Every character that code page 932 cannot hold
// exactly becomes '?', which no Windows file name holds and the file service refuses: "w〜d"
// (U+301C, held only as U+FF5E) must not open the folder "w～d" instead.
AnsiString PathToCp932(std::string_view utf8Path);

// For the program's own literals in static tables. Throws std::logic_error when the literal
// cannot be converted, which is a programming error.
AnsiString Sjis(std::string_view utf8);

// 0x81-0x9F and 0xE0-0xFC open a double-byte character.
bool IsCp932LeadByte(unsigned char b);
