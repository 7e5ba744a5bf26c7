#include "services/files.h"

#include <emscripten.h>

#include <cerrno>
#include <new>
#include <string>

#include "services/cp932.h"

// Files in the browser: only those the user picked or dropped in the page (services.js keeps
// them by name), read through the browser and written back whole, through the picked handle
// (which the browser swaps in whole when its stream closes) or, where the browser gives no
// handle, as a download under the file's name. The descriptor is the page's number for the open
// file.

namespace {

// The page's side of each call is in services.js.
// clang-format off
EM_ASYNC_JS(int, WebOpenFile, (const char* name, int forWriting), {
  return await WebWaits.on(WebFiles.openFile(UTF8ToString(name), forWriting));
});
EM_JS(double, WebFileSize, (int id), { return WebFiles.size(id); });
// Copies up to `count` bytes from the file's position to `buffer`; the count copied, or -1.
EM_ASYNC_JS(int, WebReadFile, (int id, uint8_t* buffer, uint32_t count), {
  const bytes = await WebWaits.on(WebFiles.read(id, count));
  if (!bytes) return -1;
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});
EM_JS(void, WebSeekFile, (int id, double position), { WebFiles.seek(id, position); });
EM_ASYNC_JS(int, WebReplaceFile, (int id, const uint8_t* data, uint32_t size), {
  return await WebWaits.on(WebFiles.replace(id, HEAPU8.slice(data, data + size))) ? 1 : 0;
});
EM_JS(void, WebCloseFile, (int id), { WebFiles.close(id); });
// clang-format on

int ErrnoOf(int code) {
  switch (code) {
    case -1:
      return ENOENT;
    case -2:
      return EACCES;
    default:
      return EIO;
  }
}

}  // namespace

FileHandle FileHandle::OpenExisting(const AnsiString& path, bool writeThrough) {
  FileHandle file;
  const std::optional<std::string> name = Cp932ToUtf8Strict(path);
  // A name with a character code page 932 cannot hold arrives with '?' in it, and must not open
  // a file of a different name.
  if (path.empty() || !name ||
      name->find_first_of(std::string_view("?*\0", 3)) != std::string::npos) {
    file.error_ = path.empty() ? ENOENT : EINVAL;
    return file;
  }
  // Only the commands that write open with write-through, and only they need the browser's
  // permission to write: an open for reading never asks the user for it.
  const int id = WebOpenFile(name->c_str(), writeThrough ? 1 : 0);
  if (id < 0) {
    file.error_ = ErrnoOf(id);
    return file;
  }
  file.fd_ = id;
  file.realPath_ = *name;
  file.writeThrough_ = writeThrough;
  return file;
}

std::optional<uint32_t> FileHandle::Size() const {
  if (fd_ < 0) return std::nullopt;
  const double size = WebFileSize(fd_);
  if (size < 0 || size >= 0xFFFFFFFF) return std::nullopt;
  return static_cast<uint32_t>(size);
}

bool FileHandle::Read(void* buffer, uint32_t count, uint32_t& bytesRead) {
  bytesRead = 0;
  if (fd_ < 0) return false;
  const int got = WebReadFile(fd_, static_cast<uint8_t*>(buffer), count);
  if (got < 0) return false;
  bytesRead = static_cast<uint32_t>(got);
  return true;
}

bool FileHandle::Write(const void*, uint32_t, uint32_t& bytesWritten) {
  // A browser writes a picked file only whole: ReplaceContents.
  bytesWritten = 0;
  return false;
}

bool FileHandle::SeekToStart() {
  if (fd_ < 0) return false;
  WebSeekFile(fd_, 0);
  return true;
}

void FileHandle::Close() {
  if (fd_ >= 0) WebCloseFile(fd_);
  fd_ = -1;
  error_ = 0;
  realPath_.clear();
  known_.reset();
}

FileContents FileHandle::ReadAll(uint32_t maxSize) {
  FileContents contents;
  const std::optional<uint32_t> size = Size();
  if (!size) return contents;
  if (*size > maxSize) {
    contents.status = FileContents::Status::TooLarge;
    return contents;
  }
  try {
    contents.bytes.resize(*size);
  } catch (const std::bad_alloc&) {
    return contents;
  }
  uint32_t got = 0;
  if (!SeekToStart() || !Read(contents.bytes.data(), *size, got) || got != *size) {
    contents.bytes.clear();
    return contents;
  }
  contents.status = FileContents::Status::Ok;
  try {
    known_ = contents.bytes;
  } catch (const std::bad_alloc&) {
    known_.reset();
  }
  return contents;
}

// The page is the only editor of its origin (instance_lock.cpp); what another program does to
// a picked file meanwhile the browser alone can tell, and it refuses the write then.
ReplaceResult FileHandle::ReplaceContents(std::span<const uint8_t> contents,
                                          const KeepOld& keepOld) {
  if (fd_ < 0) return ReplaceResult::Failed;
  if (keepOld && (!known_ || !keepOld(*known_))) return ReplaceResult::NotKept;
  return WebReplaceFile(fd_, contents.data(), static_cast<uint32_t>(contents.size())) == 1
             ? ReplaceResult::Replaced
             : ReplaceResult::Failed;
}
