#include "browser/shell/system/DialUpWatch.h"

#include "browser/shell/system/DialUpHelper.h"

void CDialUpWatch::OnStateChanged(uint state, uint reason) {
  if (helper_) helper_->OnStateChanged(state, reason);
}
