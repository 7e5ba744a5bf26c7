#pragma once

// Running a piece of a test in a child process, for conditions that must not reach the test
// runner itself: a memory limit, a user without root's power over file permissions.

#include <linux/capability.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#define TESTS_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESTS_UNDER_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef TESTS_UNDER_ADDRESS_SANITIZER
// The sanitizer reserves terabytes of address space, so an address-space limit means nothing.
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// Runs `body` in a child process: 0 when it returned true, 1 when false, 2 when it threw, and
// 128 + the signal when it was killed. The child ends without running the runner's exit code.
inline int RunInChild(const std::function<bool()>& body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    int code = 2;
    try {
      code = body() ? 0 : 1;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "child: %s\n", error.what());
    } catch (...) {
    }
    std::fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Root reads and writes any file whatever its mode; this drops that power (in a child), so that
// permissions stop the process as they stop a user. True when it holds now.
inline bool DropFileAccessOverride() {
  if (geteuid() != 0) return true;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  for (__user_cap_data_struct& set : data) {
    set.effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
  }
  return syscall(SYS_capset, &header, data) == 0;
}

// From the start of the test program, before any test data is built, large blocks are always
// mapped afresh and unmapped when freed (a fixed threshold turns glibc's adaptive one off). A
// memory limit set later then counts every large allocation: no large free block kept from
// earlier tests can serve it.
[[gnu::constructor(101)]] static void MapLargeBlocksAfresh() {
  mallopt(M_MMAP_THRESHOLD, 128 << 10);
}

// Lets the process map only `headroom` bytes more than it has now (as `ulimit -v` does).
inline bool LimitMemoryTo(size_t headroom) {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return false;
  malloc_trim(0);
  size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  if (pages == 0) return false;
  limit.rlim_cur = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + headroom;
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

inline bool LiftMemoryLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return false;
  limit.rlim_cur = limit.rlim_max;
  return setrlimit(RLIMIT_AS, &limit) == 0;
}
