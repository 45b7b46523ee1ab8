// CNodeFIELDSET: the element node class of FIELDSET. Not spoken; its label is the text of its first LEGEND
// child, which the caption finder puts in front of the captions of the controls inside it.
#pragma once

#include "dax/model/NodeObject.h"

class CNodeFIELDSET : public CNodeObject {
 public:
  explicit CNodeFIELDSET(CNodeSelector* selector) : CNodeObject(selector) {}

  CDaxString GetLabel() override;
};
