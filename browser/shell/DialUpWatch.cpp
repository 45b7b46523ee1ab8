#include "browser/shell/DialUpWatch.h"

#include "browser/shell/DialUpHelper.h"

void CDialUpWatch::OnStateChanged(uint state, uint reason) {
  if (helper_) helper_->OnStateChanged(state, reason);
}
