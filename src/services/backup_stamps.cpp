#include "services/backup_stamps.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::string_view kLocalStamp = "YYYYMMDD-HHMMSS";
constexpr std::string_view kUtcTime = "YYYYMMDDTHHMMSSZ";
constexpr size_t kSequenceDigits = 6;
constexpr size_t kMaxSequenceDigits = 15;
// A thousand copies a day would take a hundred million years to get here: a number this high was
// written by hand, and counting on from it would soon run past what a name of ours holds.
constexpr uint64_t kCountedBelow = 100'000'000'000'000;

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

template <typename Number>
Number ToNumber(std::string_view digits) {
  Number value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

bool IsLocalStamp(std::string_view text) {
  return text.size() == kLocalStamp.size() && text[8] == '-' && AllDigits(text.substr(0, 8)) &&
         AllDigits(text.substr(9));
}

bool IsUtcTime(std::string_view text) {
  return text.size() == kUtcTime.size() && text[8] == 'T' && text.back() == 'Z' &&
         AllDigits(text.substr(0, 8)) && AllDigits(text.substr(9, 6));
}

std::tm CalendarOf(std::string_view digits8, std::string_view digits6) {
  std::tm time{};
  time.tm_year = ToNumber<int>(digits8.substr(0, 4)) - 1900;
  time.tm_mon = ToNumber<int>(digits8.substr(4, 2)) - 1;
  time.tm_mday = ToNumber<int>(digits8.substr(6, 2));
  time.tm_hour = ToNumber<int>(digits6.substr(0, 2));
  time.tm_min = ToNumber<int>(digits6.substr(2, 2));
  time.tm_sec = ToNumber<int>(digits6.substr(4, 2));
  return time;
}

std::string Readable(const std::tm& time) {
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &time);
  return text;
}

}  // namespace

std::optional<BackupStamp> ParseBackupStamp(std::string_view text) {
  BackupStamp stamp;
  if (const size_t dash = text.find('-');
      dash != std::string_view::npos && dash >= kSequenceDigits && dash <= kMaxSequenceDigits &&
      AllDigits(text.substr(0, dash)) && IsUtcTime(text.substr(dash + 1))) {
    stamp.sequence = ToNumber<uint64_t>(text.substr(0, dash));
    stamp.time = std::string(text.substr(dash + 1));
    if (stamp.sequence > 0) return stamp;
    return std::nullopt;
  }
  if (text.size() < kLocalStamp.size() || !IsLocalStamp(text.substr(0, kLocalStamp.size()))) {
    return std::nullopt;
  }
  stamp.time = std::string(text.substr(0, kLocalStamp.size()));
  const std::string_view rest = text.substr(kLocalStamp.size());
  if (rest.empty()) return stamp;
  if (rest[0] != '-' || rest.size() > 9 || !AllDigits(rest.substr(1))) return std::nullopt;
  stamp.number = ToNumber<unsigned long>(rest.substr(1));
  return stamp;
}

std::optional<std::pair<std::string, BackupStamp>> ParseBackupName(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;  // also hidden files
  std::optional<BackupStamp> stamp = ParseBackupStamp(name.substr(dot + 1));
  if (!stamp) return std::nullopt;
  return std::pair{std::string(name.substr(0, dot)), *std::move(stamp)};
}

std::string NewBackupStamp(uint64_t sequence, std::time_t now) {
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  char time[32];
  std::strftime(time, sizeof time, "%Y%m%dT%H%M%SZ", &utc);
  std::string number = std::to_string(sequence);
  if (number.size() < kSequenceDigits) number.insert(0, kSequenceDigits - number.size(), '0');
  return number + "-" + time;
}

uint64_t NextBackupSequence(const std::vector<Backup>& kept) {
  uint64_t last = 0;
  for (const Backup& backup : kept) {
    if (backup.stamp.sequence < kCountedBelow) last = std::max(last, backup.stamp.sequence);
  }
  return last + 1;
}

std::vector<Backup> BackupsToRemove(const std::vector<Backup>& all, const std::string& justMade) {
  std::vector<Backup> removed;
  size_t keeping = 0;
  for (const Backup& backup : all) {
    if (backup.path == justMade) continue;
    if (keeping < kBackupsKept - 1) {
      ++keeping;
      continue;
    }
    removed.push_back(backup);
  }
  return removed;
}

bool NewerBackup(const Backup& a, const Backup& b) {
  if (a.stamp.sequence != b.stamp.sequence) return a.stamp.sequence > b.stamp.sequence;
  if (a.stamp.time != b.stamp.time) return a.stamp.time > b.stamp.time;
  if (a.stamp.number != b.stamp.number) return a.stamp.number > b.stamp.number;
  return a.name > b.name;  // copies of one name in two spellings, on Windows
}

std::string BackupTimeText(const BackupStamp& stamp) {
  const std::string_view time = stamp.time;
  if (stamp.sequence == 0) {
    std::string text = Readable(CalendarOf(time.substr(0, 8), time.substr(9, 6)));
    if (stamp.number > 1) text += " (" + std::to_string(stamp.number) + ")";
    return text;
  }
  std::tm utc = CalendarOf(time.substr(0, 8), time.substr(9, 6));
#ifdef _WIN32
  const std::time_t when = _mkgmtime(&utc);
#else
  const std::time_t when = timegm(&utc);
#endif
  std::tm local{};
#ifdef _WIN32
  const bool converted = when != -1 && localtime_s(&local, &when) == 0;
#else
  const bool converted = when != -1 && localtime_r(&when, &local) != nullptr;
#endif
  // A time the C library cannot convert is shown as it stands, in UTC.
  return converted ? Readable(local) : Readable(utc) + " UTC";
}
