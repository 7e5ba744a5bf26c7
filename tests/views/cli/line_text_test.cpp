#include "views/cli/line_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

struct LineCase {
  const char* what;
  std::string input;
  std::string expected;
};

TEST(LineText, EscapesControlsAndKeepsOrdinaryText) {
  const LineCase cases[] = {
      {"plain", "/home/ユウキ/Flag01", "/home/ユウキ/Flag01"},
      {"newline, return, tab", "a\nb\rc\td", "a\\nb\\rc\\td"},
      {"escape sequence", "\x1b[2J", "\\x1b[2J"},
      {"NUL and DEL", std::string("\0\x7f", 2), "\\x00\\x7f"},
      {"C1 controls", "\xC2\x80\xC2\x85\xC2\x9B\xC2\x9F", "\\x80\\x85\\x9b\\x9f"},
      {"no-break space is text", "\xC2\xA0", "\xC2\xA0"},
      {"Windows path keeps its backslashes", "C:\\Games\\Tolvane\\Flag01",
       "C:\\Games\\Tolvane\\Flag01"},
      {"yen sign of code page 932", "\\100", "\\100"},
      {"backslash that would read as an escape", "C:\\new\\x\\t", "C:\\\\new\\\\x\\\\t"},
      {"two backslashes", "a\\\\b", "a\\\\\\b"},
      {"backslash before a control", "\\\n", "\\\\\\n"},
      {"backslash at the end", "a\\", "a\\"},
      {"stray bytes pass", "\x85\xFF", "\x85\xFF"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LineText(c.input), c.expected);
  }
}

// Reads the escapes back: \\ a backslash, \n \r \t, \xHH the control character HH (C1 ones
// as UTF-8), and a backslash before anything else stands for itself.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[i + 1];
    if (next == '\\') {
      out += '\\';
    } else if (next == 'n' || next == 'r' || next == 't') {
      out += next == 'n' ? '\n' : next == 'r' ? '\r' : '\t';
    } else if (next == 'x' && i + 3 < text.size()) {
      const int code = static_cast<int>(std::strtol(text.substr(i + 2, 2).c_str(), nullptr, 16));
      if (code >= 0x80) out += '\xC2';
      out += static_cast<char>(code);
      i += 2;
    } else {
      out += '\\';
      continue;
    }
    ++i;
  }
  return out;
}

// Whatever the text, the line holds no control character and reads back as the text.
TEST(LineText, NoTextForgesALineAndEveryLineReadsBack) {
  const std::string alphabet[] = {"\\", "n",  "r",    "t",    "x",        "1",  "b",  "\n",
                                  "\r", "\t", "\x1b", "\x7f", "\xC2\x85", "ユ", "C:", "\xC2"};
  std::mt19937 random(20240601);
  std::uniform_int_distribution<size_t> pick(0, std::size(alphabet) - 1);
  std::uniform_int_distribution<int> length(0, 12);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += alphabet[pick(random)];
    const std::string line = LineText(text);
    SCOPED_TRACE(text);
    for (const char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << line;
    }
    ASSERT_EQ(line.find("\xC2\x85"), std::string::npos) << line;
    ASSERT_EQ(Unescape(line), text) << line;
  }
}

}  // namespace
