// CNodeLI: a list item speaks its marker: the user's list-item text and, in an ordered list, the item's
// number or letters ("3. ", "AB. ").
#pragma once

#include "dax/model/NodeObject.h"

class CNodeLI : public CNodeObject {
 public:
  explicit CNodeLI(CNodeSelector* selector);

  CNodeAttributes GetAttributes() override;
  bool IsRenderable() override;
  CDaxString Render() override;
  CDaxString WhereAmIPart(long terse, long first) override;

  long GetNumber() const { return number_; }

 private:
  void ReadNumber(const CNodeSelector& item);

  long number_ = 0;
  bool letters_ = false;
  CDaxString listText_;
};
