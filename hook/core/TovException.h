// CTovException: the hook library's one exception: where a failure was found (source file name without
// folder and extension, such as "Speech" or "Hook", and the line). It carries no message text.
#pragma once

#include "WideString.h"

class CTovException {
 public:
  CTovException(const char16_t* file, int line) : file_(file), line_(line) {}
  CTovException(const CTovException&) = default;
  virtual ~CTovException() = default;

  const CWideString& GetFile() const { return file_; }
  int GetLine() const { return line_; }

 private:
  CWideString file_;
  int line_;
};
