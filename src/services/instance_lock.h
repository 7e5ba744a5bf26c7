#pragma once

#include <string>

#include "services/places.h"

// The single-instance rule. Takes the named lock for the life of the process; returns false when
// another process holds it. One atomic step (flock LOCK_EX|LOCK_NB) on
// <runtime folder>/<name>.lock when that is a private folder of this user the lock can be taken
// in, else in a private per-user folder in the temp folder (both from `places`); the kernel drops
// the lock when the process ends, however it ends. When neither place is safe and usable the
// program runs unlocked (returns true) rather than not at all. On Windows: the named mutex `name`.
bool AcquireInstanceLock(const std::string& name, const Places& places);
