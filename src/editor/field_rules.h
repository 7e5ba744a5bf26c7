#pragma once

// The click and change rules every field pair shares. The pairs' handlers in
// field_pairs.cpp and calendar.cpp are one-line calls of these.

#include <cstdint>

#include "app/form.h"

// Click rule: the spinner's position, times `scale`, goes into the box as decimal text (the
// box's change rule runs inside that write when the text differs), then the focus goes there.
void ShowPosition(TMaskEdit& edit, const TUpDown& spinner, int32_t scale = 1);

// Change rule: the box's text, clamped to low..high, becomes the spinner's position, and the
// position's decimal text is written back. A write-back that differs raises the box's change
// event again, nested inside this call.
void StoreText(const TForm1& form, TMaskEdit& edit, TUpDown& spinner, int32_t low, int32_t high);
