#pragma once

#include <stdlib.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

// Portable to the Windows build, which has no POSIX helpers; its own namespace keeps it apart
// from the shared fixture in tests/support, which the other test programs link.
namespace portable_test {

// A path of the file system's own text (UTF-8 here, as in the program) for the standard library,
// which on Windows would read a narrow string in the system's code page.
inline std::filesystem::path NativePath(const std::string& path) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
  return std::filesystem::path(path);
#endif
}

// How many names the file has; the standard library's answer on Windows is always 1.
inline uintmax_t HardLinkCount(const std::string& path) {
#ifdef _WIN32
  const HANDLE file = CreateFileW(NativePath(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return known ? info.nNumberOfLinks : 0;
#else
  return std::filesystem::hard_link_count(path);
#endif
}

inline std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A fresh folder under the temp folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
#ifdef _WIN32
    std::mt19937 random{std::random_device{}()};
    for (int tries = 0; tries < 100 && path_.empty(); ++tries) {
      const std::filesystem::path folder =
          std::filesystem::temp_directory_path() / ("platform-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(folder)) path_ = PathText(folder);
    }
    if (path_.empty()) throw std::runtime_error("no temporary folder");
#else
    std::string pattern =
        (std::filesystem::temp_directory_path() / "platform-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
#endif
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(NativePath(path_), ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
#ifdef _WIN32
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }
#else
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
#endif

 private:
  std::string path_;
};

// Sets (or, with nullopt, unsets) an environment variable and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    Put(name, value);
  }
  ~ScopedEnv() { Put(name_, old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  static void Put(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
    // An empty value removes the variable there, for the C library and the system alike.
    _putenv_s(name, value ? value->c_str() : "");
#else
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
#endif
  }

  const char* name_;
  std::optional<std::string> old_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(NativePath(path), std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(NativePath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace portable_test

using namespace portable_test;  // NOLINT: the tests that include this header use it unqualified
