#pragma once

// Fixed tables of the editor: item names and counts, the calendar's month tables and the
// weekday names. Built once by static initialisation, before the main window exists.

#include <array>
#include <cstdint>

#include "services/ansi_string.h"

constexpr int kCategoryCount = 7;
constexpr int kRowsPerCategory = 5;
constexpr int kHeroineCount = 13;

// Items per category, in category order; 24 in all.
constexpr std::array<int32_t, kCategoryCount> ItemCounts = {5, 2, 4, 4, 3, 4, 2};

// Entry 5 × category + slot; the slots past a category's count hold empty names.
extern const std::array<AnsiString, kCategoryCount * kRowsPerCategory> ItemNames;

// Indexed by month 0..12; entry 0 stands for no month set yet.
constexpr std::array<int32_t, 13> MonthDays = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::array<int32_t, 13> MonthDayLimits = {0,  32, 29, 32, 31, 32, 31,
                                                    32, 32, 31, 32, 31, 32};
// Weekday of day 1 of the month, minus one, modulo 7: day d falls on (d + offset) mod 7.
constexpr std::array<int32_t, 13> WeekdayOffsets = {0, 2, 5, 5, 0, 2, 5, 0, 3, 6, 1, 4, 6};

// "日" (Sunday) to "土" (Saturday).
extern const std::array<AnsiString, 7> WeekdayNames;
