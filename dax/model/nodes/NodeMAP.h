// CNodeMAP and CNodeAREA: a client-side image map is read as a list. The MAP announces its start with its
// name and number of areas, and its end; each AREA is one item naming its target (none during continuous play).
#pragma once

#include "dax/model/NodeObject.h"
#include "dax/model/ZelTreeWalker.h"
#include "html/elements.h"

class CNodeMAP : public CNodeObject {
 public:
  explicit CNodeMAP(CNodeSelector* selector);
  ~CNodeMAP() override;

  CNodeAttributes GetPhraseAttributes(DAXCTX context, long phrase) override;
  long GetRenderableCount(DAXCTX context) override;
  bool IsRenderable() override { return selector_->IsVisible(); }
  CDaxString RenderPhrase(DAXCTX context, long phrase) override;
  CDaxString Render() override;
  CDaxString WhereAmIPart(long terse, long first) override;

 private:
  IHTMLMapElement* mapElement_ = nullptr;
  CDaxString title_;
};

class CNodeAREA : public CNodeObject {
 public:
  explicit CNodeAREA(CNodeSelector* selector);

  void Activate(DAXKEY_COMBO keys) override;
  long GetRenderableCount(DAXCTX context) override;
  long IsActivateable(DAXKEY_COMBO keys) override;
  bool IsRenderable() override;
  CDaxString RenderPhrase(DAXCTX context, long phrase) override;
  CDaxString Render() override;
  CDaxString WhereAmIPart(long terse, long first) override;

 private:
  // The enclosing MAP (a walker at its start); false when there is none.
  bool FindMap(CZelTreeWalker& map) const;
  bool Setting(long setting) const;

  bool hasAlt_ = false;
  CDaxString alt_;
  CDaxString hrefName_;
  CDaxString title_;
  CDaxString accessKey_;
};
