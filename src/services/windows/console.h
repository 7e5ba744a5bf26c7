#pragma once

// The edge of a Windows console program: its arguments, which Windows keeps in UTF-16, and its
// standard output and error, which must carry the same bytes as on Linux. Windows only.

#include <windows.h>

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

// The arguments after the program's name, in UTF-8 as the program takes them everywhere. A lone
// surrogate (a name no code page holds) becomes U+FFFD, which no file name then matches.
std::vector<std::string> Utf8Arguments(int argc, const wchar_t* const* argv);

// One standard stream (STD_OUTPUT_HANDLE or STD_ERROR_HANDLE) as a std::ostream of UTF-8 text.
// Redirected to a file or a pipe it takes the bytes as they are, line feeds unchanged; shown in a
// console it hands the text to the console as UTF-16 (WriteConsoleW), one line at a time, so it
// reads right whatever the console's code page is and leaves that code page alone.
class StandardStream {
 public:
  explicit StandardStream(DWORD which);
  ~StandardStream();
  StandardStream(const StandardStream&) = delete;
  StandardStream& operator=(const StandardStream&) = delete;

  std::ostream& Stream() { return stream_; }

 private:
  class ConsoleBuffer : public std::streambuf {
   public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}

   protected:
    int_type overflow(int_type c) override;
    int sync() override;

   private:
    bool Flush();
    HANDLE console_;
    std::string pending_;  // UTF-8 not yet written; ends inside a character at most
  };

  std::unique_ptr<ConsoleBuffer> buffer_;  // none when the stream is no console
  std::ostream stream_;
};
