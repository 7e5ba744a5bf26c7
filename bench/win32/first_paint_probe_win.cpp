// Start-up measurement only (scripts/bench-windows.sh): with TOLVANE_EXIT_AFTER_SHOW=1 the
// program writes the milliseconds from its launch to the first paint of its first top-level
// window to the file TOLVANE_PROBE_OUT names, and exits there. Linked into the Windows editor's
// benchmark build (tolvane95-edit-bench.exe, never shipped) and the bare comparison window
// alike, so both are timed by the same hook; without the variable it does nothing.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HHOOK hook = nullptr;
bool fired = false;

// TOLVANE_LAUNCH_NS is the launcher's CLOCK_REALTIME in nanoseconds; Windows' system time is
// the same clock (under Wine, the very same), counted in 100 ns from 1601.
double MillisecondsSinceLaunch() {
  const char* launch = std::getenv("TOLVANE_LAUNCH_NS");
  if (launch == nullptr) return -1;
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  const unsigned long long ticks =
      (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  constexpr unsigned long long kUnixEpochTicks = 116444736000000000ULL;
  const double nowNs = static_cast<double>(ticks - kUnixEpochTicks) * 100.0;
  return (nowNs - std::strtod(launch, nullptr)) / 1e6;
}

// A timer comes after every paint still pending, so the children are painted by then.
void CALLBACK Report(HWND, UINT, UINT_PTR, DWORD) {
  if (const char* out = std::getenv("TOLVANE_PROBE_OUT")) {
    if (FILE* file = std::fopen(out, "wb")) {
      std::fprintf(file, "shown_ms %.3f\n", MillisecondsSinceLaunch());
      std::fclose(file);
    }
  }
  ExitProcess(0);
}

LRESULT CALLBACK AfterWindowProc(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && !fired && message->message == WM_PAINT &&
      GetAncestor(message->hwnd, GA_ROOT) == message->hwnd) {
    fired = true;
    SetTimer(nullptr, 0, 0, Report);
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

struct Probe {
  Probe() {
    const char* wanted = std::getenv("TOLVANE_EXIT_AFTER_SHOW");
    if (wanted == nullptr || std::strcmp(wanted, "1") != 0) return;
    hook = SetWindowsHookExW(WH_CALLWNDPROCRET, AfterWindowProc, nullptr, GetCurrentThreadId());
  }
} probe;

}  // namespace
