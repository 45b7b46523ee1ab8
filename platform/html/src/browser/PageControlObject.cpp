#include "PageControlObject.h"

#include <algorithm>
#include <optional>

#include "Document.h"
#include "Frame.h"
#include "msaa/accessible.h"

namespace zelora::html {

using com::ComPtr;

namespace {

bool IsControlTag(uint16_t tag) {
  return tag == kTagINPUT || tag == kTagSELECT || tag == kTagTEXTAREA || tag == kTagBUTTON;
}

std::u16string AttrOf(const Tree& tree, NodeId element, uint32_t name) {
  std::optional<std::u16string> text = tree.AttrText(element, name);
  return text ? *text : std::u16string();
}

// An attribute the layer has no id for ("aria-label") is absent until a page writes it.
std::u16string NamedAttrOf(const Tree& tree, NodeId element, std::u16string_view name) {
  const int id = tree.FindAttrId(name);
  return id < 0 ? std::u16string() : AttrOf(tree, element, static_cast<uint32_t>(id));
}

// Every run of white space as one blank, none at either end.
std::u16string Collapsed(std::u16string_view text) {
  std::u16string out;
  bool blank = false;
  for (char16_t c : text) {
    if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == 0xA0) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += u' ';
    blank = false;
    out += c;
  }
  return out;
}

// The element's text nodes, without those inside a control, a SCRIPT or a STYLE.
std::u16string ControlNameText(const Tree& tree, NodeId element) {
  std::u16string text;
  for (NodeId n = tree.Next(element, element); n != kNoNode;) {
    if (tree.IsElement(n)) {
      const uint16_t tag = tree.Tag(n);
      if (IsControlTag(tag) || tag == kTagSCRIPT || tag == kTagSTYLE) {
        n = tree.NextSkipping(n, element);
        continue;
      }
    } else if (tree[n].kind == NodeKind::kText) {
      text += tree.Text(n);
    }
    n = tree.Next(n, element);
  }
  return Collapsed(text);
}

void JoinName(std::u16string* name, const std::u16string& text) {
  if (text.empty()) return;
  if (!name->empty()) *name += u' ';
  *name += text;
}

// The first element of the document in document order whose id is the text.
NodeId ElementWithId(Tree& tree, std::u16string_view id) {
  for (NodeId e : tree.AllElements()) {
    const std::optional<std::u16string> own = tree.AttrText(e, kAttrId);
    if (own && *own == id) return e;
  }
  return kNoNode;
}

}  // namespace

bool PageControlObject::IsControl(const Tree& tree, NodeId element) {
  if (!tree.IsElement(element) || !IsControlTag(tree.Tag(element))) return false;
  return tree.Tag(element) != kTagINPUT || !EqualsNoCase(AttrOf(tree, element, kAttrType), u"hidden");
}

std::u16string PageControlObject::NameOf(Document& document, NodeId control) {
  Tree& tree = document.tree();
  std::u16string name;
  // The elements "aria-labelledby" names, in its order.
  const std::u16string ids = NamedAttrOf(tree, control, u"aria-labelledby");
  for (size_t at = 0; at < ids.size();) {
    const size_t end = std::min(ids.find_first_of(u" \t\n\r\f", at), ids.size());
    if (end > at) {
      const NodeId named = ElementWithId(tree, std::u16string_view(ids).substr(at, end - at));
      if (named != kNoNode) {
        std::u16string own = Collapsed(NamedAttrOf(tree, named, u"aria-label"));
        JoinName(&name, own.empty() ? ControlNameText(tree, named) : own);
      }
    }
    at = end + 1;
  }
  if (!name.empty()) return name;
  name = Collapsed(NamedAttrOf(tree, control, u"aria-label"));
  if (!name.empty()) return name;
  // Its LABELs: those naming its id, and the one without "for" that holds it.
  const std::u16string id = AttrOf(tree, control, kAttrId);
  for (NodeId label : tree.ElementsWithTag(kTagLABEL)) {
    const std::optional<std::u16string> target = tree.AttrText(label, kAttrFor);
    if (target ? (!id.empty() && *target == id) : tree.Contains(label, control))
      JoinName(&name, ControlNameText(tree, label));
  }
  if (!name.empty()) return name;
  return Collapsed(AttrOf(tree, control, kAttrTitle));
}

ComPtr<PageControlObject> PageControlObject::Create(const std::shared_ptr<Frame>& frame, IHTMLElement* element) {
  Document* document = frame ? Document::From(frame->document.Get()) : nullptr;
  if (!document || !frame->pane || !element) return nullptr;
  const NodeId node = document->NodeOf(element);
  if (node == kNoNode || !IsControl(document->tree(), node)) return nullptr;
  return ComPtr<PageControlObject>(new (std::nothrow) PageControlObject(frame->pane->SourceWindow(), frame, element));
}

PageControlObject::PageControlObject(HWND window, const std::shared_ptr<Frame>& frame, IHTMLElement* element)
    : AccessibleBase(window), frame_(frame), document_(frame->document.Get()), element_(element) {}

Document* PageControlObject::Shown(NodeId* node) const {
  std::shared_ptr<Frame> frame = frame_.lock();
  if (!Alive() || !frame || frame->detached || frame->document.Get() != document_) return nullptr;
  Document* document = Document::From(document_);
  *node = document ? document->NodeOf(element_.Get()) : kNoNode;
  return *node == kNoNode ? nullptr : document;
}

HRESULT PageControlObject::get_accParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = nullptr;
  NodeId node = kNoNode;
  std::shared_ptr<Frame> frame = frame_.lock();
  ComPtr<IAccessible> document;
  if (!Shown(&node) || !frame->pane || FAILED(frame->pane->DocumentObject(document.Out()))) return E_FAIL;
  *parent = ComPtr<IDispatch>(static_cast<IDispatch*>(document.Get())).Detach();
  return S_OK;
}

HRESULT PageControlObject::get_accName(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id = 0;
  if (!msaa::ReadChild(child, &id) || id != CHILDID_SELF) return E_INVALIDARG;
  NodeId node = kNoNode;
  Document* document = Shown(&node);
  if (!document) return E_FAIL;
  const std::u16string name = NameOf(*document, node);
  return name.empty() ? S_FALSE : msaa::ReturnText(name, out);
}

HRESULT PageControlObject::get_accRole(VARIANT child, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  NodeId node = kNoNode;
  if (!Shown(&node)) return E_FAIL;
  return AccessibleBase::get_accRole(child, out);
}

LONG PageControlObject::Role() {
  NodeId node = kNoNode;
  Document* document = Shown(&node);
  if (!document) return ROLE_SYSTEM_TEXT;
  const Tree& tree = document->tree();
  switch (tree.Tag(node)) {
    case kTagBUTTON: return ROLE_SYSTEM_PUSHBUTTON;
    case kTagTEXTAREA: return ROLE_SYSTEM_TEXT;
    case kTagSELECT:
      return tree.HasAttr(node, kAttrMultiple) || !AttrOf(tree, node, kAttrSize).empty() ? ROLE_SYSTEM_LIST
                                                                                          : ROLE_SYSTEM_COMBOBOX;
    default: break;
  }
  const std::u16string type = AttrOf(tree, node, kAttrType);
  if (EqualsNoCase(type, u"checkbox")) return ROLE_SYSTEM_CHECKBUTTON;
  if (EqualsNoCase(type, u"radio")) return ROLE_SYSTEM_RADIOBUTTON;
  for (const char16_t* button : {u"button", u"submit", u"reset", u"image"})
    if (EqualsNoCase(type, button)) return ROLE_SYSTEM_PUSHBUTTON;
  return ROLE_SYSTEM_TEXT;
}

}  // namespace zelora::html
