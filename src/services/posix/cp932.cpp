#include "services/cp932.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <stdexcept>
#include <utility>

#include "services/utf8.h"

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD

// One descriptor per direction and thread: iconv_t carries conversion state and must not be
// shared between threads. Opened by name, so the process locale plays no part.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == kInvalid) throw std::runtime_error("iconv cannot convert code page 932 here");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much of `in` as it can and appends it to `out`; `in` is left at the first
  // byte not converted. Returns 0 when all of it went through, else EILSEQ or EINVAL.
  int Run(std::string_view& in, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[256];
    while (!in.empty()) {
      char* inPtr = const_cast<char*>(in.data());
      size_t inLeft = in.size();
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      const size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      const int error = errno;
      out.append(buffer, static_cast<size_t>(outPtr - buffer));
      in.remove_prefix(in.size() - inLeft);
      if (result != static_cast<size_t>(-1)) continue;
      if (error != E2BIG) return error;
    }
    return 0;
  }

 private:
  static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);
  iconv_t cd_;
};

Converter& ToCp932() {
  thread_local Converter converter("CP932", "UTF-8");
  return converter;
}

Converter& FromCp932() {
  thread_local Converter converter("UTF-8", "CP932");
  return converter;
}

}  // namespace

std::optional<AnsiString> Utf8ToCp932(std::string_view utf8) {
  if (!IsValidUtf8(utf8)) return std::nullopt;
  AnsiString out;
  if (ToCp932().Run(utf8, out) != 0) return std::nullopt;
  return out;
}

AnsiString Utf8ToCp932Lossy(std::string_view utf8) {
  AnsiString out;
  while (!utf8.empty()) {
    // Stop iconv at the first broken sequence so it never judges malformed input itself.
    size_t validLength = 0;
    while (validLength < utf8.size()) {
      const size_t length = Utf8SequenceLength(utf8.substr(validLength));
      if (length == 0) break;
      validLength += length;
    }
    std::string_view valid = utf8.substr(0, validLength);
    ToCp932().Run(valid, out);
    const size_t converted = validLength - valid.size();
    utf8.remove_prefix(converted);
    if (utf8.empty()) break;
    out += '?';
    const size_t skip = Utf8SequenceLength(utf8);
    utf8.remove_prefix(skip == 0 ? 1 : skip);
  }
  return out;
}

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  while (FromCp932().Run(cp932, out) != 0) {
    out += kReplacementUtf8;
    cp932.remove_prefix(1);
  }
  return out;
}

std::optional<std::string> Cp932ToUtf8Strict(std::string_view cp932) {
  std::string out;
  if (FromCp932().Run(cp932, out) != 0) return std::nullopt;
  return out;
}
