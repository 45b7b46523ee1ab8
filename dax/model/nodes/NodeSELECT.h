// CNodeSELECT: the element node class of SELECT. It is announced at its start with its number of options and
// at its end; whether its options are read as its children is a switch on the page (the SELECT's expando
// "OrvZelSelectMenu") that activating the SELECT toggles. While the options are hidden, continuous reading
// speaks the selected options with the SELECT's own phrase.
#pragma once

#include "dax/model/NodeObject.h"
#include "html/elements.h"

class CNodeSELECT : public CNodeObject {
 public:
  explicit CNodeSELECT(CNodeSelector* selector);

  void Activate(DAXKEY_COMBO) override { EnableShowChildren(!IsAllowShowChildren()); }
  CNodeAttributes GetPhraseAttributes(DAXCTX context, long phrase) override;
  long GetRenderableCount(DAXCTX) override { return selector_->IsVisible() ? 1 : 0; }
  long IsActivateable(DAXKEY_COMBO) override { return selector_->IsAtEnd() || IsDisabled() ? 0 : 1; }
  bool IsRenderable() override { return selector_->IsVisible(); }
  CDaxString RenderPhrase(DAXCTX context, long phrase) override;
  CDaxString Render() override;
  bool IsAllowShowChildren() override;
  void EnableShowChildren(bool show) override;
  CDaxString GetLabel() override;
  CDaxString WhereAmIPart(long terse, long first) override;

  // " text<55>" for every selected option, from the first selected one on.
  CDaxString SelectedOptionsText();
  // Whether an onchange value is a handler of the page's own: a function object other than `own`, or the
  // script of the element's attribute.
  static bool IsPageHandler(const VARIANT& value, IDispatch* own);

 private:
  bool multiple_ = false;
};
