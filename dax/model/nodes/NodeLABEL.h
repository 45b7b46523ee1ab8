// CNodeLABEL: the element node class of LABEL. A LABEL that wraps its control is spoken as its caption and
// keeps its children from being shown; a LABEL tied to its control by id says nothing itself. Its where-am-I
// piece names the label and, for a LABEL tied by id, adds the piece of the labelled control.
#pragma once

#include "dax/model/NodeObject.h"

class CNodeLABEL : public CNodeObject {
 public:
  explicit CNodeLABEL(CNodeSelector* selector);

  bool IsRenderable() override;
  CDaxString Render() override;
  bool IsAllowShowChildren() override { return htmlFor_.HasText(); }
  CDaxString WhereAmIPart(long terse, long first) override;

  // The caption of a LABEL position: its field set's legend and its own text, trimmed.
  static CDaxString LabelText(const CNodeSelector& position);

 private:
  CDaxString accessKey_;
  CDaxString htmlFor_;
};
