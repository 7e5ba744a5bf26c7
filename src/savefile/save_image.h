#pragma once

// A save as the game wrote it: the whole file's bytes, with typed access to the fields the
// editor shows and changes, each read and written as the layout table (save_layout.h) says.
// Every byte no field names stays as it was read. No window: the command line, the fuzzers
// and the benchmarks can use it on its own.

#include <cstdint>
#include <vector>

#include "services/ansi_string.h"
#include "savefile/save_layout.h"

class SaveImage {
 public:
  SaveImage() = default;
  explicit SaveImage(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  // Whether `size` bytes can hold every field.
  static bool CanHold(size_t size) { return size >= kSaveLayout.minimumSize; }

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
  bool Empty() const { return bytes_.empty(); }
  // Lets the bytes go, memory included.
  void Release();

  // The calendar: January to March are stored as months 13 to 15, after December.
  int Month() const;  // 1..12 for a sound save; what the date word gives otherwise
  int Day() const;
  void SetDate(int month, int day);
  // One half of the date or the time, keeping the other as it stands: write the month before
  // the day and the hour before the minute, so that a damaged word cannot carry over.
  void SetMonth(int month) { SetDate(month, Day()); }
  void SetDay(int day) { SetDate(Month(), day); }
  // The weekday as stored: its first byte, sign-extended; written back as a whole word.
  int16_t Weekday() const { return ReadSigned(bytes_, kSaveLayout.weekdayRead); }
  void SetWeekday(int16_t weekday) { WriteNumber(bytes_, kSaveLayout.weekdayWritten, weekday); }

  int Hour() const { return ReadUnsigned(bytes_, kSaveLayout.time) / 100; }
  int Minute() const { return ReadUnsigned(bytes_, kSaveLayout.time) % 100; }
  void SetTime(int hour, int minute) { WriteNumber(bytes_, kSaveLayout.time, hour * 100 + minute); }
  void SetHour(int hour) { SetTime(hour, Minute()); }
  void SetMinute(int minute) { SetTime(Hour(), minute); }

  // In units of 100.
  uint16_t MoneyHundreds() const { return ReadUnsigned(bytes_, kSaveLayout.money); }
  void SetMoneyHundreds(int hundreds) { WriteNumber(bytes_, kSaveLayout.money, hundreds); }

  // Heroine k (0..12): read as a word, written as its low byte only.
  uint16_t Heroine(int k) const;
  void SetHeroine(int k, int value);

  // The count of item `slot` of `category`, one signed byte.
  int8_t ItemCount(int category, int slot) const;
  void SetItemCount(int category, int slot, int count);

  // Code page 932, up to its NUL or the field's end.
  AnsiString Name() const;
  // At most the field's 16 bytes, cut between characters, then a NUL; the old name's bytes
  // after that NUL stay as they were.
  void SetName(const AnsiString& name);

 private:
  std::vector<uint8_t> bytes_;
};
