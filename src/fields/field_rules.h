#pragma once

// The rules every field pair follows, each written once; the field table (field_table.h) says
// which field follows which. They work on the controls only; the calendar rules that tie several
// pairs together (the day following the month, the weekday following the date) are the form's.

#include <cstdint>

#include "services/ansi_string.h"
#include "widgets/controls.h"

// What a field does with a spinner step and with typed text.
enum class FieldRule {
  Clamp,     // heroines and item counts: the spinner's range is the value's range
  Hundreds,  // money: the spinner counts hundreds, the box shows the amount
  Month,     // wraps round within its sentinels; the day's range follows it
  Day,       // wraps round 1..the month's days; the weekday follows the date
  Wrap,      // hour, minute: wrap round within the sentinels
  Text,      // a box with no spinner (the name): its text is the value
};

// The money pair holds hundreds: its spinner counts them, its box shows the amount.
inline constexpr int32_t kMoneyUnit = 100;

// Typed text as a number: the rule of the C library's atol, its 32-bit multiply-add wrapping
// round on a long run of digits (as it always has) rather than overflowing; then held to
// low..high, high first. An empty text is 0.
int32_t ClampText(const AnsiString& text, int32_t low, int32_t high);

// Click rule: the spinner's position, times `scale`, goes into the box as decimal text (the
// box's change rule runs inside that write when the text differs), then the focus goes there.
void ShowPosition(TMaskEdit& edit, const TUpDown& spinner, int32_t scale = 1);

// Change rule: the box's text, clamped to low..high, becomes the spinner's position, and the
// position's decimal text is written back. A write-back that differs raises the box's change
// event again, nested inside this call.
void StoreText(TMaskEdit& edit, TUpDown& spinner, int32_t low, int32_t high);

// Clamp: the spinner's own range is the value's range (heroines, item counts).
void StoreClamped(TMaskEdit& edit, TUpDown& spinner);

// Hundreds: any typed amount is cut down to a whole number of hundreds at once (money).
void StoreHundreds(TMaskEdit& edit, TUpDown& spinner);

// Wrap with sentinels: Min and Max of the spinner lie one step outside the valid values, so a
// typed value is held inside them (month, day, hour, minute)...
void StoreWithinSentinels(TMaskEdit& edit, TUpDown& spinner);
// ...and a step that lands on a sentinel goes round to the other end: onto `atMax` from Max,
// onto `atMin` from Min...
void WrapAround(TUpDown& spinner, int atMax, int atMin);
// ...which are the sentinels' inner neighbours, unless a rule knows better (the day).
void WrapWithinSentinels(TUpDown& spinner);

// A value read from a save: its text goes into the box (whose change rule runs when the text
// differs), then the spinner takes the value held to the rule's range, as the box shows it.
void ShowStored(FieldRule rule, TMaskEdit& edit, TUpDown& spinner, int value);
