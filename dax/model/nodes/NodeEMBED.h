// CNodeEMBED: plug-in content of an EMBED element, announced by the name of its file. Activating it opens the
// embedded file's address in the separate browser program.
#pragma once

#include "dax/model/NodeObject.h"

class CNodeEMBED : public CNodeObject {
 public:
  // Throws the file-and-line CDomException when the node is no EMBED element.
  explicit CNodeEMBED(CNodeSelector* selector);

  void Activate(DAXKEY_COMBO keys) override;
  long IsActivateable(DAXKEY_COMBO keys) override;
  bool IsRenderable() override { return selector_->IsVisible(); }
  CDaxString Render() override;

  const CDaxString& GetSource() const { return src_; }

 private:
  CDaxString name_;
  CDaxString src_;  // absolute, against the document's base address
};
