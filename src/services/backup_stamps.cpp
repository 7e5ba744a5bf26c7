#include "services/backup_stamps.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

constexpr std::string_view kStampDigits = "YYYYMMDD-HHMMSS";

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<std::pair<std::string, unsigned long>> ParseBackupStamp(std::string_view stamp) {
  if (stamp.size() < kStampDigits.size() || stamp[8] != '-' || !AllDigits(stamp.substr(0, 8)) ||
      !AllDigits(stamp.substr(9, 6))) {
    return std::nullopt;
  }
  const std::string_view rest = stamp.substr(kStampDigits.size());
  if (rest.empty()) return std::pair{std::string(stamp), 1ul};
  if (rest[0] != '-' || !AllDigits(rest.substr(1)) || rest.size() > 8) return std::nullopt;
  return std::pair{std::string(stamp.substr(0, kStampDigits.size())),
                   std::strtoul(std::string(rest.substr(1)).c_str(), nullptr, 10)};
}

bool NewerBackup(const Backup& a, const Backup& b) {
  const auto ka = ParseBackupStamp(a.stamp), kb = ParseBackupStamp(b.stamp);
  if (ka->first != kb->first) return ka->first > kb->first;
  return ka->second > kb->second;
}

std::string BackupStampNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

unsigned long NextBackupNumber(const std::vector<Backup>& kept, const std::string& now) {
  unsigned long number = 1;
  for (const Backup& backup : kept) {
    if (const auto parsed = ParseBackupStamp(backup.stamp); parsed && parsed->first == now) {
      number = std::max(number, parsed->second + 1);
    }
  }
  return number;
}

std::string BackupStamp(const std::string& now, unsigned long number) {
  return number == 1 ? now : now + "-" + std::to_string(number);
}
