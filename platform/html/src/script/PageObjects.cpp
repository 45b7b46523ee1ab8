// Page objects seen from script: their kinds, methods and properties, and the proxy traps of their wrappers.
#include "ScriptHostImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <tuple>

#include "Location.h"
#include "Origin.h"

namespace zelora::html {
namespace script {

Kind KindOf(IUnknown* p) {
  if (As<IHTMLElement>(p)) return Kind::kElement;
  if (As<IHTMLDOMNode>(p)) return Kind::kNode;
  if (As<IHTMLDocument2>(p)) return Kind::kDocument;
  if (As<IHTMLWindow2>(p)) return Kind::kWindow;
  if (As<IHTMLStyle>(p)) return Kind::kStyle;
  if (As<IHTMLEventObj>(p)) return Kind::kEvent;
  if (As<IHTMLElementCollection>(p)) return Kind::kCollection;
  if (As<IHTMLDOMChildrenCollection>(p)) return Kind::kChildren;
  if (As<IHTMLRect>(p)) return Kind::kRect;
  if (As<IHTMLLocation>(p)) return Kind::kLocation;
  return Kind::kOther;
}

// Whether an element is a DETAILS, whose open property says whether it shows more than its summary.
bool IsDetails(IUnknown* p) {
  ComBstr tag;
  auto e = As<IHTMLElement>(p);
  return e && SUCCEEDED(e->get_tagName(tag.Out())) && tag.View() == u"DETAILS";
}

int Finalize(duk_context* ctx) {
  duk_get_prop_string(ctx, 0, kPtr);
  auto* p = static_cast<IUnknown*>(duk_get_pointer(ctx, -1));
  duk_pop(ctx);
  if (p) {
    duk_push_pointer(ctx, nullptr);
    duk_put_prop_string(ctx, 0, kPtr);
    p->Release();
  }
  return 0;
}

// Pushes a text property getter's result.
template <class I>
bool PushGetText(duk_context* c, IUnknown* p, HRESULT (STDMETHODCALLTYPE I::*getter)(BSTR*)) {
  ComPtr<I> q = As<I>(p);
  if (!q) return false;
  ComBstr b;
  if (FAILED((q.Get()->*getter)(b.Out()))) duk_push_undefined(c);
  else if (!b.Get()) duk_push_null(c);
  else PushText(c, b.View());
  return true;
}

template <class I>
bool PushGetLong(duk_context* c, IUnknown* p, HRESULT (STDMETHODCALLTYPE I::*getter)(LONG*)) {
  ComPtr<I> q = As<I>(p);
  if (!q) return false;
  LONG v = 0;
  (q.Get()->*getter)(&v);
  duk_push_int(c, v);
  return true;
}

template <class I>
bool PushGetBool(duk_context* c, IUnknown* p, HRESULT (STDMETHODCALLTYPE I::*getter)(VARIANT_BOOL*)) {
  ComPtr<I> q = As<I>(p);
  if (!q) return false;
  VARIANT_BOOL v = VARIANT_FALSE;
  (q.Get()->*getter)(&v);
  duk_push_boolean(c, v != VARIANT_FALSE);
  return true;
}

template <class I, class O>
bool PushGetObject(ScriptHost::Impl& impl, duk_context* c, IUnknown* p, Document* d,
                   HRESULT (STDMETHODCALLTYPE I::*getter)(O**)) {
  ComPtr<I> q = As<I>(p);
  if (!q) return false;
  ComPtr<O> o;
  (q.Get()->*getter)(o.Out());
  impl.PushWrapper(c, o.Get(), d);
  return true;
}

template <class I>
bool PutText(duk_context* c, IUnknown* p, HRESULT (STDMETHODCALLTYPE I::*setter)(BSTR), duk_idx_t v) {
  ComPtr<I> q = As<I>(p);
  if (!q) return false;
  (q.Get()->*setter)(ComBstr(GetText(c, v)));
  return true;
}

template <class I>
bool PutBool(duk_context* c, IUnknown* p, HRESULT (STDMETHODCALLTYPE I::*setter)(VARIANT_BOOL), duk_idx_t v) {
  ComPtr<I> q = As<I>(p);
  if (!q) return false;
  (q.Get()->*setter)(duk_to_boolean(c, v) ? VARIANT_TRUE : VARIANT_FALSE);
  return true;
}


// ---- Methods of page objects (this is the wrapper) ----

#define ZELORA_SCRIPT_METHOD(name) int name(duk_context* c)

ZELORA_SCRIPT_METHOD(GetAttribute) {
  Document* d = nullptr;
  auto e = As<IHTMLElement>(This(c, &d));
  ComVariant v;
  if (e) e->getAttribute(ComBstr(GetText(c, 0)), 0, v.Out());
  ImplOf(c).PushVariant(c, v, d);
  return 1;
}

ZELORA_SCRIPT_METHOD(SetAttribute) {
  Document* d = nullptr;
  auto e = As<IHTMLElement>(This(c, &d));
  if (e) e->setAttribute(ComBstr(GetText(c, 0)), ImplOf(c).ToVariant(c, 1, d), 0);
  return 0;
}

ZELORA_SCRIPT_METHOD(RemoveAttribute) {
  auto e = As<IHTMLElement>(This(c));
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (e) e->removeAttribute(ComBstr(GetText(c, 0)), 0, &ok);
  duk_push_boolean(c, ok != VARIANT_FALSE);
  return 1;
}

// The node of a wrapper argument (no reference: the wrapper holds it), or null.
IHTMLDOMNode* NodeArg(duk_context* c, duk_idx_t i) {
  IHTMLDOMNode* n = nullptr;
  IUnknown* p = ObjectOf(c, i);
  if (p && SUCCEEDED(p->QueryInterface(IID_IHTMLDOMNode, reinterpret_cast<void**>(&n))) && n) n->Release();
  return n;
}

// The document that holds a page object (a node's, or the document itself), else `fallback`.
Document* OwnerOf(IUnknown* p, Document* fallback) {
  if (NodeObject* node = NodeObject::From(p)) return node->document();
  if (Document* d = Document::From(p)) return d;
  return fallback;
}

// The page's documents hold no more memory than their budget gives (Document::ChargeGrowth): a change that
// takes them past it ends the page's script, and after that nothing more is made.
int RefuseGrowth(duk_context* c) {
  ImplOf(c).host->EndScript(u"the page's documents used all the memory they may; its script is ended");
  zelora_duk_interrupt_now(c);
  return duk_error(c, DUK_ERR_RANGE_ERROR, "the page's documents used all the memory they may");
}

// The engine's errors unwind the host's functions as C++ exceptions, so the objects they hold are let go of
// wherever one is raised (a limit met where a string is made, memory refused); the methods below still let
// go of every object before they raise one themselves.
int TreeChange(duk_context* c, HRESULT (*change)(IHTMLDOMNode* node, duk_context* c, IHTMLDOMNode** out)) {
  bool failed = true;
  Document* d = nullptr;
  IUnknown* self = This(c, &d);
  Document* owner = OwnerOf(self, d);
  if (owner && owner->OverMemoryBudget()) return RefuseGrowth(c);
  {
    ComPtr<IHTMLDOMNode> n = As<IHTMLDOMNode>(self);
    ComPtr<IHTMLDOMNode> out;
    if (n && SUCCEEDED(change(n.Get(), c, out.Out()))) {
      failed = false;
      if (!owner || owner->ChargeGrowth()) ImplOf(c).PushWrapper(c, out.Get(), d);
    }
  }
  if (owner && owner->OverMemoryBudget()) return RefuseGrowth(c);
  if (failed) return duk_error(c, DUK_ERR_ERROR, "the page refused the change");
  return 1;
}

ZELORA_SCRIPT_METHOD(AppendChild) {
  return TreeChange(c, [](IHTMLDOMNode* n, duk_context* c, IHTMLDOMNode** out) {
    IHTMLDOMNode* child = NodeArg(c, 0);
    return child ? n->appendChild(child, out) : E_INVALIDARG;
  });
}

ZELORA_SCRIPT_METHOD(RemoveChild) {
  return TreeChange(c, [](IHTMLDOMNode* n, duk_context* c, IHTMLDOMNode** out) {
    IHTMLDOMNode* child = NodeArg(c, 0);
    return child ? n->removeChild(child, out) : E_INVALIDARG;
  });
}

ZELORA_SCRIPT_METHOD(InsertBefore) {
  return TreeChange(c, [](IHTMLDOMNode* n, duk_context* c, IHTMLDOMNode** out) {
    IHTMLDOMNode* child = NodeArg(c, 0);
    ComVariant ref;
    if (IHTMLDOMNode* r = NodeArg(c, 1)) ref = ComVariant(r);
    return child ? n->insertBefore(child, ref, out) : E_INVALIDARG;
  });
}

ZELORA_SCRIPT_METHOD(ReplaceChild) {
  return TreeChange(c, [](IHTMLDOMNode* n, duk_context* c, IHTMLDOMNode** out) {
    IHTMLDOMNode* child = NodeArg(c, 0);
    IHTMLDOMNode* old = NodeArg(c, 1);
    return child && old ? n->replaceChild(child, old, out) : E_INVALIDARG;
  });
}

ZELORA_SCRIPT_METHOD(CloneNode) {
  Document* d = nullptr;
  IUnknown* self = This(c, &d);
  Document* owner = OwnerOf(self, d);
  if (owner && owner->OverMemoryBudget()) return RefuseGrowth(c);
  {
    auto n = As<IHTMLDOMNode>(self);
    ComPtr<IHTMLDOMNode> out;
    if (n) n->cloneNode(duk_to_boolean(c, 0) ? VARIANT_TRUE : VARIANT_FALSE, out.Out());
    if (!owner || owner->ChargeGrowth()) ImplOf(c).PushWrapper(c, out.Get(), d);
  }
  if (owner && owner->OverMemoryBudget()) return RefuseGrowth(c);
  return 1;
}

// insertAdjacentHTML(where, markup): what it makes counts against the page's memory.
ZELORA_SCRIPT_METHOD(InsertAdjacentHtml) {
  Document* d = nullptr;
  IUnknown* self = This(c, &d);
  Document* owner = OwnerOf(self, d);
  if (owner && owner->OverMemoryBudget()) return RefuseGrowth(c);
  HRESULT hr = E_FAIL;
  if (auto e = As<IHTMLElement>(self)) hr = e->insertAdjacentHTML(ComBstr(GetText(c, 0)), ComBstr(GetText(c, 1)));
  if (owner && !owner->ChargeGrowth()) return RefuseGrowth(c);
  if (FAILED(hr)) return duk_error(c, DUK_ERR_ERROR, "the page refused the change");
  return 0;
}

// An event's preventDefault and stopPropagation: its returnValue and cancelBubble.
ZELORA_SCRIPT_METHOD(PreventDefault) {
  if (auto e = As<IHTMLEventObj>(This(c))) e->put_returnValue(ComVariant(false));
  return 0;
}
ZELORA_SCRIPT_METHOD(StopPropagation) {
  if (auto e = As<IHTMLEventObj>(This(c))) e->put_cancelBubble(VARIANT_TRUE);
  return 0;
}

// The listener functions that the page's global holds (ScriptGlobals): addEventListener and removeEventListener,
// and the class list made for an element.
bool PushGlobalHelper(duk_context* c, const char* name) {
  if (!duk_get_global_string(c, name) || !duk_is_function(c, -1)) {
    duk_pop(c);
    return false;
  }
  return true;
}

ZELORA_SCRIPT_METHOD(Click) {
  if (auto e = As<IHTMLElement>(This(c))) e->click();
  return 0;
}
ZELORA_SCRIPT_METHOD(Focus) {
  if (auto e = As<IHTMLElement2>(This(c))) e->focus();
  return 0;
}
ZELORA_SCRIPT_METHOD(Blur) {
  if (auto e = As<IHTMLElement2>(This(c))) e->blur();
  return 0;
}
ZELORA_SCRIPT_METHOD(FormSubmit) {
  if (auto f = As<IHTMLFormElement>(This(c))) f->submit();
  return 0;
}
ZELORA_SCRIPT_METHOD(ScrollIntoView) {
  if (auto e = As<IHTMLElement>(This(c))) e->scrollIntoView(ComVariant(duk_is_undefined(c, 0) || duk_to_boolean(c, 0)));
  return 0;
}
ZELORA_SCRIPT_METHOD(BoundingRect) {
  Document* d = nullptr;
  return PushGetObject(ImplOf(c), c, This(c, &d), d, &IHTMLElement2::getBoundingClientRect) ? 1 : 0;
}

ZELORA_SCRIPT_METHOD(GetElementsByTagName) {
  Document* d = nullptr;
  IUnknown* p = This(c, &d);
  ComPtr<IHTMLElementCollection> out;
  ComBstr name(GetText(c, 0));
  if (auto e = As<IHTMLElement2>(p)) e->getElementsByTagName(name, out.Out());
  else if (auto doc = As<IHTMLDocument3>(p)) doc->getElementsByTagName(name, out.Out());
  ImplOf(c).PushWrapper(c, out.Get(), d);
  return 1;
}

// A document member that takes a text and gives a node (an element, a text node).
template <class I, class O>
int TextToNode(duk_context* c, HRESULT (STDMETHODCALLTYPE I::*member)(BSTR, O**)) {
  Document* d = nullptr;
  auto doc = As<I>(This(c, &d));
  ComPtr<O> out;
  if (doc) (doc.Get()->*member)(ComBstr(GetText(c, 0)), out.Out());
  ImplOf(c).PushWrapper(c, out.Get(), d);
  return 1;
}

// A document member that makes a node from a text: what it makes counts against the page's memory.
template <class I, class O>
int MakeNode(duk_context* c, HRESULT (STDMETHODCALLTYPE I::*member)(BSTR, O**)) {
  Document* owner = OwnerOf(This(c), nullptr);
  if (owner && owner->OverMemoryBudget()) return RefuseGrowth(c);
  TextToNode(c, member);
  if (owner && !owner->ChargeGrowth()) return RefuseGrowth(c);
  return 1;
}

ZELORA_SCRIPT_METHOD(GetElementById) { return TextToNode(c, &IHTMLDocument3::getElementById); }
ZELORA_SCRIPT_METHOD(CreateElement) { return MakeNode(c, &IHTMLDocument2::createElement); }
ZELORA_SCRIPT_METHOD(CreateTextNode) { return MakeNode(c, &IHTMLDocument3::createTextNode); }

ZELORA_SCRIPT_METHOD(HasChildNodes) {
  VARIANT_BOOL has = VARIANT_FALSE;
  if (auto n = As<IHTMLDOMNode>(This(c))) n->hasChildNodes(&has);
  duk_push_boolean(c, has != VARIANT_FALSE);
  return 1;
}

ZELORA_SCRIPT_METHOD(ElementFromPoint) {
  Document* d = nullptr;
  auto doc = As<IHTMLDocument2>(This(c, &d));
  ComPtr<IHTMLElement> out;
  if (doc) doc->elementFromPoint(duk_to_int32(c, 0), duk_to_int32(c, 1), out.Out());
  ImplOf(c).PushWrapper(c, out.Get(), d);
  return 1;
}

ZELORA_SCRIPT_METHOD(CollectionItem) {
  Document* d = nullptr;
  IUnknown* p = This(c, &d);
  ComPtr<IDispatch> out;
  if (auto col = As<IHTMLElementCollection>(p)) {
    ComVariant index = ImplOf(c).ToVariant(c, 0, d);
    col->item(index, ComVariant(), out.Out());
  } else if (auto kids = As<IHTMLDOMChildrenCollection>(p)) {
    kids->item(duk_to_int32(c, 0), out.Out());
  }
  ImplOf(c).PushWrapper(c, out.Get(), d);
  return 1;
}

// location.assign and location.replace: the document of the location goes to the address; replace puts it in
// the place of the page in the history.
int LocationGo(duk_context* c, bool replace) {
  Document* d = nullptr;
  ComPtr<IHTMLLocation> l = As<IHTMLLocation>(This(c, &d));
  Document* owner = l ? static_cast<Location*>(l.Get())->document() : nullptr;
  if (!owner || !owner->host()) return 0;
  std::u16string url = owner->Resolve(GetText(c, 0));
  if (replace) owner->host()->Replace(url);
  else owner->host()->Navigate(url);
  return 0;
}
ZELORA_SCRIPT_METHOD(LocationAssign) { return LocationGo(c, false); }
ZELORA_SCRIPT_METHOD(LocationReplace) { return LocationGo(c, true); }

// A list's options as the list itself gives them (select.options is the SELECT, as in the browser pages were
// written for): options[i], and options[i] = new Option(...) or null to put one in or take it out.
ComPtr<IHTMLDOMNode> OptionAt(IHTMLSelectElement* s, LONG i) {
  ComPtr<IDispatch> o;
  s->item(ComVariant(i), ComVariant(), o.Out());
  return As<IHTMLDOMNode>(o.Get());
}

ZELORA_SCRIPT_METHOD(SelectAdd) {
  return TreeChange(c, [](IHTMLDOMNode* n, duk_context* c, IHTMLDOMNode** out) {
    IHTMLDOMNode* option = NodeArg(c, 0);
    if (!option) return E_INVALIDARG;
    ComPtr<IHTMLDOMNode> before = NodeArg(c, 1);
    if (!before && duk_is_number(c, 1)) {
      if (auto s = As<IHTMLSelectElement>(n)) before = OptionAt(s.Get(), duk_to_int32(c, 1));
    }
    if (!before) return n->appendChild(option, out);
    ComPtr<IHTMLDOMNode> parent;
    before->get_parentNode(parent.Out());
    return parent ? parent->insertBefore(option, ComVariant(before.Get()), out) : n->appendChild(option, out);
  });
}

// Takes option i out of the list; false when there is none.
bool RemoveOption(IHTMLSelectElement* s, LONG i) {
  ComPtr<IHTMLDOMNode> option = OptionAt(s, i);
  ComPtr<IHTMLDOMNode> parent, gone;
  if (option) option->get_parentNode(parent.Out());
  return parent && SUCCEEDED(parent->removeChild(option.Get(), gone.Out()));
}

ZELORA_SCRIPT_METHOD(SelectRemove) {
  if (auto s = As<IHTMLSelectElement>(This(c))) RemoveOption(s.Get(), duk_to_int32(c, 0));
  return 0;
}

bool IsDigits(const std::string& k) { return !k.empty() && k.find_first_not_of("0123456789") == std::string::npos; }

bool IsIndex(const std::string& k) { return IsDigits(k) && k.size() < 10; }

// Pushes option i of the list; false (nothing pushed) when it has none.
bool PushOption(ScriptHost::Impl& impl, duk_context* c, IUnknown* p, Document* d, LONG i) {
  ComPtr<IHTMLSelectElement> s = As<IHTMLSelectElement>(p);
  ComPtr<IHTMLDOMNode> option = s ? OptionAt(s.Get(), i) : nullptr;
  if (!option) return false;
  impl.PushWrapper(c, option.Get(), d);
  return true;
}

ZELORA_SCRIPT_METHOD(SelectItem) {
  Document* d = nullptr;
  IUnknown* p = This(c, &d);
  if (!PushOption(ImplOf(c), c, p, d, duk_to_int32(c, 0))) duk_push_null(c);
  return 1;
}

// A list box's value: the value of its chosen option (its text when it has no value attribute), empty when none
// is chosen.
std::u16string SelectValue(IHTMLSelectElement* s) {
  LONG index = -1;
  ComPtr<IDispatch> option;
  ComBstr value;
  if (SUCCEEDED(s->get_selectedIndex(&index)) && index >= 0) s->item(ComVariant(index), ComVariant(), option.Out());
  if (auto o = As<IHTMLOptionElement>(option.Get())) o->get_value(value.Out());
  return std::u16string(value.View());
}

// list.value = v chooses the first option whose value is v, and none when no option has it.
void SetSelectValue(IHTMLSelectElement* s, std::u16string_view wanted) {
  LONG length = 0;
  s->get_length(&length);
  for (LONG i = 0; i < length; ++i) {
    ComPtr<IDispatch> option;
    ComBstr value;
    s->item(ComVariant(i), ComVariant(), option.Out());
    if (auto o = As<IHTMLOptionElement>(option.Get()); o && SUCCEEDED(o->get_value(value.Out())) &&
                                                       value.View() == wanted) {
      s->put_selectedIndex(i);
      return;
    }
  }
  s->put_selectedIndex(-1);
}

// options.length = n keeps the first n options; options[i] = option puts it in place of option i, or after
// the last one when i is past the end; options[i] = null takes option i out.
void SetOptions(duk_context* c, IHTMLSelectElement* s, const std::string& k, duk_idx_t v) {
  LONG length = 0;
  s->get_length(&length);
  if (k == "length") {
    const LONG keep = std::max(0, duk_to_int32(c, v));
    while (length > keep && RemoveOption(s, length - 1)) --length;
    return;
  }
  const LONG i = static_cast<LONG>(std::stol(k));
  if (duk_is_null_or_undefined(c, v)) {
    RemoveOption(s, i);
    return;
  }
  IHTMLDOMNode* option = NodeArg(c, v);
  if (!option || !As<IHTMLOptionElement>(option)) return;
  ComPtr<IHTMLDOMNode> old = i < length ? OptionAt(s, i) : nullptr;
  ComPtr<IHTMLDOMNode> parent, out;
  if (old) old->get_parentNode(parent.Out());
  if (parent) parent->replaceChild(option, old.Get(), out.Out());
  else if (auto n = As<IHTMLDOMNode>(s)) n->appendChild(option, out.Out());
}

ZELORA_SCRIPT_METHOD(ToStringMethod) {
  duk_push_string(c, "[object]");
  return 1;
}

void PushMethod(duk_context* c, duk_c_function f, duk_idx_t nargs) { duk_push_c_function(c, f, nargs); }

// ---- Property access of wrappers (the proxy's traps: target, key, value/receiver) ----

bool IsHandlerName(const std::string& k) { return k.size() > 2 && k[0] == 'o' && k[1] == 'n'; }

bool GetMember(ScriptHost::Impl& impl, duk_context* c, IUnknown* p, Document* d, Kind kind, const std::string& k) {
  if (k == "toString" || k == "valueOf") return PushMethod(c, ToStringMethod, 0), true;
  switch (kind) {
    case Kind::kElement:
    case Kind::kNode: {
      if (k == "nodeName") return PushGetText(c, p, &IHTMLDOMNode::get_nodeName);
      if (k == "nodeType") return PushGetLong(c, p, &IHTMLDOMNode::get_nodeType);
      if (k == "parentNode") return PushGetObject(impl, c, p, d, &IHTMLDOMNode::get_parentNode);
      if (k == "firstChild") return PushGetObject(impl, c, p, d, &IHTMLDOMNode::get_firstChild);
      if (k == "lastChild") return PushGetObject(impl, c, p, d, &IHTMLDOMNode::get_lastChild);
      if (k == "nextSibling") return PushGetObject(impl, c, p, d, &IHTMLDOMNode::get_nextSibling);
      if (k == "previousSibling") return PushGetObject(impl, c, p, d, &IHTMLDOMNode::get_previousSibling);
      if (k == "childNodes") return PushGetObject(impl, c, p, d, &IHTMLDOMNode::get_childNodes);
      if (k == "ownerDocument" || k == "document") return impl.PushWrapper(c, static_cast<IHTMLDocument2*>(d), d), true;
      if (k == "appendChild") return PushMethod(c, AppendChild, 1), true;
      if (k == "removeChild") return PushMethod(c, RemoveChild, 1), true;
      if (k == "insertBefore") return PushMethod(c, InsertBefore, 2), true;
      if (k == "replaceChild") return PushMethod(c, ReplaceChild, 2), true;
      if (k == "cloneNode") return PushMethod(c, CloneNode, 1), true;
      if (k == "hasChildNodes") return PushMethod(c, HasChildNodes, 0), true;
      if (kind == Kind::kNode) {
        if (k == "data" || k == "nodeValue" || k == "textContent")
          return PushGetText(c, p, &IHTMLDOMTextNode::get_data);
        if (k == "length") return PushGetLong(c, p, &IHTMLDOMTextNode::get_length);
        return false;
      }
      if (k == "tagName") return PushGetText(c, p, &IHTMLElement::get_tagName);
      if (k == "id") return PushGetText(c, p, &IHTMLElement::get_id);
      if (k == "className") return PushGetText(c, p, &IHTMLElement::get_className);
      if (k == "title") return PushGetText(c, p, &IHTMLElement::get_title);
      if (k == "innerText" || k == "textContent") return PushGetText(c, p, &IHTMLElement::get_innerText);
      if (k == "hidden" || (k == "open" && IsDetails(p))) {
        ComVariant v;
        if (auto e = As<IHTMLElement>(p)) e->getAttribute(ComBstr(k == "open" ? u"open" : u"hidden"), 0, v.Out());
        duk_push_boolean(c, v.vt != VT_NULL && v.vt != VT_EMPTY);
        return true;
      }
      if (k == "insertAdjacentHTML") return PushMethod(c, InsertAdjacentHtml, 2), true;
      if (k == "addEventListener") return PushGlobalHelper(c, kAddListener);
      if (k == "removeEventListener") return PushGlobalHelper(c, kRemoveListener);
      if (k == "classList") {
        if (!PushGlobalHelper(c, kClassList)) return false;
        impl.PushWrapper(c, p, d);
        duk_call(c, 1);
        return true;
      }
      if (k == "innerHTML") return PushGetText(c, p, &IHTMLElement::get_innerHTML);
      if (k == "outerHTML") return PushGetText(c, p, &IHTMLElement::get_outerHTML);
      if (k == "parentElement") return PushGetObject(impl, c, p, d, &IHTMLElement::get_parentElement);
      if (k == "style") return PushGetObject(impl, c, p, d, &IHTMLElement::get_style);
      if (k == "children") return PushGetObject(impl, c, p, d, &IHTMLElement::get_children);
      if (k == "all") return PushGetObject(impl, c, p, d, &IHTMLElement::get_all);
      if (k == "sourceIndex") return PushGetLong(c, p, &IHTMLElement::get_sourceIndex);
      if (k == "offsetLeft") return PushGetLong(c, p, &IHTMLElement::get_offsetLeft);
      if (k == "offsetTop") return PushGetLong(c, p, &IHTMLElement::get_offsetTop);
      if (k == "offsetWidth") return PushGetLong(c, p, &IHTMLElement::get_offsetWidth);
      if (k == "offsetHeight") return PushGetLong(c, p, &IHTMLElement::get_offsetHeight);
      if (k == "clientWidth") return PushGetLong(c, p, &IHTMLElement2::get_clientWidth);
      if (k == "clientHeight") return PushGetLong(c, p, &IHTMLElement2::get_clientHeight);
      if (k == "tabIndex") {
        short t = 0;
        if (auto e2 = As<IHTMLElement2>(p)) e2->get_tabIndex(&t);
        duk_push_int(c, t);
        return true;
      }
      if (k == "disabled") return PushGetBool(c, p, &IHTMLElement3::get_disabled);
      if (k == "value") {
        if (auto list = As<IHTMLSelectElement>(p)) return PushText(c, SelectValue(list.Get())), true;
        return PushGetText(c, p, &IHTMLInputElement::get_value) || PushGetText(c, p, &IHTMLTextAreaElement::get_value) ||
               PushGetText(c, p, &IHTMLOptionElement::get_value) ||
               PushGetText(c, p, &IHTMLButtonElement::get_value);
      }
      if (k == "checked") return PushGetBool(c, p, &IHTMLInputElement::get_checked);
      if (k == "selected") return PushGetBool(c, p, &IHTMLOptionElement::get_selected);
      if (k == "selectedIndex") return PushGetLong(c, p, &IHTMLSelectElement::get_selectedIndex);
      if (As<IHTMLSelectElement>(p)) {
        if (k == "length") return PushGetLong(c, p, &IHTMLSelectElement::get_length);
        if (k == "options") return impl.PushWrapper(c, p, d), true;
        if (k == "add") return PushMethod(c, SelectAdd, 2), true;
        if (k == "remove") return PushMethod(c, SelectRemove, 1), true;
        if (k == "item") return PushMethod(c, SelectItem, 1), true;
        if (IsIndex(k)) return PushOption(impl, c, p, d, static_cast<LONG>(std::stol(k)));
      }
      if (k == "text") return PushGetText(c, p, &IHTMLOptionElement::get_text);
      if (k == "href") return PushGetText(c, p, &IHTMLAnchorElement::get_href);
      if (k == "src") return PushGetText(c, p, &IHTMLImgElement::get_src);
      if (k == "type") {
        return PushGetText(c, p, &IHTMLInputElement::get_type) || PushGetText(c, p, &IHTMLButtonElement::get_type) ||
               PushGetText(c, p, &IHTMLSelectElement::get_type);
      }
      if (k == "form") {
        return PushGetObject(impl, c, p, d, &IHTMLInputElement::get_form) ||
               PushGetObject(impl, c, p, d, &IHTMLSelectElement::get_form) ||
               PushGetObject(impl, c, p, d, &IHTMLTextAreaElement::get_form) ||
               PushGetObject(impl, c, p, d, &IHTMLButtonElement::get_form);
      }
      if (k == "getAttribute") return PushMethod(c, GetAttribute, 1), true;
      if (k == "setAttribute") return PushMethod(c, SetAttribute, 2), true;
      if (k == "removeAttribute") return PushMethod(c, RemoveAttribute, 1), true;
      if (k == "click") return PushMethod(c, Click, 0), true;
      if (k == "focus") return PushMethod(c, Focus, 0), true;
      if (k == "blur") return PushMethod(c, Blur, 0), true;
      if (k == "submit" && As<IHTMLFormElement>(p)) return PushMethod(c, FormSubmit, 0), true;
      if (k == "scrollIntoView") return PushMethod(c, ScrollIntoView, 1), true;
      if (k == "getBoundingClientRect") return PushMethod(c, BoundingRect, 0), true;
      if (k == "getElementsByTagName") return PushMethod(c, GetElementsByTagName, 1), true;
      // A frame's window and document (null for a page of another origin, or while the frame shows none).
      if (k == "contentWindow") return PushGetObject(impl, c, p, d, &IHTMLFrameBase2::get_contentWindow);
      if (k == "contentDocument") {
        ComPtr<IHTMLFrameBase2> frame = As<IHTMLFrameBase2>(p);
        if (!frame) return false;
        ComPtr<IHTMLWindow2> window;
        ComPtr<IHTMLDocument2> document;
        if (SUCCEEDED(frame->get_contentWindow(window.Out())) && window) window->get_document(document.Out());
        impl.PushWrapper(c, document.Get(), d);
        return true;
      }
      // A form's controls: its elements, their count, and each control as a member by its name or id, as
      // validation scripts read them (this.user.value).
      if (auto form = As<IHTMLFormElement>(p)) {
        if (k == "elements") return PushGetObject(impl, c, p, d, &IHTMLFormElement::get_elements);
        if (k == "length") return PushGetLong(c, p, &IHTMLFormElement::get_length);
        ComPtr<IDispatch> controls, control;
        if (!IsHandlerName(k) && SUCCEEDED(form->get_elements(controls.Out())) && controls)
          if (auto list = As<IHTMLElementCollection>(controls.Get()))
            list->item(ComVariant(Utf16(k.data(), k.size())), ComVariant(), control.Out());
        if (control) return impl.PushWrapper(c, control.Get(), d), true;
      }
      // Handlers and expandos: the attribute (a handler's text compiled into its function).
      ComVariant v;
      if (auto e = As<IHTMLElement>(p)) e->getAttribute(ComBstr(Utf16(k.data(), k.size())), 1, v.Out());
      if (IsHandlerName(k) && v.vt == VT_BSTR) {
        ComPtr<IDispatch> f;
        Document* owner = d;
        if (SUCCEEDED(impl.host->Handler(owner, owner->NodeOf(p), Utf16(k.data(), k.size()), com::BstrView(v.bstrVal),
                                         f.Out())) && f) {
          impl.PushVariant(c, ComVariant(f.Get()), d);
          return true;
        }
      }
      if (v.vt == VT_NULL || v.vt == VT_EMPTY) return false;
      impl.PushVariant(c, v, d);
      return true;
    }
    case Kind::kDocument: {
      if (k == "body") return PushGetObject(impl, c, p, d, &IHTMLDocument2::get_body);
      if (k == "documentElement") return PushGetObject(impl, c, p, d, &IHTMLDocument3::get_documentElement);
      if (k == "all") return PushGetObject(impl, c, p, d, &IHTMLDocument2::get_all);
      if (k == "title") return PushGetText(c, p, &IHTMLDocument2::get_title);
      if (k == "URL") return PushGetText(c, p, &IHTMLDocument2::get_URL);
      if (k == "activeElement") return PushGetObject(impl, c, p, d, &IHTMLDocument2::get_activeElement);
      if (k == "parentWindow" || k == "defaultView") return PushGetObject(impl, c, p, d, &IHTMLDocument2::get_parentWindow);
      if (k == "location") return PushGetObject(impl, c, p, d, &IHTMLDocument2::get_location);
      if (k == "getElementById") return PushMethod(c, GetElementById, 1), true;
      if (k == "getElementsByTagName") return PushMethod(c, GetElementsByTagName, 1), true;
      if (k == "createElement") return PushMethod(c, CreateElement, 1), true;
      if (k == "createTextNode") return PushMethod(c, CreateTextNode, 1), true;
      if (k == "elementFromPoint") return PushMethod(c, ElementFromPoint, 2), true;
      if (k == "addEventListener") return PushGlobalHelper(c, kAddListener);
      if (k == "removeEventListener") return PushGlobalHelper(c, kRemoveListener);
      return false;
    }
    case Kind::kStyle: {
      if (k == "cssText") return PushGetText(c, p, &IHTMLStyle::get_cssText);
      ComVariant v;
      if (auto s = As<IHTMLStyle>(p)) s->getAttribute(ComBstr(Utf16(k.data(), k.size())), 0, v.Out());
      if (v.vt == VT_NULL || v.vt == VT_EMPTY) return false;
      impl.PushVariant(c, v, d);
      return true;
    }
    case Kind::kEvent: {
      if (k == "type") return PushGetText(c, p, &IHTMLEventObj::get_type);
      if (k == "srcElement" || k == "target") return PushGetObject(impl, c, p, d, &IHTMLEventObj::get_srcElement);
      if (k == "keyCode") return PushGetLong(c, p, &IHTMLEventObj::get_keyCode);
      if (k == "button") return PushGetLong(c, p, &IHTMLEventObj::get_button);
      if (k == "clientX") return PushGetLong(c, p, &IHTMLEventObj::get_clientX);
      if (k == "clientY") return PushGetLong(c, p, &IHTMLEventObj::get_clientY);
      if (k == "x") return PushGetLong(c, p, &IHTMLEventObj::get_x);
      if (k == "y") return PushGetLong(c, p, &IHTMLEventObj::get_y);
      if (k == "altKey") return PushGetBool(c, p, &IHTMLEventObj::get_altKey);
      if (k == "ctrlKey") return PushGetBool(c, p, &IHTMLEventObj::get_ctrlKey);
      if (k == "shiftKey") return PushGetBool(c, p, &IHTMLEventObj::get_shiftKey);
      if (k == "cancelBubble") return PushGetBool(c, p, &IHTMLEventObj::get_cancelBubble);
      if (k == "preventDefault") return PushMethod(c, PreventDefault, 0), true;
      if (k == "stopPropagation") return PushMethod(c, StopPropagation, 0), true;
      if (k == "returnValue") {
        ComVariant v;
        if (auto e = As<IHTMLEventObj>(p)) e->get_returnValue(v.Out());
        impl.PushVariant(c, v, d);
        return true;
      }
      return false;
    }
    case Kind::kCollection:
    case Kind::kChildren: {
      if (k == "length") {
        return PushGetLong(c, p, &IHTMLElementCollection::get_length) ||
               PushGetLong(c, p, &IHTMLDOMChildrenCollection::get_length);
      }
      if (k == "item" || k == "namedItem" || k == "tags") return PushMethod(c, CollectionItem, 1), true;
      bool index = !k.empty() && k.find_first_not_of("0123456789") == std::string::npos && k.size() < 10;
      ComPtr<IDispatch> out;
      if (auto col = As<IHTMLElementCollection>(p)) {
        ComVariant name = index ? ComVariant(static_cast<LONG>(std::stol(k))) : ComVariant(Utf16(k.data(), k.size()));
        col->item(name, ComVariant(), out.Out());
      } else if (auto kids = As<IHTMLDOMChildrenCollection>(p); kids && index) {
        kids->item(static_cast<LONG>(std::stol(k)), out.Out());
      }
      if (!out) return false;
      impl.PushWrapper(c, out.Get(), d);
      return true;
    }
    case Kind::kRect: {
      if (k == "left") return PushGetLong(c, p, &IHTMLRect::get_left);
      if (k == "top") return PushGetLong(c, p, &IHTMLRect::get_top);
      if (k == "right") return PushGetLong(c, p, &IHTMLRect::get_right);
      if (k == "bottom") return PushGetLong(c, p, &IHTMLRect::get_bottom);
      return false;
    }
    case Kind::kLocation: {
      if (k == "href") return PushGetText(c, p, &IHTMLLocation::get_href);
      if (k == "protocol") return PushGetText(c, p, &IHTMLLocation::get_protocol);
      if (k == "host") return PushGetText(c, p, &IHTMLLocation::get_host);
      if (k == "hostname") return PushGetText(c, p, &IHTMLLocation::get_hostname);
      if (k == "port") return PushGetText(c, p, &IHTMLLocation::get_port);
      if (k == "pathname") return PushGetText(c, p, &IHTMLLocation::get_pathname);
      if (k == "search") return PushGetText(c, p, &IHTMLLocation::get_search);
      if (k == "hash") return PushGetText(c, p, &IHTMLLocation::get_hash);
      if (k == "assign") return PushMethod(c, LocationAssign, 1), true;
      if (k == "replace") return PushMethod(c, LocationReplace, 1), true;
      return false;
    }
    default: return false;
  }
}

void SetMember(ScriptHost::Impl& impl, duk_context* c, IUnknown* p, Document* d, Kind kind, const std::string& k,
               duk_idx_t v) {
  switch (kind) {
    case Kind::kElement: {
      if (auto s = As<IHTMLSelectElement>(p); s && (k == "length" || IsIndex(k))) {
        SetOptions(c, s.Get(), k, v);
        return;
      }
      if (k == "hidden" || (k == "open" && IsDetails(p))) {
        if (auto e = As<IHTMLElement>(p)) {
          const ComBstr name(k == "open" ? u"open" : u"hidden");
          VARIANT_BOOL removed;
          if (duk_to_boolean(c, v)) e->setAttribute(name, ComVariant(u""), 0);
          else e->removeAttribute(name, 0, &removed);
        }
        return;
      }
      if (((k == "innerText" || k == "textContent") && PutText(c, p, &IHTMLElement::put_innerText, v)) ||
          (k == "innerHTML" && PutText(c, p, &IHTMLElement::put_innerHTML, v)) ||
          (k == "outerHTML" && PutText(c, p, &IHTMLElement::put_outerHTML, v)) ||
          (k == "id" && PutText(c, p, &IHTMLElement::put_id, v)) ||
          (k == "className" && PutText(c, p, &IHTMLElement::put_className, v)) ||
          (k == "title" && PutText(c, p, &IHTMLElement::put_title, v)) ||
          (k == "disabled" && PutBool(c, p, &IHTMLElement3::put_disabled, v)) ||
          (k == "checked" && PutBool(c, p, &IHTMLInputElement::put_checked, v)) ||
          (k == "selected" && PutBool(c, p, &IHTMLOptionElement::put_selected, v)) ||
          (k == "text" && PutText(c, p, &IHTMLOptionElement::put_text, v)))
        return;
      if (auto list = As<IHTMLSelectElement>(p); list && k == "value") {
        SetSelectValue(list.Get(), GetText(c, v));
        return;
      }
      if (k == "value" &&
          (PutText(c, p, &IHTMLInputElement::put_value, v) || PutText(c, p, &IHTMLTextAreaElement::put_value, v) ||
           PutText(c, p, &IHTMLOptionElement::put_value, v) || PutText(c, p, &IHTMLButtonElement::put_value, v)))
        return;
      if (k == "selectedIndex") {
        if (auto s = As<IHTMLSelectElement>(p)) s->put_selectedIndex(duk_to_int32(c, v));
        return;
      }
      if (auto e = As<IHTMLElement>(p)) {
        ComBstr name(Utf16(k.data(), k.size()));
        if (IsHandlerName(k) && (duk_is_null_or_undefined(c, v))) {
          VARIANT_BOOL ok;
          e->removeAttribute(name, 1, &ok);
        } else {
          e->setAttribute(name, impl.ToVariant(c, v, d), 1);
        }
      }
      return;
    }
    case Kind::kNode:
      if (k == "data" || k == "nodeValue" || k == "textContent") PutText(c, p, &IHTMLDOMTextNode::put_data, v);
      return;
    case Kind::kDocument:
      if (k == "title") PutText(c, p, &IHTMLDocument2::put_title, v);
      else if (k == "location") impl.host->callbacks().navigate(d, GetText(c, v));
      return;
    case Kind::kStyle:
      if (k == "cssText" && PutText(c, p, &IHTMLStyle::put_cssText, v)) return;
      if (auto s = As<IHTMLStyle>(p)) s->setAttribute(ComBstr(Utf16(k.data(), k.size())), ComVariant(GetText(c, v)), 0);
      return;
    case Kind::kEvent:
      if (k == "returnValue") {
        if (auto e = As<IHTMLEventObj>(p)) e->put_returnValue(impl.ToVariant(c, v, d));
      } else if (k == "cancelBubble") {
        if (auto e = As<IHTMLEventObj>(p)) e->put_cancelBubble(duk_to_boolean(c, v) ? VARIANT_TRUE : VARIANT_FALSE);
      } else if (k == "keyCode") {
        if (auto e = As<IHTMLEventObj>(p)) e->put_keyCode(duk_to_int32(c, v));
      }
      return;
    case Kind::kLocation:
      if (k == "href") impl.host->callbacks().navigate(d, GetText(c, v));
      return;
    default: return;
  }
}

// The kind of page object a proxy's target wraps.
Kind KindOf(duk_context* c, duk_idx_t target) {
  duk_get_prop_string(c, target, DUK_HIDDEN_SYMBOL("k"));
  auto kind = static_cast<Kind>(duk_get_int(c, -1));
  duk_pop(c);
  return kind;
}

int TrapGet(duk_context* c) {
  // target, key, receiver
  if (duk_is_number(c, 1)) duk_to_string(c, 1);  // an index (list[0]) comes as a number
  if (!duk_is_string(c, 1) || duk_is_symbol(c, 1)) return 0;
  std::string k = Key(c, 1);
  Document* d = nullptr;
  IUnknown* p = ObjectOf(c, 0, &d);
  // Own properties of the wrapper (what the script stored on it beyond the page's).
  duk_dup(c, 1);
  if (duk_has_prop(c, 0)) {
    duk_dup(c, 1);
    duk_get_prop(c, 0);
    return 1;
  }
  if (!p || !d) return 0;
  const Kind kind = KindOf(c, 0);
  return GetMember(ImplOf(c), c, p, d, kind, k) ? 1 : 0;
}

int TrapSet(duk_context* c) {
  // target, key, value, receiver
  if (duk_is_number(c, 1)) duk_to_string(c, 1);  // an index (list[0]) comes as a number
  if (!duk_is_string(c, 1) || duk_is_symbol(c, 1)) {
    duk_push_true(c);
    return 1;
  }
  Document* d = nullptr;
  IUnknown* p = ObjectOf(c, 0, &d);
  const Kind kind = KindOf(c, 0);
  // Text and markup written into the page count against its memory budget.
  Document* owner = kind == Kind::kElement || kind == Kind::kNode ? OwnerOf(p, d) : nullptr;
  if (owner && owner->OverMemoryBudget()) return RefuseGrowth(c);
  bool set = false;
  {
    std::string k = Key(c, 1);
    if (p && d && (kind == Kind::kElement || kind == Kind::kNode || kind == Kind::kDocument || kind == Kind::kStyle ||
                   kind == Kind::kEvent || kind == Kind::kLocation)) {
      // An index written on an element that is not a list box is the script's own value, as on any object: it
      // is kept on the wrapper and never becomes an attribute (a name of digits is no attribute's name).
      bool own = (kind == Kind::kDocument && k != "title" && k != "location") ||
                 (kind == Kind::kElement && IsDigits(k) && !As<IHTMLSelectElement>(p));
      if (!own) {
        SetMember(ImplOf(c), c, p, d, kind, k, 2);
        set = true;
      }
    }
  }
  if (owner && !owner->ChargeGrowth()) return RefuseGrowth(c);
  if (set) {
    duk_push_true(c);
    return 1;
  }
  duk_dup(c, 1);
  duk_dup(c, 2);
  duk_put_prop(c, 0);
  duk_push_true(c);
  return 1;
}

int TrapHas(duk_context* c) {
  if (duk_is_number(c, 1)) duk_to_string(c, 1);  // an index (list[0]) comes as a number
  if (!duk_is_string(c, 1) || duk_is_symbol(c, 1)) {
    duk_push_false(c);
    return 1;
  }
  duk_dup(c, 1);
  if (duk_has_prop(c, 0)) {
    duk_push_true(c);
    return 1;
  }
  std::string k = Key(c, 1);
  Document* d = nullptr;
  IUnknown* p = ObjectOf(c, 0, &d);
  const Kind kind = KindOf(c, 0);
  bool has = p && d && GetMember(ImplOf(c), c, p, d, kind, k);
  if (has) duk_pop(c);
  duk_push_boolean(c, has);
  return 1;
}


}  // namespace script

using namespace script;

void ScriptHost::Impl::PushWrapper(duk_context* c, IUnknown* object, Document* document) {
  if (!object) {
    duk_push_null(c);
    return;
  }
  // The caller keeps object alive.
  IUnknown* identityRaw = nullptr;
  if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identityRaw))) || !identityRaw) {
    duk_push_null(c);
    return;
  }
  identityRaw->Release();
  struct {
    IUnknown* p;
    IUnknown* Get() const { return p; }
    IUnknown* operator->() const { return p; }
  } identity{identityRaw};
  if (ScriptFunction* f = AsScriptFunction(identity.Get())) {
    if (PushFunction(c, f->Id())) return;
  }
  // The window of a document is that document's global.
  Document* other = nullptr;
  if (ComPtr<IHTMLWindow2> w = As<IHTMLWindow2>(identity.Get())) {
    ComPtr<IHTMLDocument2> wd;
    w->get_document(wd.Out());
    other = Document::From(wd.Get());  // the window keeps its document
  }
  // The window, document or node of a page of another origin stays out of this page's reach.
  Document* owner = other ? other : Document::From(identity.Get());
  if (!owner) {
    if (NodeObject* node = NodeObject::From(identity.Get())) owner = node->document();
  }
  if (owner && owner != document && !Origin::Same(document, owner)) {
    duk_push_null(c);
    return;
  }
  {
    if (other) {
      duk_context* g = Global(other, c);
      if (!g) {
        duk_push_null(c);
        return;
      }
      duk_push_global_object(g);
      if (g != c) duk_xmove_top(c, g, 1);  // the asking script's own window is its global
      return;
    }
  }
  char key[40];
  std::snprintf(key, sizeof key, "%p", static_cast<void*>(identity.Get()));
  duk_push_heap_stash(c);
  duk_get_prop_string(c, -1, "wrappers");
  if (duk_get_prop_string(c, -1, key)) {
    duk_remove(c, -2);
    duk_remove(c, -2);
    return;
  }
  duk_pop(c);
  // target with the page object, then the proxy over it
  // The target takes its reference only once it holds the pointer and its finalizer, which gives it back:
  // the engine may raise an error at any call before that.
  duk_push_object(c);
  duk_push_pointer(c, document);
  duk_put_prop_string(c, -2, kDoc);
  duk_push_int(c, static_cast<int>(KindOf(identity.Get())));
  duk_put_prop_string(c, -2, DUK_HIDDEN_SYMBOL("k"));
  duk_push_c_function(c, Finalize, 1);
  duk_set_finalizer(c, -2);
  duk_push_pointer(c, identity.Get());
  duk_put_prop_string(c, -2, kPtr);
  identity->AddRef();
  duk_get_prop_string(c, -3, "handler");  // stash.handler
  duk_push_proxy(c, 0);
  duk_dup_top(c);
  duk_put_prop_string(c, -3, key);
  duk_remove(c, -2);
  duk_remove(c, -2);
}

}  // namespace zelora::html
