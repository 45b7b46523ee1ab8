// CNodeANCHOR: a link (A). It speaks two packets: at its start the link announcement of the settings (another
// one for a visited link), its title and its access key; at its end the closing announcement. The link's own
// words come from its children. Activating an in-page link tells the browser core first. NameFromHref turns an
// address into a short speakable name; LinkPosition places an element among the page's interactive elements.
#pragma once

#include "dax/model/NodeObject.h"

class CNodeANCHOR : public CNodeObject {
 public:
  explicit CNodeANCHOR(CNodeSelector* selector);

  void Activate(DAXKEY_COMBO keys) override;
  CNodeAttributes GetAttributes() override;
  long IsActivateable(DAXKEY_COMBO keys) override;
  // A link position is renderable exactly when it is a visible link whose rendering has text.
  bool IsRenderable() override;
  CDaxString RenderPhrase(DAXCTX context, long phrase) override;
  CDaxString Render() override;
  CDaxString WhereAmIPart(long terse, long first) override;

  // The short name of an address: the text after the second-to-last '/' of its path (query and parameters
  // dropped), "javascript:" for a script address, the whole address when it holds a comma.
  static CDaxString NameFromHref(const CDaxString& address);
  // The 1-based place of the selector's element among the page's interactive A, AREA, BUTTON, INPUT, ISINDEX,
  // OPTION and TEXTAREA elements in document order, and their number. Throws when the element is not one.
  static void LinkPosition(const CNodeSelector& selector, long& position, long& count);
  // The access-key piece of a rendering (message 155 with the key) when the key has text and the setting
  // asks for it; else empty.
  static CDaxString AccesskeyText(CNodeObject& node, const CDaxString& key);
  // "\n", message 154 and the access-key piece, for where-am-I; empty when the key is not announced.
  static CDaxString AccesskeyWhereAmI(CNodeObject& node, const CDaxString& key);

 private:
  // Whether anything between the link's start and end is spoken.
  bool HasRenderableContent() const;
  // Whether the element is a link and a visited one, and the announcement that follows from it, worked out
  // when first needed.
  void LearnLinkFlags();
  // The settings' announcement of this side of a visited or unvisited link.
  CDaxString LinkText(bool visited) const;
  CDaxString linkText_;
  CDaxString title_;
  CDaxString accessKey_;
  bool hrefHasText_ = false;  // the markup's address has text (all the link asks of it)
  bool isLink_ = false;       // the element is a link (visited or not)
  bool flagsKnown_ = false;
};
