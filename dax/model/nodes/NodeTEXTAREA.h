// CNodeTEXTAREA: the element node class of TEXTAREA, the multi-line edit field, spoken as one phrase at its
// start with its text. The node keeps its own view of the field's text: read when the node is made and
// replaced by PutText.
#pragma once

#include "dax/model/NodeObject.h"
#include "html/elements.h"

class CNodeTEXTAREA : public CNodeObject {
 public:
  explicit CNodeTEXTAREA(CNodeSelector* selector);
  ~CNodeTEXTAREA() override;

  CNodeAttributes GetAttributes() override;
  void Highlight(long offset) override;
  long IsActivateable(DAXKEY_COMBO) override { return IsDisabled() ? 0 : 1; }
  bool IsRenderable() override { return !selector_->IsAtEnd() && selector_->IsVisible(); }
  CDaxString RenderPhrase(DAXCTX context, long phrase) override;
  CDaxString Render() override { return RenderPhrase(DAXCTX_DEFAULT, 0); }
  bool IsReadOnly() override { return readOnly_; }
  CDaxString GetText() override { return value_; }
  void PutText(CDaxString text) override;
  CDaxString GetLabel() override;
  CDaxString WhereAmIPart(long terse, long first) override;

 private:
  CDaxString lastRender_;
  IHTMLTextAreaElement* textArea_ = nullptr;
  CDaxString value_;
  IHTMLTxtRange* textRange_ = nullptr;
  bool readOnly_ = false;
  CDaxString accessKey_;
};
