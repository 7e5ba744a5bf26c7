#include "services/windows/console.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>

#include "services/utf8.h"
#include "services/windows/windows_text.h"

std::vector<std::string> Utf8Arguments(int argc, const wchar_t* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(WideToUtf8(argv[i]));
  return args;
}

namespace {

// A console, not a file or a pipe: only a console answers GetConsoleMode.
HANDLE ConsoleOf(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  if (GetFileType(handle) != FILE_TYPE_CHAR || !GetConsoleMode(handle, &mode)) return nullptr;
  return handle;
}

std::streambuf* RedirectedBuffer(DWORD which) {
  FILE* file = which == STD_ERROR_HANDLE ? stderr : stdout;
  // Text mode would write "\r\n" for each line feed: scripts and files get Linux's bytes. A
  // stream the program was started without has no descriptor to set.
  if (_fileno(file) >= 0) _setmode(_fileno(file), _O_BINARY);
  return (which == STD_ERROR_HANDLE ? std::cerr : std::cout).rdbuf();
}

}  // namespace

StandardStream::StandardStream(DWORD which)
    : buffer_([which]() -> std::unique_ptr<ConsoleBuffer> {
        const HANDLE console = ConsoleOf(which);
        return console != nullptr ? std::make_unique<ConsoleBuffer>(console) : nullptr;
      }()),
      stream_(buffer_ ? static_cast<std::streambuf*>(buffer_.get()) : RedirectedBuffer(which)) {}

StandardStream::~StandardStream() { stream_.flush(); }

StandardStream::ConsoleBuffer::int_type StandardStream::ConsoleBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return Flush() ? 0 : traits_type::eof();
  pending_ += traits_type::to_char_type(c);
  // Line by line, as a terminal shows standard output on Linux; a long line in pieces.
  if (c == '\n' || pending_.size() >= 4096) {
    if (!Flush()) return traits_type::eof();
  }
  return c;
}

int StandardStream::ConsoleBuffer::sync() { return Flush() ? 0 : -1; }

bool StandardStream::ConsoleBuffer::Flush() {
  // A character cut at the end waits for its other bytes; broken UTF-8 is shown as U+FFFD.
  size_t complete = pending_.size();
  for (size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
    const auto byte = static_cast<unsigned char>(pending_[pending_.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    const size_t wanted = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (wanted > back) complete = pending_.size() - back;
    break;
  }
  const std::optional<std::wstring> wide =
      Utf8ToWide(ReplaceInvalidUtf8(std::string_view(pending_).substr(0, complete)));
  pending_.erase(0, complete);
  if (!wide) return false;
  for (size_t at = 0; at < wide->size();) {
    const DWORD ask = static_cast<DWORD>(std::min<size_t>(wide->size() - at, 8192));
    DWORD written = 0;
    if (!WriteConsoleW(console_, wide->data() + at, ask, &written, nullptr) || written == 0) {
      return false;
    }
    at += written;
  }
  return true;
}
