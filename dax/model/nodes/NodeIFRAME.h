// CNodeIFRAME: an inline frame, announced where it stands by its frame number and its title; its content is
// read in the frame's own document model.
#pragma once

#include "dax/model/NodeObject.h"

class CNodeIFRAME : public CNodeObject {
 public:
  explicit CNodeIFRAME(CNodeSelector* selector);

  bool IsRenderable() override { return selector_->IsVisible(); }
  CDaxString Render() override;

 private:
  CZelDom* frameDom_ = nullptr;  // the frame's model, owned by the browser core; null when it has none
};
