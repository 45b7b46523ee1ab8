// The COM-support error: an accessor of an empty accessible object (or another COM call that the caller cannot
// go on without) failed with this HRESULT.
#pragma once

#include "com/hresult.h"

class CComError {
 public:
  explicit CComError(HRESULT hr) noexcept : hr_(hr) {}
  virtual ~CComError() = default;
  HRESULT Error() const noexcept { return hr_; }

 private:
  HRESULT hr_;
};
