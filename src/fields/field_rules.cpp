#include "fields/field_rules.h"

#include <algorithm>
#include <string>

int32_t ClampText(const AnsiString& text, int32_t low, int32_t high) {
  if (text.empty()) return 0;
  size_t at = 0;
  const auto byteAt = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  while (at < text.size() && (byteAt(at) == ' ' || (byteAt(at) >= '\t' && byteAt(at) <= '\r'))) {
    ++at;
  }
  bool negative = false;
  if (at < text.size() && (byteAt(at) == '+' || byteAt(at) == '-')) {
    negative = byteAt(at) == '-';
    ++at;
  }
  uint32_t magnitude = 0;
  for (; at < text.size() && byteAt(at) >= '0' && byteAt(at) <= '9'; ++at) {
    magnitude = magnitude * 10u + static_cast<uint32_t>(byteAt(at) - '0');
  }
  if (negative) magnitude = 0u - magnitude;
  const auto value = static_cast<int32_t>(magnitude);  // wraps, as a 32-bit int does
  if (value > high) return high;
  if (value < low) return low;
  return value;
}

void ShowPosition(TMaskEdit& edit, const TUpDown& spinner, int32_t scale) {
  edit.SetText(std::to_string(spinner.Position() * scale));
  edit.SetFocus();
}

void StoreText(TMaskEdit& edit, TUpDown& spinner, int32_t low, int32_t high) {
  spinner.SetPosition(ClampText(edit.Text(), low, high));
  edit.SetText(std::to_string(spinner.Position()));
}

void StoreClamped(TMaskEdit& edit, TUpDown& spinner) {
  StoreText(edit, spinner, spinner.Min(), spinner.Max());
}

void StoreHundreds(TMaskEdit& edit, TUpDown& spinner) {
  const int32_t money = ClampText(edit.Text(), spinner.Min(), spinner.Max() * kMoneyUnit);
  spinner.SetPosition(money / kMoneyUnit);
  edit.SetText(std::to_string(spinner.Position() * kMoneyUnit));
}

void StoreWithinSentinels(TMaskEdit& edit, TUpDown& spinner) {
  StoreText(edit, spinner, spinner.Min() + 1, spinner.Max() - 1);
}

void WrapAround(TUpDown& spinner, int atMax, int atMin) {
  if (spinner.Position() == spinner.Max()) spinner.SetPosition(atMax);
  if (spinner.Position() == spinner.Min()) spinner.SetPosition(atMin);
}

void WrapWithinSentinels(TUpDown& spinner) {
  WrapAround(spinner, spinner.Min() + 1, spinner.Max() - 1);
}

void ShowStored(FieldRule rule, TMaskEdit& edit, TUpDown& spinner, int value) {
  const bool sentinels =
      rule == FieldRule::Month || rule == FieldRule::Day || rule == FieldRule::Wrap;
  const int inside = sentinels ? 1 : 0;
  edit.SetText(std::to_string(rule == FieldRule::Hundreds ? value * kMoneyUnit : value));
  spinner.SetPosition(std::clamp(value, spinner.Min() + inside, spinner.Max() - inside));
}
