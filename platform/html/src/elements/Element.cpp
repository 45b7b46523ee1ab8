#include "Element.h"

#include "ElementClasses.h"
#include "ElementCollection.h"
#include "Out.h"
#include "Serializer.h"
#include "StyleObjects.h"
#include "StyleSheet.h"
#include "TextRange.h"

namespace zelora::html {

namespace {

constexpr DISPID kDispClick = 1, kDispFocus = 2, kDispBlur = 3, kDispScrollIntoView = 4;
constexpr DISPID kDispAttrBase = 0x10000;

// Whether the name, lowered, is exactly `lower`.
bool LowersTo(std::u16string_view name, std::u16string_view lower) {
  if (name.size() != lower.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i] >= u'A' && name[i] <= u'Z' ? static_cast<char16_t>(name[i] + 32) : name[i];
    if (c != lower[i]) return false;
  }
  return true;
}

// Where insertAdjacentHTML and insertAdjacentElement put nodes for "beforeBegin", "afterBegin", "beforeEnd"
// and "afterEnd" (any case): the parent, and the node to insert before (kNoNode: at the end). False for any
// other word.
bool AdjacentPosition(Tree& t, NodeId element, std::u16string_view where, NodeId* parent, NodeId* ref) {
  if (EqualsNoCase(where, u"beforeBegin")) {
    *parent = t[element].parent;
    *ref = element;
  } else if (EqualsNoCase(where, u"afterBegin")) {
    *parent = element;
    *ref = t[element].first;
  } else if (EqualsNoCase(where, u"beforeEnd")) {
    *parent = element;
    *ref = kNoNode;
  } else if (EqualsNoCase(where, u"afterEnd")) {
    *parent = t[element].parent;
    *ref = t[element].next;
  } else {
    return false;
  }
  return true;
}

}  // namespace

NodeObject* MakeElement(Document* document, NodeId id) { return new (document) Element(id); }

void* Element::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_IHTMLElement) return static_cast<IHTMLElement*>(this);
  if (iid == IID_IHTMLElement2) return static_cast<IHTMLElement2*>(this);
  if (iid == IID_IHTMLElement3) return static_cast<IHTMLElement3*>(this);
  return NodeObject::FindInterface(iid);
}

int Element::AttrIdForName(Tree& tree, std::u16string_view name, bool create) {
  if (EqualsNoCase(name, u"className")) return kAttrClass;
  if (EqualsNoCase(name, u"htmlFor")) return kAttrFor;
  if (EqualsNoCase(name, u"httpEquiv")) return kAttrHttpEquiv;
  if (name.empty()) return -1;
  return create ? static_cast<int>(tree.AttrIdFor(name)) : tree.FindAttrId(name);
}

// ---- Attributes ----

HRESULT Element::setAttribute(BSTR strAttributeName, VARIANT AttributeValue, LONG) {
  std::u16string_view name = In(strAttributeName);
  Tree& t = tree();
  int id = AttrIdForName(t, name, true);
  if (id < 0) return E_INVALIDARG;
  com::ComVariant value;
  if (FAILED(VariantCopyInd(&value, &AttributeValue))) return E_INVALIDARG;
  uint32_t attr = static_cast<uint32_t>(id);
  bool htmlAttr = attr < Names::AttrCount() && Names::IsHtmlAttribute(static_cast<uint16_t>(attr));
  bool handler = Names::IsEventHandler(t.AttrName(attr));
  if (value.vt != VT_BSTR && (htmlAttr || handler) && !(handler && value.vt == VT_DISPATCH)) {
    // HTML attributes keep text; an event handler may also hold an object.
    com::ComVariant text(VariantText(value));
    value = text;
  }
  // The name keeps the spelling it was written with unless it is another name for the attribute (className).
  const std::u16string_view canonical = t.AttrName(attr);
  const std::u16string_view written = LowersTo(name, canonical) ? name : canonical;
  t.SetAttr(id_, static_cast<uint32_t>(id), written, value);
  if (id == kAttrStyle) {
    if (ElementState* s = t.FindState(id_); s && s->extras) s->extras->inlineStyle.reset();
  }
  return S_OK;
}

HRESULT Element::getAttribute(BSTR strAttributeName, LONG lFlags, VARIANT* AttributeValue) {
  if (!AttributeValue) return E_POINTER;
  VariantInit(AttributeValue);
  std::u16string_view name = In(strAttributeName);
  Tree& t = tree();
  if (EqualsNoCase(name, u"tabIndex")) {
    AttributeValue->vt = VT_I2;
    return get_tabIndex(&AttributeValue->iVal);
  }
  std::optional<AttrValue> v;
  if ((lFlags & 1) && !EqualsNoCase(name, u"className") && !EqualsNoCase(name, u"htmlFor")) {
    v = t.AttrExact(id_, name);
  } else {
    int id = AttrIdForName(t, name, false);
    if (id >= 0) v = t.Attr(id_, static_cast<uint32_t>(id));
  }
  if (!v) {
    AttributeValue->vt = VT_NULL;
    return S_OK;
  }
  if (!v->variant) return OutVariantText(v->text, AttributeValue);
  if (lFlags & 2) return OutVariantText(VariantText(*v->variant), AttributeValue);
  return VariantCopy(AttributeValue, v->variant);
}

HRESULT Element::removeAttribute(BSTR strAttributeName, LONG lFlags, VARIANT_BOOL* pfSuccess) {
  std::u16string_view name = In(strAttributeName);
  Tree& t = tree();
  bool removed = false;
  int id = AttrIdForName(t, name, false);
  if (lFlags & 1)
    removed = t.RemoveAttr(id_, id >= 0 ? static_cast<uint32_t>(id) : 0, name, true);
  else if (id >= 0)
    removed = t.RemoveAttr(id_, static_cast<uint32_t>(id), name, false);
  if (removed && id == kAttrStyle) {
    if (ElementState* s = t.FindState(id_); s && s->extras) s->extras->inlineStyle.reset();
  }
  if (pfSuccess) *pfSuccess = removed ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT Element::GetText(uint32_t attr, BSTR* p) const {
  return OutBstr(Attr(attr).value_or(std::u16string()), p);
}

HRESULT Element::GetNullableText(uint32_t attr, BSTR* p) const { return OutOptionalBstr(Attr(attr), p); }

HRESULT Element::PutText(uint32_t attr, BSTR v) {
  tree().SetAttrText(id_, attr, In(v));
  if (attr == kAttrStyle) {
    if (ElementState* s = tree().FindState(id_); s && s->extras) s->extras->inlineStyle.reset();
  }
  return S_OK;
}

HRESULT Element::GetAddress(uint32_t attr, BSTR* p) const {
  auto v = Attr(attr);
  if (!v) return OutBstr(u"", p);
  return OutBstr(document()->Resolve(*v), p);
}

HRESULT Element::GetFlag(uint32_t attr, VARIANT_BOOL* p) const { return OutBool(tree().HasAttr(id_, attr), p); }

HRESULT Element::PutFlag(uint32_t attr, VARIANT_BOOL v) {
  Tree& t = tree();
  if (v != VARIANT_FALSE)
    t.SetAttrText(id_, attr, u"");
  else
    t.RemoveAttr(id_, attr, t.AttrName(attr), false);
  return S_OK;
}

LONG Element::LongAttr(uint32_t attr, LONG absent) const { return LongAttrOf(tree(), id_, attr, absent); }

LONG LongAttrOf(const Tree& tree, NodeId element, uint32_t attr, LONG absent) {
  auto v = tree.AttrText(element, attr);
  if (!v) return absent;
  auto n = ParseInteger(*v);
  if (!n || *n > 0x7FFFFFFF || *n < -0x7FFFFFFF) return absent;
  return static_cast<LONG>(*n);
}

HRESULT Element::PutLong(uint32_t attr, LONG v) {
  std::u16string text;
  std::string digits = std::to_string(v);
  for (char c : digits) text.push_back(static_cast<char16_t>(c));
  tree().SetAttrText(id_, attr, text);
  return S_OK;
}

HRESULT Element::PutHandler(const char16_t* name, VARIANT v) { return setAttribute(com::ComBstr(name), v, 0); }

HRESULT Element::GetHandler(const char16_t* name, VARIANT* p) {
  HRESULT hr = getAttribute(com::ComBstr(name), 0, p);
  // Handler text of the markup reads as its function object when the page has script.
  PageHost* h = document()->host();
  if (SUCCEEDED(hr) && p && p->vt == VT_BSTR && SysStringLen(p->bstrVal) && h) {
    com::ComPtr<IDispatch> f;
    if (SUCCEEDED(h->CompileHandler(this, name, com::BstrView(p->bstrVal), f.Out())) && f) {
      VariantClear(p);
      p->vt = VT_DISPATCH;
      p->pdispVal = f.Detach();
    }
  }
  return hr;
}

LONG Element::SiblingIndex(bool (*counted)(const Tree& tree, NodeId child)) const {
  const Tree& t = tree();
  NodeId parent = t[id_].parent;
  if (parent == kNoNode) return -1;
  LONG i = 0;
  for (NodeId c = t[parent].first; c != kNoNode; c = t[c].next) {
    if (c == id_) return i;
    if (counted(t, c)) ++i;
  }
  return -1;
}

NodeId Element::FormOwner() const { return document()->FormOwnerOf(id_); }

HRESULT Element::OutForm(IHTMLFormElement** p) const { return document()->Out(FormOwner(), p); }

std::u16string Element::DescendantText() const { return Serializer::TextContent(tree(), id_); }

HRESULT Element::MakeTextRange(IHTMLTxtRange** range) { return html::MakeTextRange(document(), id_, range); }

// ---- IHTMLElement ----

HRESULT Element::put_className(BSTR v) { return PutText(kAttrClass, v); }
HRESULT Element::get_className(BSTR* p) { return GetText(kAttrClass, p); }
HRESULT Element::put_id(BSTR v) { return PutText(kAttrId, v); }
HRESULT Element::get_id(BSTR* p) { return GetText(kAttrId, p); }
HRESULT Element::get_tagName(BSTR* p) { return OutBstr(tree().TagName(tree().Tag(id_)), p); }

HRESULT Element::get_parentElement(IHTMLElement** p) {
  NodeId parent = tree()[id_].parent;
  return document()->Out(parent != kNoNode && tree().IsElement(parent) ? parent : kNoNode, p);
}

HRESULT Element::get_style(IHTMLStyle** p) { return MakeInlineStyle(document(), id_, p); }
HRESULT Element::put_title(BSTR v) { return PutText(kAttrTitle, v); }
HRESULT Element::get_title(BSTR* p) { return GetNullableText(kAttrTitle, p); }
HRESULT Element::put_lang(BSTR v) { return PutText(kAttrLang, v); }
HRESULT Element::get_lang(BSTR* p) { return GetText(kAttrLang, p); }

HRESULT Element::scrollIntoView(VARIANT varargStart) {
  bool top = true;
  const VARIANT* v = &varargStart;
  if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
  if (v->vt == VT_BOOL) top = v->boolVal != VARIANT_FALSE;
  else if (v->vt == VT_I4 || v->vt == VT_INT) top = v->lVal != 0;
  else if (v->vt == VT_I2) top = v->iVal != 0;
  document()->RecordScroll(id_, top);
  PageLayout& layout = document()->layout();
  LayoutRect box;
  if (layout.Box(id_, &box)) {
    LONG width = 0, height = 0;
    layout.Viewport(&width, &height);
    layout.ScrollTo(0, top ? box.top : box.bottom - height);
  }
  if (PageHost* h = document()->host()) h->ScrollIntoView(this, top);
  return S_OK;
}

// ---- Geometry ----

namespace {

class Rect final : public com::Implements<IHTMLRect> {
 public:
  explicit Rect(const LayoutRect& r) : r_(r) {}
  ZELORA_HTML_OPAQUE_DISPATCH
  HRESULT STDMETHODCALLTYPE get_left(LONG* p) override { return OutLong(r_.left, p); }
  HRESULT STDMETHODCALLTYPE get_top(LONG* p) override { return OutLong(r_.top, p); }
  HRESULT STDMETHODCALLTYPE get_right(LONG* p) override { return OutLong(r_.right, p); }
  HRESULT STDMETHODCALLTYPE get_bottom(LONG* p) override { return OutLong(r_.bottom, p); }

 private:
  LayoutRect r_;
};

}  // namespace

LayoutRect Element::LayoutBox() const {
  LayoutRect box;
  document()->layout().Box(id_, &box);
  return box;
}

HRESULT Element::get_offsetLeft(LONG* p) { return OutLong(LayoutBox().left, p); }
HRESULT Element::get_offsetTop(LONG* p) { return OutLong(LayoutBox().top, p); }
HRESULT Element::get_offsetWidth(LONG* p) {
  LayoutRect b = LayoutBox();
  return OutLong(b.right - b.left, p);
}
HRESULT Element::get_offsetHeight(LONG* p) {
  LayoutRect b = LayoutBox();
  return OutLong(b.bottom - b.top, p);
}

HRESULT Element::get_clientWidth(LONG* p) {
  LONG w = 0, h = 0;
  if (id_ == document()->Body() || (tree().Tag(id_) == kTagHTML && id_ == tree().Root())) {
    document()->layout().Viewport(&w, &h);
    return OutLong(w, p);
  }
  return get_offsetWidth(p);
}

HRESULT Element::get_clientHeight(LONG* p) {
  LONG w = 0, h = 0;
  if (id_ == document()->Body() || (tree().Tag(id_) == kTagHTML && id_ == tree().Root())) {
    document()->layout().Viewport(&w, &h);
    return OutLong(h, p);
  }
  return get_offsetHeight(p);
}

HRESULT Element::getBoundingClientRect(IHTMLRect** pRect) {
  if (!pRect) return E_POINTER;
  LayoutRect b = LayoutBox();
  LONG sx = 0, sy = 0;
  document()->layout().ScrollPosition(&sx, &sy);
  b.left -= sx, b.right -= sx, b.top -= sy, b.bottom -= sy;
  return com::CreateInstanceOf<Rect>(nullptr, IID_IHTMLRect, reinterpret_cast<void**>(pRect), b);
}

HRESULT Element::contains(IHTMLElement* pChild, VARIANT_BOOL* pfResult) {
  NodeId child = document()->NodeOf(pChild);
  return OutBool(child != kNoNode && tree().Contains(id_, child), pfResult);
}

HRESULT Element::get_sourceIndex(LONG* p) { return OutLong(tree().SourceIndex(id_), p); }

HRESULT Element::get_document(IDispatch** p) {
  if (!p) return E_POINTER;
  *p = static_cast<IHTMLDocument2*>(document());
  document()->AddRef();
  return S_OK;
}

HRESULT Element::put_innerHTML(BSTR v) {
  Tree& t = tree();
  std::vector<NodeId> nodes = document()->ParseFragment(In(v), id_, kNoNode);
  while (t[id_].first != kNoNode) t.Detach(t[id_].first);
  for (NodeId n : nodes) document()->Insert(id_, n, kNoNode);
  return S_OK;
}

HRESULT Element::get_innerHTML(BSTR* p) { return OutBstr(Serializer::Inner(tree(), id_), p); }

HRESULT Element::put_innerText(BSTR v) {
  Tree& t = tree();
  while (t[id_].first != kNoNode) t.Detach(t[id_].first);
  if (SysStringLen(v)) document()->Insert(id_, t.NewText(In(v)), kNoNode);
  return S_OK;
}

HRESULT Element::get_innerText(BSTR* p) {
  // The element's part of the page's rendered text, even when nothing of it shows (a closed DETAILS without a
  // summary): what is folded away or hidden in it is not there. Elements that are not part of it (outside the
  // BODY, hidden, or inside a control) give the text of their content.
  const RenderedText& rt = document()->BodyText();
  uint32_t start = 0, end = 0;
  if (rt.SpanOf(id_, &start, &end) && !rt.InsideObject(id_) &&
      (end > start || document()->styles().ShowsFromHereUp(id_)))
    return OutBstr(rt.Text(start, end), p);
  return OutBstr(Serializer::InnerText(tree(), id_), p);
}

HRESULT Element::put_outerHTML(BSTR v) {
  Tree& t = tree();
  NodeId parent = t[id_].parent;
  if (parent == kNoNode) return E_FAIL;
  std::vector<NodeId> nodes = document()->ParseFragment(In(v), parent, id_);
  for (NodeId n : nodes) document()->Insert(parent, n, id_);
  t.Detach(id_);
  return S_OK;
}

HRESULT Element::get_outerHTML(BSTR* p) { return OutBstr(Serializer::Outer(tree(), id_), p); }

HRESULT Element::insertAdjacentHTML(BSTR where, BSTR html) {
  Tree& t = tree();
  NodeId parent, ref;
  if (!AdjacentPosition(t, id_, In(where), &parent, &ref)) return E_INVALIDARG;
  if (parent == kNoNode) return E_FAIL;
  std::vector<NodeId> nodes = document()->ParseFragment(In(html), parent, ref);
  for (NodeId n : nodes) document()->Insert(parent, n, ref);
  return S_OK;
}

HRESULT Element::click() {
  if (PageHost* h = document()->host()) return h->Click(this);
  return S_OK;
}

HRESULT Element::get_children(IDispatch** p) {
  return ElementCollection::Create(document(), ElementCollection::Kind::kChildren, id_, p);
}

HRESULT Element::get_all(IDispatch** p) {
  return ElementCollection::Create(document(), ElementCollection::Kind::kDescendants, id_, p);
}

// ---- IHTMLElement2 ----

HRESULT Element::get_currentStyle(IHTMLCurrentStyle** p) { return MakeCurrentStyle(document(), id_, p); }

HRESULT Element::put_tabIndex(short v) { return PutLong(kAttrTabindex, v); }

HRESULT Element::get_tabIndex(short* p) {
  if (!p) return E_POINTER;
  LONG v = LongAttr(kAttrTabindex, 0);
  *p = (v < -32768 || v > 32767) ? 0 : static_cast<short>(v);
  return S_OK;
}

HRESULT Element::focus() {
  document()->SetActiveElement(id_);
  if (PageHost* h = document()->host()) h->Focus(this);
  return S_OK;
}

HRESULT Element::blur() {
  if (document()->ActiveElement() == id_) document()->SetActiveElement(kNoNode);
  if (PageHost* h = document()->host()) h->Blur(this);
  return S_OK;
}

HRESULT Element::insertAdjacentElement(BSTR where, IHTMLElement* insertedElement, IHTMLElement** inserted) {
  if (inserted) *inserted = nullptr;
  Tree& t = tree();
  NodeId node = document()->NodeOf(insertedElement);
  if (node == kNoNode || node == t.Root()) return E_INVALIDARG;
  NodeId parent, ref;
  if (!AdjacentPosition(t, id_, In(where), &parent, &ref)) return E_INVALIDARG;
  if (parent == kNoNode) return E_FAIL;
  if (t.Contains(node, parent)) return E_INVALIDARG;
  if (ref == node) ref = t[node].next;
  document()->Insert(parent, node, ref);
  return inserted ? document()->Out(node, inserted) : S_OK;
}

HRESULT Element::getElementsByTagName(BSTR v, IHTMLElementCollection** pelColl) {
  ElementCollection::Query q;
  q.kind = ElementCollection::Kind::kDescendants;
  q.root = id_;
  q.tag = TagFilterFor(tree(), In(v));
  return ElementCollection::Create(document(), q, pelColl);
}

// ---- IHTMLElement3 ----

HRESULT Element::put_disabled(VARIANT_BOOL v) { return PutFlag(kAttrDisabled, v); }
HRESULT Element::get_disabled(VARIANT_BOOL* p) { return GetFlag(kAttrDisabled, p); }

HRESULT Element::fireEvent(BSTR bstrEventName, VARIANT* pvarEventObject, VARIANT_BOOL* pfCancelled) {
  if (PageHost* h = document()->host())
    return h->FireEvent(static_cast<IHTMLElement*>(this), bstrEventName, pvarEventObject, pfCancelled);
  if (pfCancelled) *pfCancelled = VARIANT_FALSE;
  return S_OK;
}

HRESULT Element::setActive() {
  document()->SetActiveElement(id_);
  if (PageHost* h = document()->host()) h->Activate(this);
  return S_OK;
}

// ---- Dispatch ----

HRESULT Element::InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) {
  UINT argc = params ? params->cArgs : 0;
  switch (id) {
    case kDispClick: return click();
    case kDispFocus: return focus();
    case kDispBlur: return blur();
    case kDispScrollIntoView: {
      VARIANT top;
      VariantInit(&top);
      if (argc) top = params->rgvarg[argc - 1];
      return scrollIntoView(top);
    }
    default: break;
  }
  if (id < kDispAttrBase) return DISP_E_MEMBERNOTFOUND;
  uint32_t attr = static_cast<uint32_t>(id - kDispAttrBase);
  Tree& t = tree();
  std::u16string name(t.AttrName(attr));
  if (name.empty()) return DISP_E_MEMBERNOTFOUND;
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    if (argc < 1) return DISP_E_BADPARAMCOUNT;
    com::ComBstr n(name);
    return setAttribute(n, params->rgvarg[0], 0);
  }
  auto v = t.Attr(id_, attr);
  if (flags & DISPATCH_METHOD) {
    if (!v) return DISP_E_MEMBERNOTFOUND;
    // A handler called by its name from outside the page's script: the host acts for its user (a list's
    // onchange once the user chose an option).
    PageHost* h = document()->host();
    if (v->variant && v->variant->vt == VT_DISPATCH && v->variant->pdispVal) {
      com::ComPtr<IDispatch> handler(v->variant->pdispVal);
      auto call = [&]() -> HRESULT {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        return handler->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params ? params : &none,
                               result, nullptr, nullptr);
      };
      return h ? h->ForUser(call) : call();
    }
    if (!v->variant) {
      if (h) {
        const std::u16string text(v->text);
        return h->ForUser([&] { return h->InvokeHandler(this, name, text); });
      }
      return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
  }
  if (!result) return S_OK;
  com::ComBstr n(name);
  return getAttribute(n, 0, result);
}

}  // namespace zelora::html
