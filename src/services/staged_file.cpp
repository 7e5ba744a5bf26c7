#include "services/staged_file.h"

#include <utility>

// What a staged file does the same on every system that has one; making, writing, naming and
// discarding it are the system's own (posix/staged_file.cpp, windows/staged_file.cpp).

StagedFile::StagedFile(StagedFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)),
      path_(std::move(other.path_)),
      error_(other.error_),
      named_(std::exchange(other.named_, true)),
      kept_(other.kept_) {
  other.path_.clear();
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    Discard();
    handle_ = std::exchange(other.handle_, kNoHandle);
    path_ = std::move(other.path_);
    other.path_.clear();
    error_ = other.error_;
    named_ = std::exchange(other.named_, true);
    kept_ = other.kept_;
  }
  return *this;
}

StagedFile::~StagedFile() { Discard(); }

StagedFile::NativeHandle StagedFile::Release() { return std::exchange(handle_, kNoHandle); }
