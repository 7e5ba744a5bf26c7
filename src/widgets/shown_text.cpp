#include "widgets/shown_text.h"

#include <algorithm>

#include "services/cp932.h"
#include "services/utf8.h"

void ShownText::Show(const AnsiString& bytes) {
  characters_.clear();
  text_.clear();
  for (size_t i = 0; i < bytes.size();) {
    const size_t length =
        IsCp932LeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
    Character character{bytes.substr(i, length), Utf8ToUtf16(Cp932ToUtf8(bytes.substr(i, length)))};
    text_ += character.text;
    characters_.push_back(std::move(character));
    i += length;
  }
  bytes_ = bytes;
}

std::optional<AnsiString> ShownText::Proposed(std::u16string_view proposed) const {
  const std::u16string& old = text_;
  const size_t common = std::min(old.size(), proposed.size());
  size_t prefix = 0;
  while (prefix < common && old[prefix] == proposed[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < common - prefix &&
         old[old.size() - 1 - suffix] == proposed[proposed.size() - 1 - suffix]) {
    ++suffix;
  }
  // Widen the changed part to whole characters; what lies outside it keeps its bytes.
  AnsiString head;
  size_t headLength = 0;
  size_t first = 0;
  while (first < characters_.size() && headLength + characters_[first].text.size() <= prefix) {
    head += characters_[first].bytes;
    headLength += characters_[first].text.size();
    ++first;
  }
  AnsiString tail;
  size_t tailLength = 0;
  size_t end = characters_.size();
  while (end > first && tailLength + characters_[end - 1].text.size() <= suffix) {
    --end;
    tail.insert(0, characters_[end].bytes);
    tailLength += characters_[end].text.size();
  }
  const std::u16string_view middle =
      proposed.substr(headLength, proposed.size() - headLength - tailLength);
  const std::optional<AnsiString> middleBytes = Utf8ToCp932(Utf16ToUtf8(middle));
  if (!middleBytes) return std::nullopt;
  return head + *middleBytes + tail;
}
