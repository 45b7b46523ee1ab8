// CNodeHeading: a heading (H1 to H6). Its words come from its children; the node adds the heading texts of
// the settings around them and, when the reader jumps by heading, says the level instead. PrecedingHeading
// names the heading under which a position lies, for where-am-I.
#pragma once

#include "dax/model/NodeObject.h"

class CNodeHeading : public CNodeObject {
 public:
  explicit CNodeHeading(CNodeSelector* selector);

  CNodeAttributes GetPhraseAttributes(DAXCTX context, long phrase) override;
  CNodeAttributes GetAttributes() override;
  long GetRenderableCount(DAXCTX context) override;
  bool IsRenderable() override;
  CDaxString RenderPhrase(DAXCTX context, long phrase) override;

  // Message 89 with the level and the spoken text of the last heading that starts at or before the position;
  // empty when there is none. The flags are not used.
  static CDaxString PrecedingHeading(const CNodeSelector& selector, long terse, long first);

 private:
  static bool IsJump(DAXCTX context) { return context == DAXCTX_JUMPF || context == DAXCTX_JUMPB; }

  long level_ = 0;
  CDaxString headingText_;
};
