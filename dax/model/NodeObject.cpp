#include "dax/model/NodeObject.h"

#include <algorithm>
#include <array>

#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/ElementAttributes.h"
#include "dax/model/TagQuestions.h"
#include "dax/model/nodes/NodeABBR.h"
#include "dax/model/nodes/NodeANCHOR.h"
#include "dax/model/nodes/NodeDD.h"
#include "dax/model/nodes/NodeHeading.h"
#include "dax/model/nodes/NodeIFRAME.h"
#include "dax/model/nodes/NodeIMG.h"
#include "dax/model/nodes/NodeLI.h"
#include "dax/model/NodeList.h"
#include "dax/model/nodes/NodeMAP.h"
#include "dax/model/NodeOrdinal.h"
#include "dax/model/NodeProxy.h"
#include "dax/model/nodes/NodeRUBY.h"
#include "dax/model/TextNode.h"
#include "dax/model/WalkCache.h"
#include "dax/model/ZelTreeWalker.h"
// Tables and embedded objects.
#include "dax/model/nodes/NodeAPPLET.h"
#include "dax/model/nodes/NodeEMBED.h"
#include "dax/model/nodes/NodeObjectElement.h"
#include "dax/model/nodes/NodeTABLE.h"
#include "dax/model/nodes/NodeTR.h"
#include "html/events.h"
#include "html/page.h"
// Form controls.
#include "dax/model/nodes/NodeBUTTON.h"
#include "dax/model/nodes/NodeFIELDSET.h"
#include "dax/model/nodes/NodeFORM.h"
#include "dax/model/nodes/NodeINPUT.h"
#include "dax/model/nodes/NodeLABEL.h"
#include "dax/model/nodes/NodeLEGEND.h"
#include "dax/model/nodes/NodeOPTGROUP.h"
#include "dax/model/nodes/NodeOPTION.h"
#include "dax/model/nodes/NodeSELECT.h"
#include "dax/model/nodes/NodeTEXTAREA.h"
#include "zelora/verify.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

// ---- Event names ------------------------------------------------------------------------------------------

namespace DaxEvent {

const char16_t* NameOf(int bit) {
  static constexpr const char16_t* kNames[kCount] = {u"onfocus",   u"onblur",    u"onmousedown", u"onmouseup",
                                                     u"onclick",   u"ondblclick", u"onkeydown",  u"onkeyup",
                                                     u"onkeypress", u"onmousemove", u"onmouseover", u"onmouseout"};
  return bit >= 0 && bit < kCount ? kNames[bit] : u"";
}

namespace {

// The bit of the handler an attribute gives (a name of the list, in any case, with a value that is not null),
// -1 when it gives none.
int HandlerBitOf(const zelora::html::AttributeView& attribute) {
  const std::u16string_view name = attribute.name;
  if (name.size() < 6 || (name[0] != u'o' && name[0] != u'O')) return -1;
  if (attribute.typed && (attribute.typed->vt == VT_NULL || attribute.typed->vt == VT_EMPTY)) return -1;
  for (int bit = 0; bit < kCount; ++bit)
    if (IsAttributeNamed(name, NameOf(bit))) return bit;
  return -1;
}

}  // namespace

long HandlersOf(IHTMLDOMNode* node) {
  ComPtr<IHTMLElement> element;
  if (!node || FAILED(node->QueryInterface(element.Out())) || !element) return 0;
  // One pass over the element's attributes.
  long mask = 0;
  zelora::html::ForEachAttribute(element, [&](const zelora::html::AttributeView& attribute) {
    const int bit = HandlerBitOf(attribute);
    if (bit >= 0) mask |= 1L << bit;
  });
  return mask;
}

bool AnyHandlerIn(IUnknown* page) {
  bool any = false;
  const HRESULT hr = zelora::html::ForEachElementWithAttribute(
      page,
      [&any](const zelora::html::AttributeView& attribute) {
        if (!any && HandlerBitOf(attribute) >= 0) any = true;
        return false;
      },
      [](IHTMLElement*) {});
  return FAILED(hr) || any;
}

}  // namespace DaxEvent

namespace {

// The element that events go to: the node's element, or a text node's parent.
ComPtr<IHTMLDOMNode> EventTarget(IHTMLDOMNode* node) {
  ComPtr<IHTMLDOMNode> target(node);
  if (CNodeSelector::IsTextNode(node)) {
    target = nullptr;
    node->get_parentNode(target.Out());
  }
  return target;
}

// The resolved address of a link or an image map area (false when the element gives none); a walk keeps it,
// as every position inside the link asks for it.
bool LinkHrefOf(CZelDom* dom, IHTMLDOMNode* node, long tag, CDaxString* out) {
  CWalkCache* cache = dom ? dom->GetWalkCache() : nullptr;
  bool present = false;
  if (cache && cache->LinkHref(node, out, &present)) return present;
  ComBstr href;
  if (tag == DAX_A) {
    ComPtr<IHTMLAnchorElement> anchor;
    if (FAILED(node->QueryInterface(anchor.Out())) || FAILED(anchor->get_href(href.Out()))) DAX_THROW_HERE();
  } else if (tag == DAX_AREA) {
    ComPtr<IHTMLAreaElement> area;
    if (FAILED(node->QueryInterface(area.Out())) || FAILED(area->get_href(href.Out()))) DAX_THROW_HERE();
  }
  present = href.Get() != nullptr;
  *out = present ? CDaxString(std::move(href)) : CDaxString();
  if (cache) cache->SetLinkHref(node, *out, present);
  return present;
}

uint8_t ElementClassOf(long tag) {
  switch (tag) {
    case DAX_APPLET: case DAX_EMBED: case DAX_OBJECT: return ELTCLASS_EmbededObject;
    case DAX_AREA: return ELTCLASS_AREA;
    case DAX_BUTTON: return ELTCLASS_BUTTON;
    case DAX_CAPTION: return ELTCLASS_CAPTION;
    case DAX_DD: return ELTCLASS_DD;
    case DAX_DL: return ELTCLASS_DL;
    case DAX_DT: return ELTCLASS_DT;
    case DAX_FORM: return ELTCLASS_FORM;
    case DAX_H1: case DAX_H2: case DAX_H3: case DAX_H4: case DAX_H5: case DAX_H6: return ELTCLASS_Heading;
    case DAX_IMG: return ELTCLASS_IMG;
    case DAX_LABEL: return ELTCLASS_LABEL;
    case DAX_LI: return ELTCLASS_LI;
    case DAX_MAP: return ELTCLASS_MAP;
    case DAX_OL: return ELTCLASS_OL;
    case DAX_OPTION: return ELTCLASS_OPTION;
    case DAX_SELECT: return ELTCLASS_SELECT;
    case DAX_TABLE: return ELTCLASS_TABLE;
    case DAX_TD: return ELTCLASS_TD;
    case DAX_TH: return ELTCLASS_TH;
    case DAX_TR: return ELTCLASS_TR;
    case DAX_TEXTAREA: return ELTCLASS_TEXTAREA;
    case DAX_UL: return ELTCLASS_UL;
    default: return ELTCLASS_DEFAULT;
  }
}

// Which class the factory makes for a tag.
enum class NodeClass {
  kBase, kText, kMulti, kAbbr, kRuby, kList, kItem, kDefinition, kAnchor, kArea, kMap, kImage, kHeading, kFrame,
  // Tables and embedded objects.
  kTable, kRow, kApplet, kEmbed, kObject,
};

NodeClass ClassOf(long tag) {
  switch (tag) {
    case DAX_A: return NodeClass::kAnchor;
    case DAX_AREA: return NodeClass::kArea;
    case DAX_MAP: return NodeClass::kMap;
    case DAX_IMG: return NodeClass::kImage;
    case DAX_IFRAME: return NodeClass::kFrame;
    case DAX_H1: case DAX_H2: case DAX_H3: case DAX_H4: case DAX_H5: case DAX_H6: return NodeClass::kHeading;
    case DAX_ABBR: case DAX_ACRONYM: return NodeClass::kAbbr;
    case DAX_DD: case DAX_DT: return NodeClass::kDefinition;
    case DAX_DL: case DAX_OL: case DAX_UL: return NodeClass::kList;
    case DAX_LI: return NodeClass::kItem;
    case DAX_TEXT: return NodeClass::kText;
    case DAX_RUBY: return NodeClass::kRuby;
    // Tables and embedded objects.
    case DAX_TABLE: return NodeClass::kTable;
    case DAX_TR: return NodeClass::kRow;
    case DAX_APPLET: return NodeClass::kApplet;
    case DAX_EMBED: return NodeClass::kEmbed;
    case DAX_OBJECT: return NodeClass::kObject;
    default: return NodeClass::kBase;
  }
}

}  // namespace

// ---- Construction and factory -----------------------------------------------------------------------------

CNodeObject::CNodeObject(CNodeSelector* selector) : selector_(selector) {
  node_ = selector_->GetNode();
  if (node_) node_->AddRef();
  disabled_ = selector_->IsDisabled();
}

CNodeObject::~CNodeObject() {
  if (node_) node_->Release();
}

std::unique_ptr<INodeObject> CNodeObject::CreateNode(CNodeSelector* selector) {
  ZELORA_VERIFY(selector);
  const long tag = selector->GetTagEnum();
  // Form controls and their captions.
  switch (tag) {
    case DAX_BUTTON: return std::make_unique<CNodeBUTTON>(selector);
    case DAX_FIELDSET: return std::make_unique<CNodeFIELDSET>(selector);
    case DAX_FORM: return std::make_unique<CNodeFORM>(selector);
    case DAX_INPUT: return std::make_unique<CNodeINPUT>(selector);
    case DAX_LABEL: return std::make_unique<CNodeLABEL>(selector);
    case DAX_LEGEND: return std::make_unique<CNodeLEGEND>(selector);
    case DAX_OPTGROUP: return std::make_unique<CNodeOPTGROUP>(selector);
    case DAX_OPTION: return std::make_unique<CNodeOPTION>(selector);
    case DAX_SELECT: return std::make_unique<CNodeSELECT>(selector);
    case DAX_TEXTAREA: return std::make_unique<CNodeTEXTAREA>(selector);
    default: break;
  }
  switch (tag >= 1 && tag <= DAX_RUBY ? ClassOf(tag) : NodeClass::kBase) {
    case NodeClass::kText:
      if (selector->IsInsidePreformatted()) return std::make_unique<CNodeMulti>(selector);
      return std::make_unique<CTextNode>(selector);
    case NodeClass::kMulti:
      return std::make_unique<CNodeMulti>(selector);
    case NodeClass::kAbbr:
      return std::make_unique<CNodeABBR>(selector);
    case NodeClass::kRuby:
      return std::make_unique<CNodeRUBY>(selector);
    case NodeClass::kList:
      return std::make_unique<CNodeList>(selector);
    case NodeClass::kItem:
      return std::make_unique<CNodeLI>(selector);
    case NodeClass::kDefinition:
      return std::make_unique<CNodeDD>(selector);
    case NodeClass::kAnchor:
      return std::make_unique<CNodeANCHOR>(selector);
    case NodeClass::kArea:
      return std::make_unique<CNodeAREA>(selector);
    case NodeClass::kMap:
      return std::make_unique<CNodeMAP>(selector);
    case NodeClass::kImage:
      return std::make_unique<CNodeIMG>(selector);
    case NodeClass::kHeading:
      return std::make_unique<CNodeHeading>(selector);
    case NodeClass::kFrame:
      return std::make_unique<CNodeIFRAME>(selector);
    // Tables and embedded objects.
    case NodeClass::kTable:
      return std::make_unique<CNodeTABLE>(selector);
    case NodeClass::kRow:
      return std::make_unique<CNodeTR>(selector);
    case NodeClass::kApplet:
      return std::make_unique<CNodeAPPLET>(selector);
    case NodeClass::kEmbed:
      return std::make_unique<CNodeEMBED>(selector);
    case NodeClass::kObject:
      return std::make_unique<CNodeObjectElement>(selector);
    case NodeClass::kBase:
      break;
  }
  return std::make_unique<CNodeObject>(selector);
}

bool CNodeObject::HasWords(std::u16string_view text) {
  return text.find_first_not_of(u" \t\n\r") != std::u16string_view::npos;
}

CDaxString CNodeObject::Message(long number) const {
  CZelDom* dom = GetDom();
  return dom && dom->GetSettings() ? dom->GetSettings()->GetMessage(number) : CDaxString();
}

// ---- Defaults ---------------------------------------------------------------------------------------------

CNodeAttributes CNodeObject::GetPhraseAttributes(DAXCTX, long phrase) {
  if (phrase != 0) DAX_THROW_HERE();
  return GetAttributes();
}

CNodeAttributes CNodeObject::GetAttributes() {
  if (attributesDirty_) ComputeAttributes();
  CNodeAttributes copy(attributes_);
  // The record always names an address, if only an empty one.
  if (copy.linkHref.IsNull()) {
    copy.linkHref = CDaxString(std::u16string_view());
    copy.linkHref.renderStart = attributes_.linkHref.renderStart;
    copy.linkHref.renderEnd = attributes_.linkHref.renderEnd;
  }
  return copy;
}

long CNodeObject::GetRenderableCount(DAXCTX) { return IsRenderable() ? 1 : 0; }

void CNodeObject::Highlight(long) {
  if (CZelDom* dom = GetDom()) dom->SetHighlightRange(nullptr);
}

long CNodeObject::IsActivateable(DAXKEY_COMBO) {
  if (GetAttributes().Has(CNodeAttributes::kLink)) return 1;
  return HasEventHandlers() ? 1 : 0;
}

CDaxString CNodeObject::RenderPhrase(DAXCTX, long) {
  if (!IsRenderable()) DAX_THROW_HERE();
  return Render();
}

namespace {

// Where a rendering announces its node's event handlers: 2 before the text, 1 after it, else nowhere.
long EventAnnouncementPlace(CNodeObject& node) {
  const bool handlers = node.HasEventHandlers();
  CZelDom* dom = node.GetDom();
  const long announce = dom && dom->GetSettings() ? dom->GetSettings()->GetInt(EVENT_ANNOUNCEMENT) : 0;
  return handlers ? announce : 0;
}

// The text with message 148 at its place; the bounds mark the text.
CDaxString Announced(const CNodeObject& node, std::u16string_view text, long place) {
  CDaxString result;
  if (place == 2) result += node.Message(148);
  const long start = result.GetLength();
  result.Append(text);
  if (place == 1) result += node.Message(148);
  result.renderStart = CNodeObject::RenderBound(start);
  result.renderEnd = CNodeObject::RenderBound(start + static_cast<long>(text.size()));
  return result;
}

}  // namespace

CDaxString CNodeObject::WithEventAnnouncement(const CDaxString& text) {
  return Announced(*this, text.View(), EventAnnouncementPlace(*this));
}

CDaxString CNodeObject::WithEventAnnouncement(CDaxString&& text) {
  const long place = EventAnnouncementPlace(*this);
  if (text.IsNull() || place == 1 || place == 2) return Announced(*this, text.View(), place);
  text.renderStart = 0;
  text.renderEnd = RenderBound(text.GetLength());
  return std::move(text);
}

USHORT CNodeObject::RenderBound(long offset) { return static_cast<USHORT>(std::clamp<long>(offset, 0, 0xFFFF)); }

CDaxString CNodeObject::HandlersSuffix() {
  if (!HasEventHandlers()) return CDaxString();
  return CDaxString(u"\n") + Message(149);
}

// ---- Attributes -------------------------------------------------------------------------------------------

namespace {

void ApplyTagTo(CNodeAttributes& record, long tag) {
  if (tag == DAX_TEXTAREA) record.Set(CNodeAttributes::kMetaText, /*on=*/false);
  if (IsHeadingTagEnum(tag)) record.Set(CNodeAttributes::kHeader, /*on=*/true);
  if (tag == DAX_DD || tag == DAX_DT || tag == DAX_LI) record.Set(CNodeAttributes::kListItem, /*on=*/true);
  if (record.eltClass == 0 && tag >= 0 && tag < DAX_TAG_COUNT) record.eltClass = ElementClassOf(tag);
}

}  // namespace

void CNodeObject::ApplyTag(CNodeAttributes& record, long tag) { ApplyTagTo(record, tag); }

namespace {

// What an ancestor's tag does to the record, worked out once for every tag: the flags it sets, whether it
// clears the meta text flag and whether it is interactive, packed so that the effects of all the ancestors
// gather by or-ing them (none sets the meta text flag, so the order they are taken in does not matter), and
// its element class, which the nearest ancestor that has one gives.
struct TagEffects {
  static constexpr uint16_t kClearsMetaText = 0x100;
  static constexpr uint16_t kInteractive = 0x200;
  std::array<uint16_t, DAX_TAG_COUNT> packed{};  // the flags set, kClearsMetaText, kInteractive
  std::array<uint8_t, DAX_TAG_COUNT> eltClass{};
};

const TagEffects& EffectsOfTags() {
  static const TagEffects effects = [] {
    TagEffects made;
    for (long tag = 0; tag < DAX_TAG_COUNT; ++tag) {
      CNodeAttributes blank;
      CNodeAttributes marked;
      marked.Set(CNodeAttributes::kMetaText, /*on=*/true);
      ApplyTagTo(blank, tag);
      ApplyTagTo(marked, tag);
      const size_t at = static_cast<size_t>(tag);
      const uint16_t clears = marked.Has(CNodeAttributes::kMetaText) ? 0 : TagEffects::kClearsMetaText;
      const uint16_t interactive = IsInteractiveTagEnum(tag) ? TagEffects::kInteractive : 0;
      made.packed[at] = static_cast<uint16_t>(blank.flags | clears | interactive);
      made.eltClass[at] = blank.eltClass;
    }
    return made;
  }();
  return effects;
}

}  // namespace

void CNodeObject::ComputeAttributes() {
  CNodeAttributes record;
  const long tag = selector_->GetTagEnum();
  ApplyTag(record, tag);
  record.Set(CNodeAttributes::kMetaText, !(tag == DAX_TEXT || tag == DAX_IMG || tag == DAX_LI || tag == DAX_AREA));
  bool interactive = IsInteractiveTagEnum(tag) && !selector_->IsAtEnd();
  const CAncestorStack& ancestors = selector_->GetAncestors();
  const TagEffects& effects = EffectsOfTags();
  uint16_t gathered = 0;
  for (long i = ancestors.Size() - 1; i >= 0; --i) {
    const long above = ancestors[i].tag;
    if (above < 0 || above >= DAX_TAG_COUNT) {
      ApplyTag(record, above);
      if (IsInteractiveTagEnum(above)) interactive = true;
      continue;
    }
    const size_t at = static_cast<size_t>(above);
    gathered = static_cast<uint16_t>(gathered | effects.packed[at]);
    if (record.eltClass == 0) record.eltClass = effects.eltClass[at];
  }
  record.flags = static_cast<uint8_t>(record.flags | (gathered & 0xFF));
  if (gathered & TagEffects::kClearsMetaText) record.Set(CNodeAttributes::kMetaText, /*on=*/false);
  if (gathered & TagEffects::kInteractive) interactive = true;
  const long outermost = ancestors.Empty() ? DAX_UNKNOWN : ancestors[0].tag;
  if (!disabled_ && interactive && !selector_->IsInsideDisabled(outermost)) {
    // The nearest interactive element at or above the position is the link the record speaks of.
    auto takeLink = [&](IHTMLDOMNode* node, long linkTag) {
      record.Set(CNodeAttributes::kLink, /*on=*/true);
      CDaxString href;
      if (LinkHrefOf(GetDom(), node, linkTag, &href)) record.linkHref = std::move(href);
    };
    long linkTag = tag;
    ComPtr<IHTMLDOMNode> link;
    if (IsInteractiveTagEnum(tag)) {
      takeLink(selector_->GetNode(), tag);
    } else if ((link = selector_->AncestorByStack(IsInteractiveTagEnum, &linkTag))) {
      takeLink(link.Get(), linkTag);
    } else {
      CZelTreeWalker walker(*selector_);
      walker.SetAtEnd(/*atEnd=*/false);
      for (;;) {
        const long walkerTag = walker.GetTagEnum();
        if (IsInteractiveTagEnum(walkerTag)) {
          takeLink(walker.GetNode(), walkerTag);
          break;
        }
        bool moved = false;
        try {
          moved = walker.MoveParent(/*atEnd=*/false);
        } catch (const CDomException&) {
          moved = false;
        }
        if (!moved) break;
      }
    }
    CZelDom* dom = GetDom();
    if (record.linkHref.GetLength() > 0 && dom && dom->GetCollector() &&
        dom->GetCollector()->IsVisitedUrl(record.linkHref))
      record.Set(CNodeAttributes::kVisitedLink, /*on=*/true);
  }
  // The handler mask, once gathered for this node object, is kept.
  const bool eventsKnown = !eventsDirty_;
  record.activateableEvents = eventsKnown ? attributes_.activateableEvents : 0;
  attributes_ = std::move(record);
  if (!eventsKnown) RefreshEventFlags();
  attributesDirty_ = false;
}

void CNodeObject::RefreshEventFlags() {
  long mask = 0;
  if (selector_->CollectEventMask(mask) && mask > 0) attributes_.activateableEvents |= mask;
  eventsDirty_ = false;
}

// ---- Events -----------------------------------------------------------------------------------------------

bool CNodeObject::HasEventHandlers() {
  if (eventsDirty_) RefreshEventFlags();
  return attributes_.activateableEvents != 0;
}

bool CNodeObject::AnnounceEvents(bool force) {
  if (!force) {
    CZelDom* dom = GetDom();
    if (!dom || !dom->GetSettings() || dom->GetSettings()->GetInt(EVENT_ANNOUNCEMENT) <= 0) return false;
  }
  return HasEventHandlers();
}

void CNodeObject::FireEvent(long mask, IDispatch* eventObject) {
  ComPtr<IHTMLDOMNode> target = EventTarget(node_);
  ComPtr<IHTMLElement3> element3;
  if (!target || FAILED(target->QueryInterface(element3.Out())) || !element3) return;
  CZelDom* dom = GetDom();
  auto mark = [dom] {
    if (dom) dom->MarkProgrammaticEvent();
  };
  auto clear = [dom] {
    if (dom) dom->ClearProgrammaticEvent();
  };
  ComPtr<IDispatch> first, second;
  if (eventObject && SUCCEEDED(eventObject->QueryInterface(first.Out())) &&
      SUCCEEDED(eventObject->QueryInterface(second.Out()))) {
    auto fire = [&](int bit) {
      ComVariant argument;
      if (bit == 6 || bit == 7 || bit == 8) argument = ComVariant(static_cast<IDispatch*>(second.Get()));
      VARIANT_BOOL cancelled = VARIANT_FALSE;
      mark();
      element3->fireEvent(ComBstr(DaxEvent::NameOf(bit)), &argument, &cancelled);
      clear();
    };
    if (mask & DaxEvent::kMouseOver) fire(10);
    const long rest = mask & ~DaxEvent::kClick;
    for (int bit = 0; bit < DaxEvent::kCount; ++bit)
      if (bit != 10 && (rest & (1L << bit))) fire(bit);
  }
  if (mask & DaxEvent::kClick) {
    ComPtr<IHTMLElement> element;
    if (SUCCEEDED(target->QueryInterface(element.Out())) && element) {
      mark();
      element->click();
      clear();
    }
  }
}

void CNodeObject::CreateEventObj(IDispatch** eventObject) {
  if (!eventObject) return;
  *eventObject = nullptr;
  CZelDom* dom = GetDom();
  ComPtr<IHTMLDocument4> document4;
  if (!dom || FAILED(dom->GetHTMLDocument()->QueryInterface(document4.Out())) || !document4) return;
  ComVariant none;
  ComPtr<IHTMLEventObj> created;
  ComPtr<IHTMLEventObj2> writable;
  if (FAILED(document4->createEventObject(&none, created.Out())) || !created ||
      FAILED(created->QueryInterface(writable.Out())) || !writable)
    return;
  *eventObject = writable.Get();
  (*eventObject)->AddRef();
  ComPtr<IHTMLDOMNode> target = EventTarget(node_);
  ComPtr<IHTMLElement> element;
  if (target && SUCCEEDED(target->QueryInterface(element.Out()))) writable->put_srcElement(element);
}

std::unique_ptr<INodeObject> CNodeObject::GetActivateableNode() {
  CZelTreeWalker walker(*selector_);
  do {
    if (walker.GetTagEnum() != DAX_TEXT && walker.IsInteractiveTag()) {
      auto proxy = std::make_unique<CNodeProxy>(walker);
      if (proxy->IsActivateable(DAXKEY_NONE) != 0) return proxy;
    }
  } while (walker.MoveParent(/*atEnd=*/false));
  return nullptr;
}

std::unique_ptr<INodeObject> CNodeObject::GetActivateableAncestor() {
  CZelTreeWalker walker(*selector_);
  do {
    if (walker.IsInteractiveTag()) {
      auto proxy = std::make_unique<CNodeProxy>(walker);
      if (proxy->IsActivateable(DAXKEY_NONE) != 0) return proxy;
    }
  } while (walker.MoveParent(/*atEnd=*/false));
  return nullptr;
}

void CNodeObject::Activate(DAXKEY_COMBO keys) {
  const long tag = selector_->GetTagEnum();
  if (tag == DAX_TEXT || (tag == DAX_IMG && !HasEventHandlers())) {
    CZelTreeWalker walker(*selector_);
    while (walker.MoveParent(/*atEnd=*/false)) {
      CNodeProxy proxy(walker);
      if (proxy.IsActivateable(keys) != 0) {
        proxy.Activate(keys);
        return;
      }
    }
    return;
  }
  std::unique_ptr<INodeObject> ancestor = GetActivateableAncestor();
  if (ancestor && !ancestor->GetNodeSelector()->IsEqual(*selector_)) {
    ancestor->Activate(keys);
    return;
  }
  const CNodeSelector element(*selector_);
  CZelDom* dom = GetDom();
  if (ancestor) {
    ComPtr<IHTMLElement> e;
    ComVariant target;
    if (SUCCEEDED(element.GetElement(e.Out())) && e &&
        SUCCEEDED(e->getAttribute(ComBstr(u"target"), 0, target.Out())) && target.vt == VT_BSTR && target.bstrVal) {
      CDaxString text(zelora::com::BstrView(target.bstrVal));
      if (HasWords(text) && dom && dom->GetCollector())
        dom->GetCollector()->SetCurrentFrameByName(text);
    }
  }
  long handlers = 0;
  const bool found = element.CollectEventMask(handlers) && handlers > 0;
  constexpr long kMouseOrClick = DaxEvent::kMouseDown | DaxEvent::kMouseUp | DaxEvent::kClick;
  long allowed = 0;
  if (!element.GetAttributeLong(CDaxString(u"ORVDAX_EVENT_MASK"), allowed))
    allowed = (handlers & kMouseOrClick) ? 1052 : 0;
  long fire = handlers & allowed;
  const bool plainClick = fire == 0 || (allowed & DaxEvent::kClick);
  if (fire & kMouseOrClick) fire |= DaxEvent::kFocus;
  fire &= ~DaxEvent::kClick;
  if (found) {
    ComPtr<IDispatch> eventObject;
    CreateEventObj(eventObject.Out());
    if (eventObject && fire != 0) FireEvent(fire, eventObject);
  }
  ComPtr<IHTMLElement> e;
  if (FAILED(element.GetElement(e.Out())) || !e) DAX_THROW_HERE();
  if (plainClick) {
    if (dom) dom->MarkProgrammaticEvent();
    e->click();
    if (dom) dom->ClearProgrammaticEvent();
  }
}

// ---- Where am I -------------------------------------------------------------------------------------------

CDaxString CNodeObject::WhereAmIElement(bool brief) {
  CNodeOrdinal ordinal(*selector_);
  const double percent = ordinal.GetPercent(GetDom());
  CDaxString result;
  // Whole percents toward zero; a position not found (-1) says 0.
  result.Format(Message(brief ? 76 : 77).CStr(), static_cast<long>(std::clamp(percent, 0.0, 100.0)));
  return result;
}

namespace {
void IndexInCollection(IHTMLElementCollection* items, IHTMLDOMNode* node, long& index, long& count) {
  LONG length = 0;
  if (!items || FAILED(items->get_length(&length))) DAX_THROW_HERE();
  ComPtr<IUnknown> self;
  if (FAILED(node->QueryInterface(IID_IUnknown, self.OutVoid()))) DAX_THROW_HERE();
  count = length;
  index = length;
  for (LONG i = 0; i < length; ++i) {
    ComVariant at(static_cast<LONG>(i));
    ComPtr<IDispatch> item;
    ComPtr<IUnknown> identity;
    if (FAILED(items->item(at, ComVariant(), item.Out())) || !item ||
        FAILED(item->QueryInterface(IID_IUnknown, identity.OutVoid())))
      DAX_THROW_HERE();
    if (identity.Get() == self.Get()) {
      index = i + 1;
      return;
    }
  }
}
}  // namespace

void CNodeObject::GetTagIndex(const CNodeSelector& selector, long& index, long& count) {
  CZelDom* dom = selector.GetDocument();
  ComPtr<IHTMLElementCollection> items;
  if (!dom || FAILED(dom->GetHTMLDocument3()->getElementsByTagName(ComBstr(selector.GetTagName().View()), items.Out())))
    DAX_THROW_HERE();
  IndexInCollection(items, selector.GetNode(), index, count);
}

void CNodeObject::GetTagIndexIn(const CNodeSelector& ancestor, const CNodeSelector& selector, long& index,
                                long& count) {
  ComPtr<IHTMLElement> element;
  ComPtr<IDispatch> all, tagged;
  ComPtr<IHTMLElementCollection> allItems, items;
  if (FAILED(ancestor.GetElement(element.Out())) || FAILED(element->get_all(all.Out())) || !all ||
      FAILED(all->QueryInterface(allItems.Out())) ||
      FAILED(allItems->tags(ComVariant(selector.GetTagName().View()), tagged.Out())) || !tagged ||
      FAILED(tagged->QueryInterface(items.Out())))
    DAX_THROW_HERE();
  IndexInCollection(items, selector.GetNode(), index, count);
}

CDaxString CNodeObject::WhereAmI(long terse) {
  std::array<bool, DAX_TAG_COUNT> allowed{};
  auto allow = [&allowed](long tag, bool on) {
    if (tag >= 0 && tag < DAX_TAG_COUNT) allowed[static_cast<size_t>(tag)] = on;
  };
  auto isAllowed = [&allowed](long tag) { return tag >= 0 && tag < DAX_TAG_COUNT && allowed[static_cast<size_t>(tag)]; };
  allow(selector_->GetTagEnum(), /*on=*/true);
  const CAncestorStack& ancestors = selector_->GetAncestors();
  for (long i = 0; i < ancestors.Size(); ++i) allow(ancestors[i].tag, /*on=*/true);

  CZelTreeWalker walker(*selector_);
  CDaxString result;
  long first = 1;
  bool done = false;
  bool formPending = false;
  CNodeSelector pendingControl;
  while (!done) {
    const long tag = walker.GetTagEnum();
    CDaxString piece;
    if (isAllowed(tag)) {
      CNodeProxy proxy(walker);
      piece = proxy.WhereAmIPart(terse, first);
      if ((tag == DAX_A || tag == DAX_AREA || tag == DAX_BUTTON || tag == DAX_INPUT || tag == DAX_OPTION ||
           tag == DAX_TEXTAREA) &&
          piece.GetLength() > 0) {
        allow(DAX_A, /*on=*/false);
        allow(DAX_AREA, /*on=*/false);
      }
      if (tag == DAX_DL || tag == DAX_FORM || tag == DAX_MAP || tag == DAX_OL || tag == DAX_SELECT ||
          tag == DAX_TABLE || tag == DAX_UL)
        allow(DAX_AREA, /*on=*/false);
      if (!isAllowed(DAX_FORM) && (tag == DAX_SELECT || tag == DAX_TEXTAREA || tag == DAX_INPUT || tag == DAX_BUTTON))
        formPending = true, pendingControl = walker;
      if (tag == DAX_FORM) done = true;
    }
    if (piece.GetLength() > 1) {
      first = 0;
      result += CDaxString(piece.View()) + u"\n";
      if (formPending) {
        // A control outside its FORM in the tree: its form (by the form property) is described after it.
        CDaxString formPiece;
        try {
          CNodeSelector form = CNodeFORM::GetFormOf(pendingControl);
          CNodeFORM formNode(&form);
          formPiece = formNode.WhereAmIPart(terse, 0);
        } catch (const CDomException&) {
          formPiece = Message(DaxMessage::WAI_NOFORM);
        }
        if (formPiece.GetLength() > 1) result += CDaxString(formPiece.View()) + u"\n";
        formPending = false;
      }
    }
    if (!walker.MoveParent(/*atEnd=*/false) || (tag != DAX_TEXT && walker.GetTagEnum() == DAX_LABEL)) done = true;
  }
  // The form of a control outside its FORM joins the description with the form's node class.
  CDaxString heading = CNodeHeading::PrecedingHeading(*selector_, terse, first);
  heading.TrimLeft(u" \t\r\n");
  heading.TrimRight(u" \t\r\n");
  if (heading.GetLength() > 0) result += heading + u"\n";
  if (result.GetLength() == 0) return WhereAmIElement(/*brief=*/false);
  CDaxString joined(result.View());
  joined += WhereAmIElement(/*brief=*/true);
  joined.renderStart = 0;
  joined.renderEnd = 0;
  return joined;
}
