#include <csignal>

#include "gui/qt_host.h"

int main(int argc, char** argv) {
  // A file-size limit must fail a write like a full disk does, not kill the editor half-way.
  std::signal(SIGXFSZ, SIG_IGN);
  QtHost host(argc, argv);
  return RunEditor(host);
}
