#pragma once

#include <string>

// The single-instance rule. Takes the named lock for the life of the process; returns false when
// another process holds it. One atomic step (flock LOCK_EX|LOCK_NB) on
// $XDG_RUNTIME_DIR/<name>.lock, else on a private per-user folder in the temp folder; the kernel
// drops the lock when the process ends, however it ends. When no safe place for the lock file
// can be found the program runs unlocked (returns true) rather than not at all.
bool AcquireInstanceLock(const std::string& name);
