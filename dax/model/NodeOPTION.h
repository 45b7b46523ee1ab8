// CNodeOPTION: the element node class of OPTION. IsSelected answers whether the OPTION at a position is
// selected; continuous reading, option moves and the text nodes ask it.
#pragma once

#include "dax/model/NodeSelector.h"

class CNodeOPTION {
 public:
  // The element's `selected`; throws CDomException (file and line) when it cannot be read.
  static bool IsSelected(const CNodeSelector& position);
};
