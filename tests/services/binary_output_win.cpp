#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

// Runs before main: the test programs' output reaches CTest with plain line feeds, as on Linux.
const bool kBinaryOutput = [] {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}();

}  // namespace
