// CNodeObjectElement: an OBJECT element (plug-in content), announced at its end with its alternative text
// (markup removed), else its title, type or codetype. Activation hands the keyboard to the object's window as
// for an applet.
#pragma once

#include "dax/model/NodeObject.h"

class CNodeObjectElement : public CNodeObject {
 public:
  explicit CNodeObjectElement(CNodeSelector* selector);

  void Activate(DAXKEY_COMBO keys) override;
  CNodeAttributes GetAttributes() override;
  long GetRenderableCount(DAXCTX context) override;
  long IsActivateable(DAXKEY_COMBO keys) override;
  bool IsRenderable() override;
  CDaxString RenderPhrase(DAXCTX, long) override { return Render(); }
  CDaxString Render() override;

  // The text with every run from a '<' to the next '>' removed; a '<' without a later '>' removes the rest.
  static CDaxString WithoutMarkup(const CDaxString& text);
  // Message 53 with the name, or 54 when the name is blank (shared with EMBED).
  static CDaxString RenderName(const CNodeObject& node, const CDaxString& name);

 private:
  bool hasAlt_ = false;
  CDaxString alt_;
  CDaxString name_;
};
