// The selector's reading questions that need the page: renderability (kept on the element), visibility,
// block and structure boundaries, event handlers and activation, and inserting an element at the position.
#include "dax/model/NodeSelector.h"

#include <array>
#include <vector>

#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/ElementAttributes.h"
#include "dax/model/InlineList.h"
#include "dax/model/NodeProxy.h"
#include "dax/model/TagQuestions.h"
#include "dax/model/TextNode.h"
#include "dax/model/WalkCache.h"
#include "dax/model/ZelTreeWalker.h"
#include "html/elements.h"
#include "html/page.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

// The expando in which an element keeps its answer.
const CDaxString& RenderableAttr() {
  static const CDaxString name(u"OrvZelRenderable");
  return name;
}

// One cached answer per element: not for text, nor for a link, whose start and end differ.
bool IsRenderableCacheable(long tag) { return tag != DAX_TEXT && tag != DAX_A; }

}  // namespace

bool CNodeSelector::IsRenderable(int flag) {
  const long tag = GetTagEnum();
  int renderClass = RenderClassOf(tag);
  if (renderClass == 0) return false;
  if (renderClass == 1) return IsVisible();
  if (renderClass == 2) {
    // A link position is renderable exactly when its node renders text (the anchor node decides).
    if (tag != DAX_A) return atEnd_ ? false : IsVisible();
  }
  long cached = 0;
  if (flag == 0 && IsRenderableCacheable(tag) && GetAttributeLong(RenderableAttr(), cached)) return cached == 1;
  CNodeProxy proxy(*this);
  return IsRenderableBy(proxy);
}

bool CNodeSelector::IsRenderableBy(CNodeProxy& proxy) const {
  const bool renderable = proxy.IsRenderable();
  if (!IsRenderableCacheable(GetTagEnum())) return renderable;
  // A walk that saw the element take this answer already leaves it as it is.
  CWalkCache* cache = document_ && node_ ? document_->GetWalkCache() : nullptr;
  if (cache && cache->KeptRenderable(node_) == (renderable ? 1 : 0)) return renderable;
  if (SetAttributeBool(RenderableAttr(), renderable) && cache) cache->SetKeptRenderable(node_, renderable);
  return renderable;
}

namespace {

// What one element's own style says to the visibility test.
struct OwnVisibility {
  bool screen = false;       // its "media" style asks for the screen medium
  bool styled = false;       // its computed style could be read
  bool hiddenByVisibility = false;
  bool displayNone = false;
};

// The "media" of an element's inline style is an expando only a write through the style object sets, so it is
// read only when the document says one was ever written (readMedia).
OwnVisibility OwnVisibilityOf(IHTMLDOMNode* node, bool readMedia) {
  static const CDaxString kMedia(u"media");
  OwnVisibility own;
  if (readMedia) {
    CDaxString media;
    if (GetNodeStyleAttribute(node, kMedia, media) && media == u"screen") {
      own.screen = true;
      return own;
    }
  }
  zelora::html::ElementShowing showing;
  if (FAILED(zelora::html::ShowingOf(node, &showing))) return own;
  own.styled = true;
  own.hiddenByVisibility = showing.visibilityHidden;
  own.displayNone = showing.displayNone;
  return own;
}

}  // namespace

bool CNodeSelector::IsNodeVisible(IHTMLDOMNode* start, bool mediaCheck, bool ancestors) const {
  // The nearest element whose visibility is set decides it; "display: none" anywhere hides; an element whose
  // style asks for the screen medium shows everything below it. The answer from an element up depends only
  // on whether an element below decided the visibility, so a walk's cache keeps it per element and that.
  CWalkCache* cache = ancestors && document_ ? document_->GetWalkCache() : nullptr;
  const bool readMedia = mediaCheck && zelora::html::HasStyleExpandos(start);
  // Without a "media" to read, every element is styled: the first one's visibility decides (it is inherited)
  // and a display of "none" anywhere up hides; the page keeps that answer for each element.
  bool shows = false;
  if (ancestors && !readMedia && SUCCEEDED(zelora::html::ShowsFromHereUp(start, &shows))) return shows;
  // (element, decided below) answered by this call; the list holds each element the walk up passes
  CInlineList<std::pair<ComPtr<IHTMLDOMNode>, bool>, 16> asked;
  bool decided = false;
  bool visible = true;
  IHTMLDOMNode* node = nullptr;
  for (ComPtr<IHTMLDOMNode> held(start); (node = held.Get()) != nullptr; held = ancestors ? ParentOf(node) : nullptr) {
    if (cache) {
      const int known = cache->Visibility(node, mediaCheck, decided);
      if (known >= 0) {
        visible = known == 1;
        break;
      }
      asked.PushBack({std::move(held), decided});
    }
    const OwnVisibility own = OwnVisibilityOf(node, readMedia);
    if (own.screen) break;
    if (!own.styled) continue;
    if ((!decided && own.hiddenByVisibility) || own.displayNone) {
      visible = false;
      break;
    }
    // Visibility is inherited, so every styled element has one: the nearest styled element decides it.
    decided = true;
  }
  for (const auto& [element, below] : asked) cache->SetVisibility(element.Get(), mediaCheck, below, visible);
  return visible;
}

bool CNodeSelector::VisibilityTest(bool mediaCheck) const {
  static const CDaxString kMedia(u"media");
  bool bodyScreen = false;
  if (mediaCheck && document_) {
    CWalkCache* cache = document_->GetWalkCache();
    if (cache && cache->BodyScreen() >= 0) {
      bodyScreen = cache->BodyScreen() == 1;
    } else {
      CDaxString media(u"all");
      document_->BodyPosition().GetStyleAttribute(kMedia, media);
      bodyScreen = media == u"screen";
      if (cache) cache->SetBodyScreen(bodyScreen);
    }
  }
  if (!bodyScreen && node_) {
    // The page answers from the position's node up (a text as its element). A "media" asking for the screen
    // only shows what styles hide, so a showing answer stands, and a hiding one too where no "media" can be
    // read; else each element up is read.
    bool shows = false;
    if (FAILED(zelora::html::ShowsFromHereUp(node_, &shows)) ||
        (!shows && mediaCheck && zelora::html::HasStyleExpandos(node_))) {
      ComPtr<IHTMLDOMNode> start(node_);
      if (IsTextNode(start)) start = ParentOf(start);
      if (start && !IsNodeVisible(start, mediaCheck, /*ancestors=*/true)) return false;
    } else if (!shows) {
      return false;
    }
  }
  if (document_ && document_->GetParentDocument() && document_->GetFrameElement()) {
    ComPtr<IHTMLDOMNode> frameNode;
    if (SUCCEEDED(document_->GetFrameElement()->QueryInterface(frameNode.Out()))) {
      CNodeSelector frame(document_->GetParentDom(), frameNode);
      return frame.VisibilityTest(/*mediaCheck=*/true);
    }
  }
  return true;
}

bool CNodeSelector::IsOwnNodeVisible() const {
  if (!node_) return true;
  ComPtr<IHTMLDOMNode> start(node_);
  if (IsTextNode(start)) start = ParentOf(start);
  return !start || IsNodeVisible(start, /*mediaCheck=*/true, /*ancestors=*/false);
}

bool CNodeSelector::StartsPreformattedLine() const {
  if (offset_ > 0) return true;  // the line after a line break inside the text
  // The text's own start: a line of its own when the text before it in the block ends one (or there is none),
  // so that code whose highlighter wraps every token in an element is read a line at a time. The nodes before
  // it are met as a walk back meets them (an element with children at its end, then its children, then its
  // start), but only their tags are read, and the text of the first text met.
  IHTMLDOMNode* root = document_ ? document_->GetRootNode() : nullptr;
  CNodeSelector probe;  // reads each node's tag
  ComPtr<IHTMLDOMNode> node(node_), last;
  bool atEnd = false;  // the walk stands at the node's end, and `last` is its last child
  while (node) {
    ComPtr<IHTMLDOMNode> next;
    if (atEnd) {
      next = std::move(last);
    } else if (node.Get() == root || (!root && !ParentOf(node))) {
      return true;  // the walk never leaves the document's root
    } else if (FAILED(node->get_previousSibling(next.Out())) || !next) {
      next = ParentOf(node);
      if (!next) throw CDomException(19);
      node = std::move(next);
      atEnd = false;
      probe.SetNode(node);
      const long tag = probe.GetTagEnum();
      if (tag == DAX_PRE || tag == DAX_XMP || tag == DAX_BR) return true;
      continue;
    }
    // Into the element from its end, or onto the node before: it is met at its end when it has children.
    node = std::move(next);
    last = nullptr;
    atEnd = SUCCEEDED(node->get_lastChild(last.Out())) && last;
    probe.SetNode(node);
    const long tag = probe.GetTagEnum();
    if (((tag == DAX_PRE || tag == DAX_XMP) && !atEnd) || tag == DAX_BR) return true;
    if (tag != DAX_TEXT) continue;
    const CDaxString text = CTextNode::ReadNodeText(node);
    if (text.View().empty()) continue;
    const char16_t end = text.View().back();
    return end == u'\r' || end == u'\n';
  }
  return true;
}

bool CNodeSelector::IsBlockBoundary() const {
  const long tag = GetTagEnum();
  if (tag == DAX_TEXT) return IsInsidePreformatted() && StartsPreformattedLine();
  switch (tag) {
    // CODE is not among them: inline code is part of the sentence around it (documentation pages put every
    // name in it), so it neither starts an item nor breaks the line it stands in.
    case DAX_ADDRESS: case DAX_APPLET: case DAX_AREA: case DAX_BLOCKQUOTE: case DAX_BODY: case DAX_BR:
    case DAX_CAPTION: case DAX_CENTER: case DAX_DIV: case DAX_DL: case DAX_EMBED: case DAX_FORM:
    case DAX_FRAME: case DAX_FRAMESET: case DAX_HR: case DAX_ISINDEX: case DAX_LABEL: case DAX_LEGEND:
    case DAX_MAP: case DAX_NOFRAMES: case DAX_NOSCRIPT: case DAX_OBJECT: case DAX_OL: case DAX_P: case DAX_PRE:
    case DAX_SAMP: case DAX_SELECT: case DAX_TD: case DAX_TEXTAREA: case DAX_TH: case DAX_UL: case DAX_XMP:
    case DAX_ORVZELBR:
      return true;
    case DAX_BUTTON: case DAX_DD: case DAX_DT: case DAX_FIELDSET: case DAX_H1: case DAX_H2: case DAX_H3:
    case DAX_H4: case DAX_H5: case DAX_H6: case DAX_IFRAME: case DAX_LI: case DAX_OPTION:
      return !atEnd_;
    case DAX_INPUT: {
      if (atEnd_) return false;
      ComPtr<IHTMLInputElement> input;
      ComBstr type;
      if (FAILED(node_->QueryInterface(input.Out())) || FAILED(input->get_type(type.Out()))) DAX_THROW_HERE();
      const auto t = type.View();
      return t == u"button" || t == u"reset" || t == u"submit" || t == u"text" || t == u"image";
    }
    default:
      return false;
  }
}

bool CNodeSelector::IsFormElement() const {
  if (atEnd_) return false;
  switch (GetTagEnum()) {
    case DAX_BUTTON: case DAX_FORM: case DAX_INPUT: case DAX_OPTION: case DAX_SELECT: case DAX_TEXTAREA:
      return IsActivateableNode();
    case DAX_MAP:
      return true;
    default:
      return false;
  }
}

bool CNodeSelector::IsInteractiveTag() const {
  if (atEnd_) return false;
  switch (GetTagEnum()) {
    case DAX_A: case DAX_BUTTON: case DAX_EMBED: case DAX_FORM: case DAX_IMG: case DAX_INPUT: case DAX_OBJECT:
    case DAX_OPTION: case DAX_SELECT: case DAX_TEXTAREA:
      return IsActivateableNode();
    case DAX_TEXT: {
      long mask = 0;
      return CollectEventMask(mask);
    }
    case DAX_APPLET: case DAX_AREA: case DAX_ISINDEX:
      return true;
    default:
      return false;
  }
}

bool CNodeSelector::IsHeading() const { return !atEnd_ && IsHeadingTagEnum(GetTagEnum()); }

bool CNodeSelector::IsStructureBoundary() const {
  switch (GetTagEnum()) {
    case DAX_TABLE:
      return atEnd_;
    case DAX_TR:
      return !atEnd_;
    case DAX_BODY: case DAX_DL: case DAX_FIELDSET: case DAX_FORM: case DAX_LABEL: case DAX_MAP: case DAX_OL:
    case DAX_SELECT: case DAX_UL:
      return true;
    default:
      return false;
  }
}

bool CNodeSelector::IsActivateableNode() const {
  CNodeProxy proxy(*this);
  return proxy.IsActivateable(DAXKEY_NONE) == 1;
}

long CNodeSelector::HandlersOf(IHTMLDOMNode* node) const {
  CWalkCache* cache = document_ ? document_->GetWalkCache() : nullptr;
  if (cache) {
    const long known = cache->HandlerMask(node);
    if (known >= 0) return known;
  }
  const long mask = DaxEvent::HandlersOf(node);
  if (cache) cache->SetHandlerMask(node, mask);
  return mask;
}

bool CNodeSelector::CollectEventMask(long& mask) const {
  // During a walk, a page without a handler anywhere (most pages) answers for every position at once.
  if (CWalkCache* cache = document_ ? document_->GetWalkCache() : nullptr) {
    if (cache->AnyHandler() < 0) cache->SetAnyHandler(DaxEvent::AnyHandlerIn(document_->GetHTMLDocument()));
    if (cache->AnyHandler() == 0) return mask != 0;
  }
  long gathered = 0;
  const bool text = IsTextNode(node_);
  if (!text) gathered = HandlersOf(node_);
  if (text || gathered == 0) {
    // The five levels above the node. A walk keeps, for each element, the sums of it and of the few levels
    // above it, so the parents of neighbouring positions share what lies above their common ancestors.
    constexpr int kLevels = CWalkCache::kHandlerLevels;
    ComPtr<IHTMLDOMNode> parent = ParentOf(node_);
    CWalkCache* cache = document_ && parent ? document_->GetWalkCache() : nullptr;
    std::array<ComPtr<IHTMLDOMNode>, kLevels> chain;  // the levels not known yet, from the parent up
    int unknown = 0;
    long above = 0;  // what the walk knows from the first known level up
    for (ComPtr<IHTMLDOMNode> level(parent); unknown < kLevels && level; level = ParentOf(level)) {
      const long known = cache ? cache->LevelsMask(level, kLevels - unknown) : -1;
      if (known >= 0) {
        above = known;
        break;
      }
      chain[static_cast<size_t>(unknown++)] = level;
    }
    for (int i = unknown - 1; i >= 0; --i) {
      above |= HandlersOf(chain[static_cast<size_t>(i)]);
      if (cache) cache->SetLevelsMask(chain[static_cast<size_t>(i)], kLevels - i, above);
    }
    gathered |= above;
  }
  mask |= gathered;
  return mask != 0;
}

bool CNodeSelector::HoldsWithoutTabIndex(bool (CNodeSelector::*predicate)() const, long levels) const {
  if (!(this->*predicate)()) return false;
  CZelTreeWalker walker(*this);
  for (long i = 0; i < levels; ++i) {
    if (walker.GetTabIndex() != 0) return false;
    walker.MoveParent(/*atEnd=*/false);
  }
  return true;
}

bool CNodeSelector::InvokeByName(const CDaxString& member) const {
  if (!node_) DAX_THROW_HERE();
  LPOLESTR names[] = {const_cast<LPOLESTR>(member.CStr())};
  DISPID id = 0;
  if (FAILED(node_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) DAX_THROW_HERE();
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  return SUCCEEDED(node_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));
}

bool CNodeSelector::InsertElement(long tag) const {
  if (!document_ || !node_) return false;
  ComPtr<IHTMLElement> created;
  ComPtr<IHTMLDOMNode> newNode;
  if (FAILED(document_->GetHTMLDocument()->createElement(ComBstr(TagNameOf(tag)), created.Out())) || !created ||
      FAILED(created->QueryInterface(newNode.Out())))
    return false;
  ComPtr<IHTMLDOMNode> parent, before, inserted;
  VARIANT_BOOL children = VARIANT_FALSE;
  if (!atEnd_ && SUCCEEDED(node_->hasChildNodes(&children)) && children == VARIANT_TRUE) {
    parent = node_;
    node_->get_firstChild(before.Out());
  } else {
    parent = ParentOf(node_);
    node_->get_nextSibling(before.Out());
  }
  if (!parent) return false;
  ComVariant ref;
  if (before) ref = ComVariant(static_cast<IDispatch*>(before.Get()));
  if (FAILED(parent->insertBefore(newNode, ref, inserted.Out())) || !inserted) return false;
  document_->ElementInserted(inserted);
  return true;
}
