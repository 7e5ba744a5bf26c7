#pragma once

// What an edit box shows of the code page 932 bytes its control holds, one character at a time,
// so that a user's edit keeps the exact bytes of every character it leaves alone (bytes that are
// no valid code page 932 too: they only show as U+FFFD) and converts only what the user changed.
// Shared by the Qt and the Win32 views, which both hold text as UTF-16.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/ansi_string.h"

class ShownText {
 public:
  // Takes `bytes` as the text shown: a lead byte and its trail byte are one character; any
  // other byte is one, shown as U+FFFD when code page 932 has no character for it.
  void Show(const AnsiString& bytes);
  const AnsiString& Bytes() const { return bytes_; }
  const std::u16string& Text() const { return text_; }

  // The bytes the box would hold if the user turned the text shown into `proposed`: the changed
  // part widened to whole characters and converted, the rest as it was. Nothing when the
  // changed part has a character code page 932 does not hold (a lone surrogate included).
  std::optional<AnsiString> Proposed(std::u16string_view proposed) const;

 private:
  struct Character {
    AnsiString bytes;
    std::u16string text;  // how it shows
  };
  AnsiString bytes_;
  std::u16string text_;
  std::vector<Character> characters_;
};
