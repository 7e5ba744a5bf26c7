#pragma once

// A test's own folder and environment, on Linux and Windows alike: a fresh temporary folder
// removed with everything in it, environment variables set for a while, and whole files written
// and read in one call. Paths are the program's UTF-8 (services/paths.h converts them).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A fresh folder under the system temp folder, removed with everything in it at the end, files
// a test made read-only included.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The full path of `name` inside the folder, as UTF-8 text; `name` goes in byte for byte.
  std::string File(std::string_view name) const;
  std::string operator/(std::string_view name) const { return File(name); }

 private:
  std::filesystem::path path_;
};

// Sets (or, with nullopt, unsets) an environment variable for the life of the object, then puts
// the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// How many names the file has (UTF-8 path); 0 when it cannot be asked. The standard library's
// answer on Windows is always 1.
uintmax_t HardLinkCount(const std::string& path);

// Replaces the file's contents with `bytes` (creating it).
void WriteFile(const std::string& path, std::string_view bytes);
// The file's whole contents; empty when it cannot be read.
std::string ReadFile(const std::string& path);
