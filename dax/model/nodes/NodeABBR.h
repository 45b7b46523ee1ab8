// CNodeABBR: ABBR and ACRONYM. With abbreviation expansion on, the element speaks its title in place of its
// text (the text nodes inside are then silent); with it off the element is silent and its text is read.
#pragma once

#include "dax/model/NodeObject.h"

class CNodeABBR : public CNodeObject {
 public:
  // Throws CDomException (file and line) when the node is no element.
  explicit CNodeABBR(CNodeSelector* selector);

  bool IsRenderable() override;
  CDaxString Render() override { return title_; }

 private:
  CDaxString title_;
};
