/*
 * Reads Wine's text registry files into a RegistryHive. Names and string data are converted to
 * code page 932, as the ANSI registry calls would hand them out. The text is split into lines
 * first, and ParseWineRegistry walks them. It opens a key at each bracketed line and passes value
 * lines to ParseWineValue, which may consume continuation lines by advancing the shared index. A
 * malformed key or value is skipped instead of failing the whole file. The home folder and Wine
 * prefix are found here too, and a drive-letter Windows path is mapped to a native path through
 * the prefix's dosdevices links.
 */
#include "platform/wine.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/cp932.h"

namespace {

// Must be the exact first line, or the text is not taken as a Wine registry.
constexpr std::string_view kWineHeader = "WINE REGISTRY Version 2";

// No '\n': the text is split into lines before any of these helpers run.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void SkipSpaces(std::string_view s, size_t& pos) {
  while (pos < s.size() && IsSpace(s[pos])) ++pos;
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // Example: U+1F600 leaves 0xF600, which gives 0xD83D and then 0xDE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (c >> 10));
    out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
  }
}

// Decodes one well-formed UTF-8 character at `pos`; nullopt (and `pos` unchanged) if there is none.
std::optional<char32_t> DecodeUtf8(std::string_view s, size_t& pos) {
  // The caller must ensure pos < s.size(). Lead bytes 0xC0, 0xC1 and 0xF5 and above can only start
  // overlong or out-of-range forms, so they are rejected.
  const auto first = static_cast<unsigned char>(s[pos]);
  size_t length = 0;
  char32_t c = 0;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2, c = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3, c = first & 0x0F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4, c = first & 0x07;
  } else {
    return std::nullopt;
  }
  if (pos + length > s.size()) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(s[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  const char32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  // Overlong forms fail the minimum: E0 80 80 decodes to 0, which is below 0x800.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  pos += length;
  return c;
}

// What RegQueryValueExA hands out for Wine's UTF-16 text: code page 932, '?' where there is no
// form (a lone surrogate included).
AnsiString Utf16ToCp932(std::u16string_view units) {
  // Built as UTF-8 first, because the conversion to code page 932 takes UTF-8.
  std::string utf8;
  const auto put = [&](char32_t c) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  };
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // Example: 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      put(0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{units[i + 1]} - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      put(0xFFFD);
    } else {
      put(unit);
    }
  }
  return Utf8ToCp932Lossy(utf8);
}

// Wine's escaped string, from `pos` up to the unescaped `endChar`: C escapes, \xH..HHHH (one
// UTF-16 unit), octal \O..OOO, any other escaped character as itself, raw UTF-8 otherwise.
// `pos` ends after `endChar`; nullopt when it never comes.
std::optional<std::u16string> ParseWineString(std::string_view s, size_t& pos, char endChar) {
  std::u16string out;
  while (pos < s.size() && s[pos] != endChar) {
    if (s[pos] == '\\') {
      if (++pos >= s.size()) return std::nullopt;  // a lone backslash at the end of the line
      const char escaped = s[pos];
      // '\0' here only marks "not a one-letter escape"; a "\0" escape goes on to the octal branch
      // instead.
      const char16_t simple = escaped == 'a'   ? u'\a'
                              : escaped == 'b' ? u'\b'
                              : escaped == 'e' ? u'\x1B'
                              : escaped == 'f' ? u'\f'
                              : escaped == 'n' ? u'\n'
                              : escaped == 'r' ? u'\r'
                              : escaped == 't' ? u'\t'
                              : escaped == 'v' ? u'\v'
                                               : u'\0';
      if (simple != u'\0') {
        out += simple;
        ++pos;
        continue;
      }
      if (escaped == 'x') {
        ++pos;
        // A "\x" with no hex digit after it yields a plain 'x'.
        if (pos >= s.size() || HexValue(s[pos]) < 0) {
          out += u'x';
          continue;
        }
        unsigned value = 0;
        // At most four digits: "\x41g" gives 'A' then 'g', and "\x12345" gives U+1234 then '5'.
        for (int digits = 0; digits < 4 && pos < s.size() && HexValue(s[pos]) >= 0; ++digits) {
          value = value * 16 + static_cast<unsigned>(HexValue(s[pos++]));
        }
        out += static_cast<char16_t>(value);
        continue;
      }
      if (escaped >= '0' && escaped <= '7') {
        unsigned value = 0;
        // At most three octal digits, so "\101" is 'A'; the largest, "\777", is 511 and still fits
        // one unit.
        for (int digits = 0; digits < 3 && pos < s.size() && s[pos] >= '0' && s[pos] <= '7';
             ++digits) {
          value = value * 8 + static_cast<unsigned>(s[pos++] - '0');
        }
        out += static_cast<char16_t>(value);
        continue;
      }
      // Any other escaped character, a quote or bracket included, stands for itself.
    }
    // pos is on an unescaped character, or on the character after a backslash that matched no
    // escape, which is copied as it stands.
    if (static_cast<unsigned char>(s[pos]) < 0x80) {
      out += static_cast<char16_t>(static_cast<unsigned char>(s[pos]));
      ++pos;
    } else if (std::optional<char32_t> decoded = DecodeUtf8(s, pos)) {
      AppendUtf16(out, *decoded);
    } else {
      ++pos;  // Wine drops a byte that is not UTF-8
    }
  }
  // The line ended without endChar, so the string is unterminated.
  if (pos >= s.size()) return std::nullopt;
  ++pos;
  return out;
}

// Comma-separated hex bytes, continued on the next line after a trailing backslash.
std::optional<std::string> ParseHexBytes(const std::vector<std::string_view>& lines, size_t& index,
                                         size_t pos) {
  std::string bytes;
  std::string_view line = lines[index];
  for (;;) {
    // Each item is a run of hex digits worth at most 0xFF; commas between items are optional, and
    // spaces around them are skipped.
    while (pos < line.size() && HexValue(line[pos]) >= 0) {
      unsigned value = 0;
      while (pos < line.size() && HexValue(line[pos]) >= 0) {
        value = value * 16 + static_cast<unsigned>(HexValue(line[pos++]));
        // Fails as soon as the run passes 0xFF, as with "100"; leading zeros such as "0ff" still
        // pass.
        if (value > 0xFF) return std::nullopt;
      }
      bytes += static_cast<char>(value);
      SkipSpaces(line, pos);
      if (pos < line.size() && line[pos] == ',') ++pos;
      SkipSpaces(line, pos);
    }
    SkipSpaces(line, pos);
    // The line ends cleanly, so the list is complete, possibly empty.
    if (pos == line.size()) return bytes;
    // Anything else must be a trailing backslash with a following line; index moves onto that
    // line, so the caller skips continuation lines.
    if (line[pos] != '\\' || index + 1 >= lines.size()) return std::nullopt;
    line = lines[++index];
    pos = 0;
    SkipSpaces(line, pos);
  }
}

std::optional<uint32_t> ParseHexNumber(std::string_view s, size_t& pos) {
  const size_t start = pos;
  uint32_t value = 0;
  // Up to eight hex digits; a ninth digit right after them makes the number fail instead of
  // overflowing.
  while (pos < s.size() && HexValue(s[pos]) >= 0 && pos - start < 8) {
    value = value * 16 + static_cast<uint32_t>(HexValue(s[pos++]));
  }
  if (pos == start || (pos < s.size() && HexValue(s[pos]) >= 0)) return std::nullopt;
  return value;
}

bool IsStringType(uint32_t type) {
  return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

// One value line (and its continuation lines); false when malformed, which skips the value.
bool ParseWineValue(const std::vector<std::string_view>& lines, size_t& index, size_t pos,
                    RegistryHive& hive, const AnsiString& keyPath) {
  // The caller guarantees that line[pos] is '@' or '"'; '@' is the unnamed default value and keeps
  // an empty name.
  const std::string_view line = lines[index];
  AnsiString name;
  if (line[pos] == '@') {
    ++pos;
  } else {
    ++pos;
    std::optional<std::u16string> parsed = ParseWineString(line, pos, '"');
    if (!parsed) return false;
    name = Utf16ToCp932(*parsed);
  }
  SkipSpaces(line, pos);
  if (pos >= line.size() || line[pos] != '=') return false;
  ++pos;
  SkipSpaces(line, pos);
  const std::string_view rest = line.substr(pos);

  struct Tag {
    std::string_view text;
    uint32_t type;
  };
  // A bare quote and str:"…" are both plain strings; str(2) and str(7) carry the expandable and
  // multi-string types.
  static constexpr Tag kStringTags[] = {
      {"\"", kRegSz}, {"str:\"", kRegSz}, {"str(2):\"", kRegExpandSz}, {"str(7):\"", kRegMultiSz}};
  for (const Tag& tag : kStringTags) {
    if (!rest.starts_with(tag.text)) continue;
    pos += tag.text.size();
    std::optional<std::u16string> text = ParseWineString(line, pos, '"');
    if (!text) return false;
    *text += u'\0';  // Wine keeps the terminator as part of the value
    hive.SetValue(keyPath, name, tag.type, Utf16ToCp932(*text));
    return true;
  }
  // A dword must be the last thing on the line, and it is stored as four little-endian bytes:
  // 0x12345678 becomes 78 56 34 12.
  if (rest.starts_with("dword:")) {
    pos += 6;
    std::optional<uint32_t> number = ParseHexNumber(line, pos);
    SkipSpaces(line, pos);
    if (!number || pos != line.size()) return false;
    std::string data(4, '\0');
    for (size_t i = 0; i < 4; ++i) data[i] = static_cast<char>((*number >> (8 * i)) & 0xFF);
    hive.SetValue(keyPath, name, kRegDword, std::move(data));
    return true;
  }
  uint32_t type = kRegBinary;
  if (rest.starts_with("hex:")) {
    pos += 4;
  } else if (rest.starts_with("hex(")) {
    pos += 4;
    std::optional<uint32_t> number = ParseHexNumber(line, pos);
    if (!number || line.substr(pos, 2) != "):") return false;
    pos += 2;
    // hex(N): takes N as the value type, whatever N is.
    type = *number;
  } else {
    return false;
  }
  std::optional<std::string> bytes = ParseHexBytes(lines, index, pos);
  if (!bytes) return false;
  if (IsStringType(type)) {
    // Text Wine could not write as a string is UTF-16LE; the A call still converts it.
    std::u16string units;
    // Byte pairs form little-endian units; an odd last byte is dropped.
    for (size_t i = 0; i + 1 < bytes->size(); i += 2) {
      units += static_cast<char16_t>(static_cast<unsigned char>((*bytes)[i]) |
                                     (static_cast<unsigned char>((*bytes)[i + 1]) << 8));
    }
    *bytes = Utf16ToCp932(units);
  }
  hive.SetValue(keyPath, name, type, *std::move(bytes));
  return true;
}

// Only A to Z are folded; bytes of 0x80 and above must match exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The entry of `folder` that `name` means: itself if it exists, else the one that differs only
// in ASCII letter case, else `name` unchanged (the path may not exist yet).
std::string ResolveComponent(const std::string& folder, const std::string& name) {
  struct stat info {};
  // lstat first, so an exact name wins over a case variant, even when it is a dangling symbolic
  // link.
  if (lstat((folder + "/" + name).c_str(), &info) == 0) return name;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return name;
  while (const dirent* entry = readdir(dir.get())) {
    // When several entries differ only in case, the first one in readdir's order is taken.
    if (EqualsIgnoringAsciiCase(entry->d_name, name)) return entry->d_name;
  }
  return name;
}

}  // namespace

std::optional<WineHive> ParseWineRegistry(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // CRLF line ends lose their '\r'.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
  }
  if (lines.empty() || lines[0] != kWineHeader) return std::nullopt;

  WineHive result;
  std::optional<AnsiString> keyPath;
  for (size_t index = 1; index < lines.size(); ++index) {
    const std::string_view line = lines[index];
    size_t pos = 0;
    SkipSpaces(line, pos);
    if (pos == line.size()) continue;
    switch (line[pos]) {
      case '[': {
        ++pos;
        std::optional<std::u16string> name = ParseWineString(line, pos, ']');
        // Cleared before parsing, so after a malformed key line its values are dropped until the
        // next good key.
        keyPath.reset();
        if (name) keyPath = result.hive.AddKey(Utf16ToCp932(*name)).path;
        break;
      }
      case '@':
      case '"':
        // Values before the first key are ignored; index is passed on so that continuation lines
        // are consumed here.
        if (keyPath) ParseWineValue(lines, index, pos, result.hive, *keyPath);
        break;
      case '#':
        // Only counts before the first key, and sets win64 true only when exactly "win64" follows.
        if (!keyPath && line.substr(pos).starts_with("#arch=")) {
          result.win64 = line.substr(pos + 6) == "win64";
        }
        break;
      default:  // ';' comments and anything Wine would not recognise either
        break;
    }
  }
  return result;
}

std::string HomeDirectory() {
  // A non-empty HOME wins; otherwise the user's passwd entry, and an empty string when neither is
  // found.
  if (const char* home = getenv("HOME"); home != nullptr && home[0] != '\0') return home;
  long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
  // 16384 bytes when the system gives no size hint.
  std::vector<char> buffer(bufferSize > 0 ? static_cast<size_t>(bufferSize) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

std::string WinePrefix() {
  // A non-empty WINEPREFIX wins; otherwise ~/.wine.
  if (const char* prefix = getenv("WINEPREFIX"); prefix != nullptr && prefix[0] != '\0') {
    return prefix;
  }
  return HomeDirectory() + "/.wine";
}

std::optional<AnsiString> WinePathToNative(const AnsiString& windowsPath) {
  const std::optional<std::string> utf8 = Cp932ToUtf8Strict(windowsPath);
  // Needs at least a drive letter, a colon and a separator; a NUL after conversion is refused.
  if (!utf8 || utf8->find('\0') != std::string::npos || utf8->size() < 3) return std::nullopt;
  const char letter = (*utf8)[0];
  const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  if (!isLetter || (*utf8)[1] != ':' || ((*utf8)[2] != '\\' && (*utf8)[2] != '/')) {
    return std::nullopt;
  }
  const char lowerLetter = letter >= 'a' ? letter : static_cast<char>(letter - 'A' + 'a');
  // The drive's link, as in C: giving <prefix>/dosdevices/c:, resolved to its real folder; a
  // missing drive fails.
  const std::string link = WinePrefix() + "/dosdevices/" + lowerLetter + ":";
  const std::unique_ptr<char, void (*)(void*)> target(realpath(link.c_str(), nullptr), free);
  if (!target) return std::nullopt;

  // Windows takes '/' as a separator too, and resolves "." and ".." by name, never above the drive.
  std::vector<std::string> parts;
  size_t start = 3;
  // Running while start <= size reads the last part even without a separator after it; a trailing
  // separator only adds an empty part.
  while (start <= utf8->size()) {
    size_t end = utf8->find_first_of("\\/", start);
    if (end == std::string::npos) end = utf8->size();
    const std::string part = utf8->substr(start, end - start);
    // Example: "C:\a\..\..\b\.\c" leaves [b, c]; ".." pops but never past the drive root, and "."
    // and empty parts are dropped.
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string native = target.get();
  for (const std::string& part : parts) {
    // Each part is matched against the folder built so far, allowing ASCII case differences as
    // Windows names do.
    const std::string resolved = ResolveComponent(native, part);
    // Avoids a doubled slash when the drive maps to the root.
    if (native != "/") native += '/';
    native += resolved;
  }
  AnsiString path = PathToCp932(native);
  // A folder the program's text cannot name exactly is no folder it can use.
  if (path.find('?') != AnsiString::npos) return std::nullopt;
  return path;
}
