#include <windows.h>

#include <string>

#include "services/instance_lock.h"

// The other process of the instance-lock tests: takes the lock named on the command line and
// exits 0 when it got it, 1 when it was refused. With a second argument, the name of an event,
// it sets that event once it has the lock and then waits to be ended.
// Both names are plain ASCII.
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const bool acquired = AcquireInstanceLock(argv[1], Places::FromEnvironment());
  if (argc < 3 || !acquired) return acquired ? 0 : 1;
  const HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
  if (ready == nullptr) return 3;
  SetEvent(ready);
  Sleep(INFINITE);
  return 0;
}
