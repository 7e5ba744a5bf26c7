#include "support/temp_dir.h"

#include <stdlib.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#include "services/paths.h"

TempDir::TempDir() {
#ifdef _WIN32
  // No mkdtemp there: a random name, taken only if no folder has it yet.
  std::mt19937 random{std::random_device{}()};
  for (int tries = 0; tries < 100 && path_.empty(); ++tries) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tolvane-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(folder)) path_ = folder;
  }
  if (path_.empty()) throw std::runtime_error("no temporary folder");
#else
  std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#endif
}

std::string TempDir::File(std::string_view name) const {
  // In the system's own spelling, as a file dialog gives paths: "game/Flag01" with a backslash
  // on Windows. The name's bytes go in as they are, so that a test can name what no file
  // system would (a stray lead byte, a NUL).
  std::string file = PathUtf8(path_) + kPathSeparator + std::string(name);
  std::replace(file.begin(), file.end(), '/', kPathSeparator);
  return file;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests make files read-only; give the write bits back so everything can go.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

namespace {

void PutEnv(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  // An empty value removes the variable there, for the C library and the system alike.
  _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
#endif
}

}  // namespace

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
  if (const char* old = getenv(name)) old_ = old;
  PutEnv(name_, value);
}

ScopedEnv::~ScopedEnv() { PutEnv(name_, old_); }

uintmax_t HardLinkCount(const std::string& path) {
#ifdef _WIN32
  const HANDLE file =
      CreateFileW(Utf8Path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return known ? info.nNumberOfLinks : 0;
#else
  std::error_code error;
  const uintmax_t count = std::filesystem::hard_link_count(path, error);
  return error ? 0 : count;
#endif
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream(Utf8Path(path), std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(Utf8Path(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
