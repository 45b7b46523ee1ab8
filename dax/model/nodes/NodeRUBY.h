// CNodeRUBY: a RUBY annotation. It gathers the base text and the ruby text (RT, RTC) of the annotation, leaves
// out the RP fallback, and speaks them in the order ANNOUNCE_RUBY_TEXT_VAL asks for; the text nodes inside a
// RUBY are silent while the page has one.
#pragma once

#include "dax/model/NodeObject.h"

class CNodeRUBY : public CNodeObject {
 public:
  explicit CNodeRUBY(CNodeSelector* selector) : CNodeObject(selector) {}

  bool IsRenderable() override;
  CDaxString Render() override;
};
