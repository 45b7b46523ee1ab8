// CNodeOPTGROUP: the element node class of OPTGROUP. Never spoken itself; it lends its label to its first
// option.
#pragma once

#include "dax/model/NodeObject.h"
#include "html/elements.h"

class CNodeOPTGROUP : public CNodeObject {
 public:
  explicit CNodeOPTGROUP(CNodeSelector* selector);

  CDaxString GetLabel() override;

 private:
  CDaxString label_;
};
