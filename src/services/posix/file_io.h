#pragma once

// What the POSIX services share for reading and writing whole files: loops that retry what was
// interrupted or cut short, and the flushes that make a write or a rename durable.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// All of `bytes` at `offset`; false with errno set. A write that makes no progress is ENOSPC.
bool WriteAllAt(int fd, std::span<const uint8_t> bytes, off_t offset);
// Exactly `count` bytes at `offset`; false on an error or when the file ends first.
bool ReadAllAt(int fd, uint8_t* data, size_t count, off_t offset);
// fsync, retried when interrupted.
bool SyncFile(int fd);
// Makes a rename in `folder` durable. The data is safe either way, so a failure is no failure.
void SyncFolder(const std::string& folder);
// The folder part of `path` ("." when it has none).
std::string FolderOf(const std::string& path);

// An open file's bytes from its start to its end, read until the end rather than trusting the
// size it reports (a file may grow meanwhile); nullopt on an error, or past `maxSize` bytes.
struct CappedRead {
  enum class Status { Ok, TooLarge, Failed };
  Status status = Status::Failed;
  std::vector<uint8_t> bytes;
};
CappedRead ReadToEnd(int fd, uint64_t maxSize);

// An exclusive flock on `fd`, waiting up to ten seconds for another holder. Unsupported where
// the file system has no such locks.
enum class LockWait { Held, Busy, Unsupported };
LockWait LockExclusive(int fd);
