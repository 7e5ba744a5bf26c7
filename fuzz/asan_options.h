#pragma once

// For the fuzzers whose every input makes a save image (kilobytes) or more: AddressSanitizer's
// quarantine of freed blocks and its fill of new ones would cost more than the code under test,
// and make every block fresh memory. Overflows are found all the same, and a block freed
// shortly before is still caught when used. Include in one file of the target only.

extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=1:max_malloc_fill_size=0";
}
