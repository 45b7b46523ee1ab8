// CTovException: the hook library's one exception: where a failure was found (source file name without
// folder and extension, such as "Speech" or "Hook", and the line). It carries no message text.
#pragma once

#include "WideString.h"

class CTovException {
 public:
  CTovException(const char16_t* file, int line) : m_file(file), m_line(line) {}
  CTovException(const CTovException&) = default;
  virtual ~CTovException() = default;

  const CWideString& GetFile() const { return m_file; }
  int GetLine() const { return m_line; }

 private:
  CWideString m_file;
  int m_line;
};
