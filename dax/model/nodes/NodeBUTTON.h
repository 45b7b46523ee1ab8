// CNodeBUTTON: the element node class of BUTTON. The button's content is read like any other content; the
// node speaks at the end what kind of button was heard, and at the start only when the content is structured
// into blocks (or the button is disabled).
#pragma once

#include "dax/model/NodeObject.h"

class CNodeBUTTON : public CNodeObject {
 public:
  explicit CNodeBUTTON(CNodeSelector* selector);

  CNodeAttributes GetAttributes() override;
  long GetRenderableCount(DAXCTX context) override;
  long IsActivateable(DAXKEY_COMBO) override { return IsDisabled() ? 0 : 1; }
  bool IsRenderable() override;
  CDaxString RenderPhrase(DAXCTX context, long phrase) override;
  CDaxString Render() override { return RenderPhrase(DAXCTX_DEFAULT, 0); }
  CDaxString WhereAmIPart(long terse, long first) override;

  // The text range of the button's content (the caller owns it); throws when it cannot be made.
  IHTMLTxtRange* CreateTextRange();
  long GetKind() const { return kind_; }

 private:
  // Some spoken content of the button is followed, inside it, by a block boundary.
  bool IsStructured() const;

  long kind_ = 2;  // 0 button, 1 reset, 2 submit
  CDaxString accessKey_;
};
