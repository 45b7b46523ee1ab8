// The kernel object behind a file handle (not a public header).
#pragma once

#include <string>
#include <unistd.h>

#include "win/handles.h"

namespace zelora::win {

class FileObject : public KernelObject {
 public:
  FileObject(int fd, std::string deleteOnClose) : fd_(fd), deleteOnClose_(std::move(deleteOnClose)) {}
  ~FileObject() override {
    if (fd_ >= 0) close(fd_);
    if (!deleteOnClose_.empty()) unlink(deleteOnClose_.c_str());
  }
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  // A file is always signalled: its I/O is synchronous.
  DWORD TryAcquire() override { return WAIT_OBJECT_0; }
  DWORD Wait(DWORD) override { return WAIT_OBJECT_0; }
  const char* Kind() const override { return "file"; }

  int fd() const { return fd_; }

 private:
  int fd_;
  std::string deleteOnClose_;
};

}  // namespace zelora::win
