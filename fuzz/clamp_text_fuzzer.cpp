// ClampText on any text and any range, against a reference written here from the rule itself;
// and the same text typed into a field pair, whose change rule must settle on a value in range
// and show exactly that value.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fields/field_rules.h"
#include "form/editor_form.h"
#include "fuzz_support.h"
#include "support/fake_dialogs.h"
#include "support/test_places.h"
#include "widgets/application.h"

namespace {

using fuzz::Check;

// The atol rule with a 32-bit accumulator that wraps, then the clamp with high tested first.
int32_t ReferenceClamp(const std::string& text, int32_t low, int32_t high, size_t& digitCount) {
  digitCount = 0;
  if (text.empty()) return 0;
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || (text[at] >= 0x09 && text[at] <= 0x0D))) ++at;
  int sign = 1;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) sign = text[at++] == '-' ? -1 : 1;
  uint64_t value = 0;  // kept modulo 2^32, which is what a wrapping 32-bit int holds
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digitCount) {
    value = (value * 10 + static_cast<uint64_t>(text[at] - '0')) & 0xFFFFFFFFu;
  }
  if (sign < 0) value = (0x100000000u - value) & 0xFFFFFFFFu;
  const int32_t v = value >= 0x80000000u
                        ? static_cast<int32_t>(static_cast<int64_t>(value) - 0x100000000LL)
                        : static_cast<int32_t>(value);
  if (v > high) return high;
  if (v < low) return low;
  return v;
}

struct Harness {
  Harness() : folder(fuzz::MakeScratchFolder()) {
    application.SetMessageBoxRunner(&boxes);
    form = std::make_unique<EditorForm>(application);
  }
  std::string folder;
  TApplication application{PlacesUnder(folder)};
  RecordingMessageBoxes boxes;
  std::unique_ptr<EditorForm> form;
};

int32_t Int32At(const uint8_t* data) {
  uint32_t bits = 0;
  std::memcpy(&bits, data, sizeof bits);
  return static_cast<int32_t>(bits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness* harness = new Harness;
  EditorForm& form = *harness->form;
  if (size < 9) return 0;
  // Bytes 0..7: a range; byte 8: which pair to type into; the rest: the text.
  const int32_t low = Int32At(data);
  const int32_t high = Int32At(data + 4);
  const uint8_t pairChoice = data[8];
  const std::string text(reinterpret_cast<const char*>(data + 9), size - 9);

  size_t digits = 0;
  const int32_t expected = ReferenceClamp(text, low, high, digits);
  Check(ClampText(text, low, high) == expected, "ClampText matches the reference");
  // The ranges the pairs really use.
  for (const auto& [lo, hi] : {std::pair{0, 255}, {1, 12}, {0, 23}, {0, 999900}, {1, 31}}) {
    Check(ClampText(text, lo, hi) == ReferenceClamp(text, lo, hi, digits),
          "ClampText matches the reference on a pair's range");
  }
  // Where the digits are few enough for the C library not to saturate, its strtoll is a second,
  // independent reference (the text up to a NUL, as the C library sees it).
  if (digits <= 18 && !text.empty()) {
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == 0) {
      const auto wrapped = static_cast<int32_t>(static_cast<uint32_t>(parsed));
      const int32_t clamped = wrapped > high ? high : (wrapped < low ? low : wrapped);
      const bool cutByNul = std::strlen(text.c_str()) != text.size();
      if (!cutByNul) Check(ClampText(text, low, high) == clamped, "ClampText agrees with strtoll");
    }
  }

  // Typed into a pair: the box settles on the decimal text of its spinner's position.
  const size_t pair = pairChoice % 24;  // 23: the name box, which runs the money pair's rule
  if (pair == 23) {
    const bool changed = form.NameEdit.Text() != text;
    form.NameEdit.UserSetText(text);
    Check(form.NameEdit.Text() == text, "the name box keeps what was typed");
    // The money pair's rule runs only on a change of the name.
    Check(!changed || form.Money.Edit.Text() == std::to_string(form.Money.Spin.Position() * 100),
          "the money box shows its spinner");
    return 0;
  }
  TMaskEdit& edit = form.FieldPairs()[pair]->Edit;
  TUpDown& spinner = form.FieldPairs()[pair]->Spin;
  const AnsiString before = edit.Text();
  const int16_t positionBefore = spinner.Position();
  edit.UserSetText(text);
  if (text == before) {
    // The same text raises no change event: nothing moves (a box never typed into stays empty).
    Check(edit.Text() == before && spinner.Position() == positionBefore, "no change, no rule");
    return 0;
  }
  const int scale = pair == 17 ? 100 : 1;
  Check(edit.Text() == std::to_string(spinner.Position() * scale), "the box shows its spinner");
  const bool sentinels = pair >= 13 && pair <= 16;  // month, day, hour, minute
  const int lowest = sentinels ? spinner.Min() + 1 : spinner.Min();
  const int highest = sentinels ? spinner.Max() - 1 : spinner.Max();
  Check(spinner.Position() >= lowest && spinner.Position() <= highest, "the value is in range");
  return 0;
}
