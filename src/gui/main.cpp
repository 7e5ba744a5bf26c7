#include "gui/qt_host.h"

int main(int argc, char** argv) {
  QtHost host(argc, argv);
  return RunEditor(host);
}
