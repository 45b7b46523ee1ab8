// CNodeIMG: an image, spoken as one packet: a message naming it as an image (or a server-side map) with its
// alternative text, else a name from its title, the link it lies in or its source file. Two settings decide
// whether images without, or with an empty, alternative text are announced.
#pragma once

#include "dax/model/NodeObject.h"

class CNodeIMG : public CNodeObject {
 public:
  explicit CNodeIMG(CNodeSelector* selector);

  CNodeAttributes GetAttributes() override;
  long IsActivateable(DAXKEY_COMBO keys) override;
  bool IsRenderable() override;
  CDaxString Render() override;

  // The element's title, empty when it has none; throws CDomException (file and line) when it cannot be read.
  static CDaxString TitleOf(IHTMLDOMNode* node);

 private:
  bool Setting(long setting) const;

  CDaxString alt_;
  CDaxString linkHref_;
  CDaxString title_;
  CDaxString srcName_;
  bool isMap_ = false;
  bool hasAlt_ = false;
};
