// CNodeTR: a table row, announced by its number when the reader jumps onto it.
#pragma once

#include "dax/model/NodeObject.h"

class CNodeTR : public CNodeObject {
 public:
  explicit CNodeTR(CNodeSelector* selector) : CNodeObject(selector) {}

  CNodeAttributes GetPhraseAttributes(DAXCTX context, long phrase) override;
  long GetRenderableCount(DAXCTX context) override;
  CDaxString RenderPhrase(DAXCTX context, long phrase) override;
};
