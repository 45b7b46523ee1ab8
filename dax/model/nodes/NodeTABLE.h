// CNodeTABLE: a table as a whole. Its cells speak for themselves; the table adds its number among the page's
// tables when the reader jumps onto it, its summary when the setting asks for it, and for where-am-I its
// place, size, current cell and that cell's headers.
#pragma once

#include "dax/model/NodeObject.h"

class CNodeTABLE : public CNodeObject {
 public:
  explicit CNodeTABLE(CNodeSelector* selector);

  CNodeAttributes GetPhraseAttributes(DAXCTX context, long phrase) override;
  long GetRenderableCount(DAXCTX context) override;
  bool IsRenderable() override;
  CDaxString RenderPhrase(DAXCTX context, long phrase) override;
  CDaxString WhereAmIPart(long terse, long first) override;

 private:
  bool SummaryAnnounced() const;
  // Whether the position lies in this table (nested tables included).
  bool Encloses(const CNodeSelector& position) const;

  CDaxString summary_;  // the "summary" attribute, read once
};
