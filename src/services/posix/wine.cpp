#include "services/wine.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "services/ascii.h"
#include "services/cp932.h"
#include "services/hex.h"
#include "services/utf8.h"

namespace {

constexpr std::string_view kWineHeader = "WINE REGISTRY Version 2";

// The reader's limits. A prefix's system.reg is a few megabytes, its lines are wrapped near 80
// columns, and the keys a program reads hold a few short values.
constexpr off_t kMaxFileSize = off_t{512} << 20;
constexpr size_t kMaxLine = 1 << 20;
constexpr size_t kMaxKeptBytes = 1 << 20;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

void SkipSpaces(std::string_view s, size_t& pos) {
  while (pos < s.size() && IsSpace(s[pos])) ++pos;
}

// What RegQueryValueExA hands out for Wine's UTF-16 text: code page 932, '?' where there is no
// form (a lone surrogate included).
AnsiString Utf16ToCp932(std::u16string_view units) {
  // Nearly every name is ASCII, which code page 932 holds as it is; iconv is the slow part.
  if (std::all_of(units.begin(), units.end(), [](char16_t unit) { return unit < 0x80; })) {
    return AnsiString(units.begin(), units.end());
  }
  return Utf8ToCp932Lossy(Utf16ToUtf8(units));
}

// Wine's escaped string, from `pos` up to the unescaped `endChar`: C escapes, \xH..HHHH (one
// UTF-16 unit), octal \O..OOO, any other escaped character as itself, raw UTF-8 otherwise.
// `pos` ends after `endChar`; false when it never comes. With no `out` the string is only read
// past.
bool ParseWineString(std::string_view s, size_t& pos, char endChar, std::u16string* out) {
  const auto put = [out](char16_t unit) {
    if (out != nullptr) *out += unit;
  };
  while (pos < s.size() && s[pos] != endChar) {
    if (s[pos] == '\\') {
      if (++pos >= s.size()) return false;  // a lone backslash at the end of the line
      const char escaped = s[pos];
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
        put(simple);
        ++pos;
        continue;
      }
      if (escaped == 'x') {
        ++pos;
        if (pos >= s.size() || HexDigitValue(s[pos]) < 0) {
          put(u'x');
          continue;
        }
        unsigned value = 0;
        for (int digits = 0; digits < 4 && pos < s.size() && HexDigitValue(s[pos]) >= 0; ++digits) {
          value = value * 16 + static_cast<unsigned>(HexDigitValue(s[pos++]));
        }
        put(static_cast<char16_t>(value));
        continue;
      }
      if (escaped >= '0' && escaped <= '7') {
        unsigned value = 0;
        for (int digits = 0; digits < 3 && pos < s.size() && s[pos] >= '0' && s[pos] <= '7';
             ++digits) {
          value = value * 8 + static_cast<unsigned>(s[pos++] - '0');
        }
        put(static_cast<char16_t>(value));
        continue;
      }
      // Any other escaped character, a quote or bracket included, stands for itself.
    }
    if (static_cast<unsigned char>(s[pos]) < 0x80) {
      put(static_cast<char16_t>(static_cast<unsigned char>(s[pos])));
      ++pos;
    } else if (std::optional<char32_t> decoded = DecodeUtf8(s, pos)) {
      if (out != nullptr) AppendUtf16(*out, *decoded);
    } else {
      ++pos;  // Wine drops a byte that is not UTF-8
    }
  }
  if (pos >= s.size()) return false;
  ++pos;
  return true;
}

// The lines of Wine's registry text, from memory or read from a file through a fixed buffer.
// A line is handed out without its '\n' and one trailing '\r', and stays valid until the next
// call. From a file, a line longer than the limit ends the reading as a failure.
class WineLines {
 public:
  explicit WineLines(std::string_view text)
      : next_(text.data()), end_(text.data() + text.size()), maxLine_(text.size()) {}
  WineLines(int fd, size_t maxLine)
      : fd_(fd), buffer_(std::make_unique<char[]>(kChunk)), maxLine_(maxLine) {}

  bool Next(std::string_view& line) {
    partial_.clear();
    for (;;) {
      const void* found =
          next_ < end_ ? std::memchr(next_, '\n', static_cast<size_t>(end_ - next_)) : nullptr;
      if (found != nullptr) {
        const auto length = static_cast<size_t>(static_cast<const char*>(found) - next_);
        if (partial_.empty()) {
          line = std::string_view(next_, length);
        } else {
          if (!Append(length)) return false;
          line = partial_;
        }
        next_ += length + 1;
        if (line.size() > maxLine_) return Fail();
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
      }
      if (!Append(static_cast<size_t>(end_ - next_))) return false;
      next_ = end_;
      if (!Refill()) break;
    }
    // The last line, when the text does not end with a line break.
    if (failed_ || partial_.empty()) return false;
    line = partial_;
    if (line.back() == '\r') line.remove_suffix(1);
    return true;
  }

  // The next line that holds more than spaces, without the spaces it starts with: the reader
  // skips the others, and runs of blank lines are passed over without being handed out.
  bool NextContent(std::string_view& line) {
    for (;;) {
      while (next_ < end_ && (*next_ == '\n' || IsSpace(*next_))) ++next_;
      if (next_ < end_) return Next(line);
      if (!Refill()) return false;
    }
  }

  bool Failed() const { return failed_; }

 private:
  static constexpr size_t kChunk = 64 << 10;

  bool Append(size_t length) {
    if (partial_.size() + length > maxLine_) return Fail();
    if (length > 0) partial_.append(next_, length);
    return true;
  }

  bool Refill() {
    if (fd_ < 0 || failed_) return false;
    for (;;) {
      const ssize_t got = read(fd_, buffer_.get(), kChunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return Fail();
      next_ = buffer_.get();
      end_ = next_ + got;
      return got > 0;
    }
  }

  bool Fail() {
    failed_ = true;
    next_ = end_;
    return false;
  }

  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  size_t maxLine_;
  std::string partial_;  // a line that runs past the end of the buffer
  bool failed_ = false;
};

// What the kept keys may still take, in bytes; a value or key counts this much beyond its text.
constexpr size_t kEntryCost = 64;

// Comma-separated hex bytes, continued on the next line after a trailing backslash. With no
// `bytes` they are only read past; `bytes` never grows beyond `limit` (`tooLarge` then).
bool ParseHexBytes(WineLines& lines, std::string_view line, size_t pos, std::string* bytes,
                   size_t limit, bool& tooLarge) {
  for (;;) {
    while (pos < line.size() && HexDigitValue(line[pos]) >= 0) {
      unsigned value = 0;
      while (pos < line.size() && HexDigitValue(line[pos]) >= 0) {
        value = value * 16 + static_cast<unsigned>(HexDigitValue(line[pos++]));
        if (value > 0xFF) return false;
      }
      if (bytes != nullptr) {
        if (bytes->size() >= limit) {
          tooLarge = true;
          return false;
        }
        *bytes += static_cast<char>(value);
      }
      SkipSpaces(line, pos);
      if (pos < line.size() && line[pos] == ',') ++pos;
      SkipSpaces(line, pos);
    }
    SkipSpaces(line, pos);
    if (pos == line.size()) return true;
    if (line[pos] != '\\' || !lines.Next(line)) return false;
    pos = 0;
    SkipSpaces(line, pos);
  }
}

std::optional<uint32_t> ParseHexNumber(std::string_view s, size_t& pos) {
  const size_t start = pos;
  uint32_t value = 0;
  while (pos < s.size() && HexDigitValue(s[pos]) >= 0 && pos - start < 8) {
    value = value * 16 + static_cast<uint32_t>(HexDigitValue(s[pos++]));
  }
  if (pos == start || (pos < s.size() && HexDigitValue(s[pos]) >= 0)) return std::nullopt;
  return value;
}

bool IsStringType(uint32_t type) {
  return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

// Where the values of the key being read go: nowhere for a key that is not kept.
struct ValueSink {
  RegistryHive* hive = nullptr;
  AnsiString keyPath;
  size_t* budget = nullptr;  // bytes the kept values may still take
  bool tooLarge = false;

  bool Take(size_t bytes) {
    if (bytes > *budget) {
      tooLarge = true;
      return false;
    }
    *budget -= bytes;
    return true;
  }
  void Set(const AnsiString& name, uint32_t type, std::string data) {
    if (Take(name.size() + data.size() + kEntryCost)) {
      hive->SetValue(keyPath, name, type, std::move(data));
    }
  }
};

// One value line (and its continuation lines); false when malformed, which skips the value. A
// value of a key that is not kept is read just as far, so the same lines follow it.
bool ParseWineValue(WineLines& lines, std::string_view line, size_t pos, ValueSink& sink) {
  const bool keep = sink.hive != nullptr;
  std::u16string parsedName;
  if (line[pos] == '@') {
    ++pos;
  } else {
    ++pos;
    if (!ParseWineString(line, pos, '"', keep ? &parsedName : nullptr)) return false;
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
  static constexpr Tag kStringTags[] = {
      {"\"", kRegSz}, {"str:\"", kRegSz}, {"str(2):\"", kRegExpandSz}, {"str(7):\"", kRegMultiSz}};
  for (const Tag& tag : kStringTags) {
    if (!rest.starts_with(tag.text)) continue;
    if (!keep) return true;  // one line, whatever it holds
    pos += tag.text.size();
    std::u16string text;
    if (!ParseWineString(line, pos, '"', &text)) return false;
    text += u'\0';  // Wine keeps the terminator as part of the value
    sink.Set(Utf16ToCp932(parsedName), tag.type, Utf16ToCp932(text));
    return true;
  }
  if (rest.starts_with("dword:")) {
    if (!keep) return true;
    pos += 6;
    std::optional<uint32_t> number = ParseHexNumber(line, pos);
    SkipSpaces(line, pos);
    if (!number || pos != line.size()) return false;
    std::string data(4, '\0');
    for (size_t i = 0; i < 4; ++i) data[i] = static_cast<char>((*number >> (8 * i)) & 0xFF);
    sink.Set(Utf16ToCp932(parsedName), kRegDword, std::move(data));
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
    type = *number;
  } else {
    return false;
  }
  // The name is converted before the next lines are read: `line` then points at nothing.
  const AnsiString name = keep ? Utf16ToCp932(parsedName) : AnsiString();
  std::string bytes;
  if (!ParseHexBytes(lines, line, pos, keep ? &bytes : nullptr, keep ? *sink.budget : 0,
                     sink.tooLarge)) {
    return false;
  }
  if (!keep) return true;
  if (IsStringType(type)) {
    // Text Wine could not write as a string is UTF-16LE; the A call still converts it.
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    bytes = Utf16ToCp932(units);
  }
  sink.Set(name, type, std::move(bytes));
  return true;
}

// The whole text, line by line; only the keys `keep` accepts (every key without one) are stored.
std::optional<WineHive> ParseWineLines(WineLines& lines, const WineKeyFilter* keep,
                                       size_t maxKeptBytes) {
  std::string_view line;
  if (!lines.Next(line) || line != kWineHeader) return std::nullopt;

  WineHive result;
  size_t budget = maxKeptBytes;
  bool inKey = false;  // after a key line that could be read, kept or not
  ValueSink sink;
  sink.budget = &budget;
  while (lines.NextContent(line)) {
    size_t pos = 0;
    switch (line[pos]) {
      case '[': {
        ++pos;
        std::u16string name;
        inKey = ParseWineString(line, pos, ']', &name);
        sink.hive = nullptr;
        if (!inKey) break;
        const AnsiString path = Utf16ToCp932(name);
        if (keep != nullptr && !(*keep)(path)) break;
        if (!sink.Take(path.size() + kEntryCost)) return std::nullopt;
        sink.keyPath = result.hive.AddKey(path).path;
        sink.hive = &result.hive;
        break;
      }
      case '@':
      case '"':
        if (inKey) ParseWineValue(lines, line, pos, sink);
        if (sink.tooLarge) return std::nullopt;
        break;
      case '#':
        if (!inKey && line.substr(pos).starts_with("#arch=")) {
          result.win64 = line.substr(pos + 6) == "win64";
        }
        break;
      default:  // ';' comments and anything Wine would not recognise either
        break;
    }
  }
  if (lines.Failed()) return std::nullopt;
  return result;
}

// The entry of `folder` that `name` means: itself if it exists, else the one that differs only
// in ASCII letter case, else `name` unchanged (the path may not exist yet).
std::string ResolveComponent(const std::string& folder, const std::string& name) {
  struct stat info {};
  if (lstat((folder + "/" + name).c_str(), &info) == 0) return name;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return name;
  while (const dirent* entry = readdir(dir.get())) {
    if (EqualsIgnoringAsciiCase(entry->d_name, name)) return entry->d_name;
  }
  return name;
}

}  // namespace

std::optional<WineHive> ParseWineRegistry(std::string_view text) {
  WineLines lines(text);
  return ParseWineLines(lines, nullptr, std::numeric_limits<size_t>::max());
}

std::optional<WineHive> ParseWineRegistry(std::string_view text, const WineKeyFilter& keep) {
  WineLines lines(text);
  return ParseWineLines(lines, &keep, std::numeric_limits<size_t>::max());
}

std::optional<WineHive> ReadWineRegistryFile(const std::string& path, const WineKeyFilter& keep) {
  // A FIFO or device there would block or never end; it is not looked into at all.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileSize) {
    return std::nullopt;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<WineHive> result;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    WineLines lines(fd, kMaxLine);
    result = ParseWineLines(lines, &keep, kMaxKeptBytes);
  }
  close(fd);
  return result;
}


std::optional<AnsiString> WinePathToNative(const AnsiString& windowsPath,
                                           const std::string& prefix) {
  const std::optional<std::string> utf8 = Cp932ToUtf8Strict(windowsPath);
  if (!utf8 || utf8->find('\0') != std::string::npos || utf8->size() < 3) return std::nullopt;
  const char letter = (*utf8)[0];
  const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  if (!isLetter || (*utf8)[1] != ':' || ((*utf8)[2] != '\\' && (*utf8)[2] != '/')) {
    return std::nullopt;
  }
  const std::string link = prefix + "/dosdevices/" + AsciiLower(letter) + ":";
  const std::unique_ptr<char, void (*)(void*)> target(realpath(link.c_str(), nullptr), free);
  if (!target) return std::nullopt;

  // Windows takes '/' as a separator too, and resolves "." and ".." by name, never above the drive.
  std::vector<std::string> parts;
  size_t start = 3;
  while (start <= utf8->size()) {
    size_t end = utf8->find_first_of("\\/", start);
    if (end == std::string::npos) end = utf8->size();
    const std::string part = utf8->substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string native = target.get();
  for (const std::string& part : parts) {
    const std::string resolved = ResolveComponent(native, part);
    if (native != "/") native += '/';
    native += resolved;
  }
  AnsiString path = PathToCp932(native);
  // A folder the program's text cannot name exactly is no folder it can use.
  if (path.find('?') != AnsiString::npos) return std::nullopt;
  return path;
}
