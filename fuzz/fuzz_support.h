#pragma once

// What every fuzz target shares: a scratch folder of its own (on tmpfs when there is one, so
// the write-through of Save As costs nothing), for the program's places (support/test_places.h)
// and the files a target writes. The dialogs and message boxes are the tests' own
// (support/fake_dialogs.h).

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

// Stops the run with a message libFuzzer keeps next to the crashing input.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void Check(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// A fresh folder, left behind on purpose when the run ends: libFuzzer leaves by exit().
// TOLVANE_FUZZ_SCRATCH names the folder to make it in (scripts/fuzz.sh removes it afterwards).
inline std::string MakeScratchFolder() {
  const char* given = std::getenv("TOLVANE_FUZZ_SCRATCH");
  std::string base = given != nullptr && given[0] == '/' ? given : "";
  if (base.empty() && access("/dev/shm", W_OK) == 0) base = "/dev/shm";
  if (base.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
  }
  std::string folder = base + "/tolvane-fuzz-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) Fail("no scratch folder");
  return folder;
}

// Replaces the file's contents (creating it, mode 0644).
inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot write a scratch file");
  while (size > 0) {
    const ssize_t put = write(fd, data, size);
    if (put <= 0) Fail("cannot write a scratch file");
    data += put;
    size -= static_cast<size_t>(put);
  }
  close(fd);
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot read a scratch file");
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) Fail("cannot read a scratch file");
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  close(fd);
  return bytes;
}

}  // namespace fuzz
