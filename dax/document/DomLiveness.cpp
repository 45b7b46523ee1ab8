#include "dax/document/DomLiveness.h"

#include "dax/com/CollectorServices.h"

bool CDomLiveness::Check() const {
  if (dom_) return true;
  if (core_ && *core_) (*core_)->FireError(DAXERR_NoDocument);
  return false;
}
