// CNodeLEGEND: the element node class of LEGEND. Its content is read as ordinary text; it gives a where-am-I
// piece of its own.
#pragma once

#include "dax/model/NodeObject.h"

class CNodeLEGEND : public CNodeObject {
 public:
  explicit CNodeLEGEND(CNodeSelector* selector);

  CDaxString WhereAmIPart(long terse, long first) override;

 private:
  CDaxString accessKey_;
};
