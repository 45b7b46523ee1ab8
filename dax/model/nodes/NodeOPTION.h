// CNodeOPTION: the element node class of OPTION, read with its group label and its own label, and at its end
// whether it is selected; activating it selects it (or toggles it with Control) and runs the page's change
// handler. IsSelected answers for any OPTION position (continuous reading, option moves and text nodes ask).
#pragma once

#include "dax/model/NodeObject.h"
#include "html/elements.h"

class CNodeOPTION : public CNodeObject {
 public:
  explicit CNodeOPTION(CNodeSelector* selector);
  ~CNodeOPTION() override;

  void Activate(DAXKEY_COMBO keys) override;
  CNodeAttributes GetAttributes() override;
  long GetRenderableCount(DAXCTX context) override;
  long IsActivateable(DAXKEY_COMBO keys) override;
  bool IsRenderable() override;
  CDaxString RenderPhrase(DAXCTX context, long phrase) override;
  CDaxString Render() override;
  bool IsAllowShowChildren() override { return label_.GetLength() == 0; }
  CDaxString GetLabel() override { return OptionCaption(*selector_, /*firstOnly=*/true); }
  CDaxString WhereAmIPart(long terse, long first) override;

  // The element's `selected`; throws CDomException (file and line) when it cannot be read.
  static bool IsSelected(const CNodeSelector& position);
  // The node's option is selected (a failing read counts as not).
  bool Selected() const;
  // The option's group label (first option of a group only, with firstOnly) and its own label.
  CDaxString OptionCaption(const CNodeSelector& position, bool firstOnly);

 private:
  IHTMLOptionElement* option_ = nullptr;
  CDaxString label_;
};
