#pragma once

#include <cstdint>
#include <span>
#include <string>

// New contents for a file, written whole under a hidden name in the folder they are meant for
// and flushed to the disk before they take a name of their own: over the file there
// (ReplaceTarget), in its place with the old file coming out under the hidden name (Exchange), or
// under a name nothing has yet (PublishAs). Anyone who looks sees the old file or the new one,
// never half of one, and a staged file that is given up leaves nothing behind. Every
// all-or-nothing write of the program goes through here: the files service, the settings store
// and the backups.
class StagedFile {
 public:
#ifdef _WIN32
  using NativeHandle = intptr_t;  // a HANDLE; INVALID_HANDLE_VALUE is -1
#else
  using NativeHandle = int;  // a file descriptor
#endif
  static constexpr NativeHandle kNoHandle = -1;

  // A new, empty file ".NAME.tolvane-XXXXXX" in `folder` (`name` is a base name, UTF-8), for
  // this user alone until its owner says otherwise. IsOpen() is false when the folder takes no
  // new file.
  static StagedFile Create(const std::string& folder, const std::string& name);

  StagedFile() = default;
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  // Closes the file and removes whatever its hidden name still holds, unless Keep() was called.
  ~StagedFile();

  bool IsOpen() const { return handle_ != kNoHandle; }
  NativeHandle Handle() const { return handle_; }
  // The hidden name, UTF-8.
  const std::string& Path() const { return path_; }
  // errno of the last failure (on Windows, the errno nearest the system's error).
  int Error() const { return error_; }

  // All of `bytes` at the start of the file, then flushed to the disk.
  bool Write(std::span<const uint8_t> bytes);

  // Takes the name `target` (UTF-8), replacing the file there, and makes the rename durable.
  // On Windows the file is closed first, as Windows renames no open file.
  bool ReplaceTarget(const std::string& target);

#ifndef _WIN32
  enum class Exchanged { Done, Unsupported, Failed };
  // Swaps names with `target` in one step: the new contents take its name, and the hidden name
  // now holds what was there, to be looked at and then removed (or kept). Unsupported where the
  // file system cannot swap names.
  Exchanged Exchange(const std::string& target);
#endif

  // Takes the name `path` (UTF-8) only while nothing has it: false with EEXIST when taken.
  bool PublishAs(const std::string& path);

  // Gives up the open handle to the caller, who closes it (after ReplaceTarget, Exchange or
  // PublishAs it reaches the file under its new name).
  NativeHandle Release();
  // Leaves whatever the hidden name holds where it is.
  void Keep() { kept_ = true; }

 private:
  void Discard();

  NativeHandle handle_ = kNoHandle;
  std::string path_;
  int error_ = 0;
  bool named_ = false;  // the hidden name is gone: the file took another one
  bool kept_ = false;
};
