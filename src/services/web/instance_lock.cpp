#include "services/instance_lock.h"

#include <emscripten.h>

// One page of the editor at a time: a Web Lock of the page's own site (services.js), taken in one
// step, so two pages opened at the same moment cannot both run, and held for as long as the page
// lives.

namespace {

// clang-format off
EM_ASYNC_JS(int, WebTakeLock, (const char* name), {
  return await WebLock.take(UTF8ToString(name)) ? 1 : 0;
});
// clang-format on

}  // namespace

bool AcquireInstanceLock(const std::string& name, const Places&) {
  return WebTakeLock(name.c_str()) != 0;
}
