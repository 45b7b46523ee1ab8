#include "TovTextOps.h"

namespace {

CTovTextOps* g_textOps = nullptr;

}  // namespace

CTovTextOps& CTovTextOps::The() {
  static CTovTextOps passThrough;
  return g_textOps ? *g_textOps : passThrough;
}

void CTovTextOps::Use(CTovTextOps* ops) { g_textOps = ops; }
