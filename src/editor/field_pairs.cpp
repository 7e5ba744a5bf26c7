/*
 * Keeps each numbered edit box and its spinner in step. A spinner click writes the position into
 * the box, and a change of the box parses the text, clamps it and writes the clamped value back
 * into both. ClampText does the parsing for every pair, the calendar's pairs included. StorePlain
 * uses the spinner's own range, and StoreMoney scales the money pair by a hundred.
 */
#include <string>

#include "app/form.h"
#include "editor/field_rules.h"

// The box shows position times scale, so the money spinner at 123 shows 12300; the box then takes
// the focus.
void ShowPosition(TMaskEdit& edit, const TUpDown& spinner, int32_t scale) {
  edit.SetText(std::to_string(spinner.Position() * scale));
  edit.SetFocus();
}

// The box is rewritten from the spinner's position after it is set, so the typed text is replaced
// by the value actually kept.
void StoreText(const TForm1& form, TMaskEdit& edit, TUpDown& spinner, int32_t low, int32_t high) {
  spinner.SetPosition(form.ClampText(edit.Text(), low, high));
  edit.SetText(std::to_string(spinner.Position()));
}

namespace {

// The money pair holds hundreds: its spinner counts them, its box shows the amount.
constexpr int32_t kMoneyUnit = 100;

// Heroine values and item rows: the spinner's own range is the value's range.
void StorePlain(const TForm1& form, TMaskEdit& edit, TUpDown& spinner) {
  StoreText(form, edit, spinner, spinner.Min(), spinner.Max());
}

// Any typed amount is cut down to a whole number of hundreds at once.
void StoreMoney(const TForm1& form, TMaskEdit& edit, TUpDown& spinner) {
  // Only the upper bound is scaled. With Min 0 and Max 500, typing 12345 stays within 0..50000,
  // the spinner takes 123 and the box shows 12300.
  const int32_t money = form.ClampText(edit.Text(), spinner.Min(), spinner.Max() * kMoneyUnit);
  spinner.SetPosition(money / kMoneyUnit);
  edit.SetText(std::to_string(spinner.Position() * kMoneyUnit));
}

}  // namespace

// The rule of the C library's atol, its 32-bit multiply-add wrapping round on a long run of
// digits (as it always has) rather than overflowing; then held to low..high, high first.
int32_t TForm1::ClampText(const AnsiString& text, int32_t low, int32_t high) const {
  // Empty text gives 0 at once, without applying the low..high bounds.
  if (text.empty()) return 0;
  size_t at = 0;
  const auto byteAt = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  // Skips leading spaces and the bytes from tab through carriage return, as isspace does in the C
  // locale.
  while (at < text.size() && (byteAt(at) == ' ' || (byteAt(at) >= '\t' && byteAt(at) <= '\r'))) {
    ++at;
  }
  bool negative = false;
  // At most one sign is read.
  if (at < text.size() && (byteAt(at) == '+' || byteAt(at) == '-')) {
    negative = byteAt(at) == '-';
    ++at;
  }
  uint32_t magnitude = 0;
  // Parsing stops at the first non-digit, so 12ab gives 12 and abc gives 0.
  for (; at < text.size() && byteAt(at) >= '0' && byteAt(at) <= '9'; ++at) {
    // Unsigned arithmetic wraps modulo 2^32, so 4294967297 gives 1.
    magnitude = magnitude * 10u + static_cast<uint32_t>(byteAt(at) - '0');
  }
  // Negation also wraps, so -5 becomes 4294967291 here and -5 again after the cast below.
  if (negative) magnitude = 0u - magnitude;
  const auto value = static_cast<int32_t>(magnitude);  // wraps, as a 32-bit int does
  // With low 0 and high 10, an input of 15 gives 10 and an input of -5 gives 0.
  if (value > high) return high;
  if (value < low) return low;
  return value;
}

// Each spinner click shows the new position in its box.
void TForm1::UpDown1Click(TObject*, TUDBtnType) { ShowPosition(MaskEdit1, UpDown1); }
void TForm1::UpDown2Click(TObject*, TUDBtnType) { ShowPosition(MaskEdit2, UpDown2); }
void TForm1::UpDown3Click(TObject*, TUDBtnType) { ShowPosition(MaskEdit3, UpDown3); }
void TForm1::UpDown4Click(TObject*, TUDBtnType) { ShowPosition(MaskEdit4, UpDown4); }
void TForm1::UpDown5Click(TObject*, TUDBtnType) { ShowPosition(MaskEdit5, UpDown5); }
void TForm1::UpDown6Click(TObject*, TUDBtnType) { ShowPosition(MaskEdit6, UpDown6); }
void TForm1::UpDown7Click(TObject*, TUDBtnType) { ShowPosition(MaskEdit7, UpDown7); }
void TForm1::UpDown8Click(TObject*, TUDBtnType) { ShowPosition(MaskEdit8, UpDown8); }
void TForm1::UpDown9Click(TObject*, TUDBtnType) { ShowPosition(MaskEdit9, UpDown9); }
void TForm1::UpDown10Click(TObject*, TUDBtnType) { ShowPosition(MaskEdit10, UpDown10); }
void TForm1::UpDown11Click(TObject*, TUDBtnType) { ShowPosition(MaskEdit11, UpDown11); }
void TForm1::UpDown12Click(TObject*, TUDBtnType) { ShowPosition(MaskEdit12, UpDown12); }
void TForm1::UpDown13Click(TObject*, TUDBtnType) { ShowPosition(MaskEdit13, UpDown13); }
// The money box shows the spinner's hundreds as an amount.
void TForm1::UpDown18Click(TObject*, TUDBtnType) { ShowPosition(MaskEdit18, UpDown18, kMoneyUnit); }
void TForm1::UpDown19Click(TObject*, TUDBtnType) { ShowPosition(MaskEdit19, UpDown19); }
void TForm1::UpDown20Click(TObject*, TUDBtnType) { ShowPosition(MaskEdit20, UpDown20); }
void TForm1::UpDown21Click(TObject*, TUDBtnType) { ShowPosition(MaskEdit21, UpDown21); }
void TForm1::UpDown22Click(TObject*, TUDBtnType) { ShowPosition(MaskEdit22, UpDown22); }
void TForm1::UpDown23Click(TObject*, TUDBtnType) { ShowPosition(MaskEdit23, UpDown23); }

// Each change of a box stores its clamped value into its spinner.
void TForm1::MaskEdit1Change(TObject*) { StorePlain(*this, MaskEdit1, UpDown1); }
void TForm1::MaskEdit2Change(TObject*) { StorePlain(*this, MaskEdit2, UpDown2); }
void TForm1::MaskEdit3Change(TObject*) { StorePlain(*this, MaskEdit3, UpDown3); }
void TForm1::MaskEdit4Change(TObject*) { StorePlain(*this, MaskEdit4, UpDown4); }
void TForm1::MaskEdit5Change(TObject*) { StorePlain(*this, MaskEdit5, UpDown5); }
void TForm1::MaskEdit6Change(TObject*) { StorePlain(*this, MaskEdit6, UpDown6); }
void TForm1::MaskEdit7Change(TObject*) { StorePlain(*this, MaskEdit7, UpDown7); }
void TForm1::MaskEdit8Change(TObject*) { StorePlain(*this, MaskEdit8, UpDown8); }
void TForm1::MaskEdit9Change(TObject*) { StorePlain(*this, MaskEdit9, UpDown9); }
void TForm1::MaskEdit10Change(TObject*) { StorePlain(*this, MaskEdit10, UpDown10); }
void TForm1::MaskEdit11Change(TObject*) { StorePlain(*this, MaskEdit11, UpDown11); }
void TForm1::MaskEdit12Change(TObject*) { StorePlain(*this, MaskEdit12, UpDown12); }
void TForm1::MaskEdit13Change(TObject*) { StorePlain(*this, MaskEdit13, UpDown13); }
// Also the name box's change handler: a name typed before any save is open shows money 0.
void TForm1::MaskEdit18Change(TObject*) { StoreMoney(*this, MaskEdit18, UpDown18); }
// The item-row boxes follow the same plain rule as the heroine boxes.
void TForm1::MaskEdit19Change(TObject*) { StorePlain(*this, MaskEdit19, UpDown19); }
void TForm1::MaskEdit20Change(TObject*) { StorePlain(*this, MaskEdit20, UpDown20); }
void TForm1::MaskEdit21Change(TObject*) { StorePlain(*this, MaskEdit21, UpDown21); }
void TForm1::MaskEdit22Change(TObject*) { StorePlain(*this, MaskEdit22, UpDown22); }
void TForm1::MaskEdit23Change(TObject*) { StorePlain(*this, MaskEdit23, UpDown23); }
