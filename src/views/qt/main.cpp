#include <csignal>
#include <iostream>

#include "form/startup.h"
#include "views/qt/qt_host.h"

int main(int argc, char** argv) {
  // A file-size limit must fail a write like a full disk does, not kill the editor half-way.
  std::signal(SIGXFSZ, SIG_IGN);
  // Before the lock and the display: the usage text needs neither.
  if (AsksForHelp(argc, argv)) {
    std::cout << kEditorUsage << kQtUsageNotes;
    return 0;
  }
  QtHost host(argc, argv);
  return RunEditor(host);
}
