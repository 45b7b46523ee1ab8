// CDomException: the component's one exception. It is a CDaxString (the thrower's source file name, or empty)
// with a source line, an internal error number and a kind:
// - built from an error number (kind 1): empty text, line -1, the number as code;
// - built from a source file and line (kind 0): the file name as text, the line, code -1.
// Error numbers are the component's own: 1 to 17 are the DAXERR values of the same number, 18 an empty page,
// 19 a document that changed under the reader, 100 a form that was not entered, 101 a search text that was
// not found. The COM boundary translates them into DAXERR codes.
//
// Convention: after a failing DOM call the code throws DAX_THROW_HERE() (the file-and-line form); for a
// user-level outcome it throws CDomException(number).
#pragma once

#include "dax/model/DaxString.h"

class CDomException : public CDaxString {
 public:
  enum Kind : int32_t { kFileAndLine = 0, kCode = 1 };

  explicit CDomException(long code);
  CDomException(const char* sourceFile, long line);
  CDomException(const CDomException& other) = default;
  CDomException& operator=(const CDomException& other) = default;
  ~CDomException() override;

  long GetCode() const { return code_; }
  long GetLine() const { return line_; }
  Kind GetKind() const { return kind_; }
  // The thrower's source file name (empty for the code form).
  const CDaxString& GetSourceFile() const { return *this; }

 private:
  int32_t line_;
  int32_t code_;
  Kind kind_;
};

#define DAX_THROW_HERE() throw CDomException(__FILE__, __LINE__)
