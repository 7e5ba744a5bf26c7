// Start-up measurement only (scripts/bench.sh): with TOLVANE_EXIT_AFTER_SHOW=1 the program
// prints the milliseconds from its launch to the first paint of its first top-level window
// and exits there. Linked into the editor's benchmark build (tolvane95-edit-bench, never
// installed) and the bare comparison window alike, so both are timed by the same hook; without
// the variable it does nothing.

#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace {

double NowSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// From TOLVANE_LAUNCH_NS (CLOCK_REALTIME nanoseconds taken by the launcher just before it
// started us), else from the process start time the kernel keeps (clock ticks, coarser).
double MillisecondsSinceLaunch() {
  if (const char* launch = std::getenv("TOLVANE_LAUNCH_NS")) {
    return (NowSeconds(CLOCK_REALTIME) - std::strtod(launch, nullptr) / 1e9) * 1000.0;
  }
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t afterName = text.rfind(')');
  if (afterName == std::string::npos) return -1;
  // Field 22, counted from the state field (3) after the command name.
  const char* field = text.c_str() + afterName + 2;
  for (int i = 3; i < 22 && field != nullptr; ++i) {
    field = std::strchr(field, ' ');
    if (field != nullptr) ++field;
  }
  if (field == nullptr) return -1;
  const double started = std::strtod(field, nullptr) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return (NowSeconds(CLOCK_BOOTTIME) - started) * 1000.0;
}

class FirstPaintProbe : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!fired_ && event->type() == QEvent::Paint) {
      const auto* widget = qobject_cast<QWidget*>(watched);
      if (widget != nullptr && widget->isWindow()) {
        fired_ = true;
        // After the rest of this paint pass: the children are painted with their window.
        QTimer::singleShot(0, [] {
          std::printf("shown_ms %.3f\n", MillisecondsSinceLaunch());
          std::fflush(stdout);
          _exit(0);
        });
      }
    }
    return false;
  }

 private:
  bool fired_ = false;
};

void InstallFirstPaintProbe() {
  const char* wanted = std::getenv("TOLVANE_EXIT_AFTER_SHOW");
  if (wanted == nullptr || std::strcmp(wanted, "1") != 0) return;
  QCoreApplication::instance()->installEventFilter(new FirstPaintProbe);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstPaintProbe)
