#include "ScriptHost.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <tuple>

#include "Document.h"
#include "DomAccess.h"
#include "NodeObject.h"
#include "Out.h"
#include "duktape.h"
#include "html/html.h"
#include "win/user.h"

namespace zelora::html {

using com::ComBstr;
using com::ComPtr;
using com::ComVariant;

namespace {

constexpr LONG kMinTimerMs = 10;
constexpr size_t kMaxTimers = 256;
constexpr UINT_PTR kTimerBase = 0x5C000;

// The host of each running page timer, by window and timer id.
std::mutex& TimerMutex() {
  static std::mutex m;
  return m;
}
std::map<std::pair<HWND, UINT_PTR>, std::weak_ptr<ScriptHost>>& TimerHosts() {
  static auto* hosts = new std::map<std::pair<HWND, UINT_PTR>, std::weak_ptr<ScriptHost>>();
  return *hosts;
}

// ---- Text between UTF-16 and the engine's strings (CESU-8: each UTF-16 unit on its own) ----

void PushText(duk_context* ctx, std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char16_t c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  duk_push_lstring(ctx, out.data(), out.size());
}

std::u16string Utf16(const char* p, size_t n) {
  std::u16string out;
  out.reserve(n);
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n;) {
    unsigned c = s[i];
    uint32_t cp;
    size_t len;
    if (c < 0x80) cp = c, len = 1;
    else if ((c & 0xE0) == 0xC0 && i + 1 < n) cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F), len = 2;
    else if ((c & 0xF0) == 0xE0 && i + 2 < n) cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F), len = 3;
    else if ((c & 0xF8) == 0xF0 && i + 3 < n)
      cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F), len = 4;
    else cp = 0xFFFD, len = 1;
    i += len;
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp > 0xFFFF ? 0xFFFD : cp));
    }
  }
  return out;
}

// The text of a value (the value itself stays as it is).
std::u16string GetText(duk_context* ctx, duk_idx_t i) {
  duk_dup(ctx, i);
  duk_size_t n = 0;
  const char* p = duk_safe_to_lstring(ctx, -1, &n);
  std::u16string text = Utf16(p, n);
  duk_pop(ctx);
  return text;
}

std::string Key(duk_context* ctx, duk_idx_t i) {
  duk_size_t n = 0;
  const char* p = duk_get_lstring(ctx, i, &n);
  return p ? std::string(p, n) : std::string();
}

// Hidden properties of a wrapper's target.
constexpr const char* kPtr = DUK_HIDDEN_SYMBOL("p");
constexpr const char* kDoc = DUK_HIDDEN_SYMBOL("d");
constexpr const char* kFnId = DUK_HIDDEN_SYMBOL("f");

ScriptHost* HostOf(duk_context* ctx) {
  duk_push_heap_stash(ctx);
  duk_get_prop_string(ctx, -1, "host");
  auto* h = static_cast<ScriptHost*>(duk_get_pointer(ctx, -1));
  duk_pop_2(ctx);
  return h;
}

// The page object behind a wrapper (no reference), and its document.
IUnknown* ObjectOf(duk_context* ctx, duk_idx_t i, Document** doc = nullptr) {
  if (!duk_is_object(ctx, i)) return nullptr;
  duk_get_prop_string(ctx, i, kPtr);
  auto* p = static_cast<IUnknown*>(duk_get_pointer(ctx, -1));
  duk_pop(ctx);
  if (doc) {
    duk_get_prop_string(ctx, i, kDoc);
    *doc = static_cast<Document*>(duk_get_pointer(ctx, -1));
    duk_pop(ctx);
  }
  return p;
}

IUnknown* This(duk_context* ctx, Document** doc = nullptr) {
  duk_push_this(ctx);
  IUnknown* p = ObjectOf(ctx, -1, doc);
  duk_pop(ctx);
  if (!p) (void)duk_type_error(ctx, "not a page object");
  return p;
}

Document* CurrentDocument(duk_context* ctx) {
  duk_push_current_function(ctx);
  duk_get_prop_string(ctx, -1, kDoc);
  auto* d = static_cast<Document*>(duk_get_pointer(ctx, -1));
  duk_pop_2(ctx);
  return d;
}

}  // namespace

// ---- The host's state ----

struct ScriptHost::Impl {
  ScriptHost* host = nullptr;
  duk_context* ctx = nullptr;
  struct Timer {
    Document* document;
    ComVariant code;
    LONG ms;
    bool repeat;
  };
  std::map<LONG, Timer> timers;
  LONG nextTimer = 1;
  struct Compiled {
    std::u16string text;
    ComPtr<IDispatch> function;
  };
  std::map<std::tuple<Document*, NodeId, std::u16string>, Compiled> handlers;
  int nextFunction = 1;
  std::map<Document*, int> documents;  // document → its number in the stash
  int nextDocument = 1;

  // The document's global (its thread), made on first use; null when it could not be made.
  duk_context* Global(Document* document);
  void SetUpGlobal(duk_context* g, Document* document);
  void PushWrapper(duk_context* c, IUnknown* object, Document* document);
  void PushVariant(duk_context* c, const VARIANT& v, Document* document);
  ComVariant ToVariant(duk_context* c, duk_idx_t i, Document* document);
  ComPtr<IDispatch> FunctionObject(duk_context* c, duk_idx_t i, Document* document);
  bool PushFunction(duk_context* c, int id);
  // Runs the function at the top of c's stack with this (below it) and n arguments (above it) in a protected
  // call: on an error, the error goes to onerror or is recorded; false then.
  bool Call(duk_context* c, Document* document, duk_idx_t nargs, bool method);
  void ReportError(duk_context* c, Document* document);
  void Record(Document* document, std::u16string kind, std::u16string text) {
    if (host->callbacks().record) host->callbacks().record(document, std::move(kind), std::move(text));
  }
};

namespace {

// ---- Function objects: script functions as IDispatch (handlers, timers, on... properties) ----

class ScriptFunction final : public com::Implements<IDispatch> {
 public:
  ScriptFunction(std::weak_ptr<ScriptHost> host, Document* document, int id)
      : host_(std::move(host)), doc_(document), id_(id) {}
  int Id() const { return id_; }
  const std::weak_ptr<ScriptHost>& Host() const { return host_; }

  ZELORA_HTML_NO_TYPE_INFO
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                   UINT*) override;

  // The element the handler belongs to (its this), when it is one.
  void SetThis(IDispatch* element) { this_ = element; }

 protected:
  HRESULT QueryExtraInterface(REFIID iid, void** ppv) override;

 private:
  std::weak_ptr<ScriptHost> host_;
  Document* doc_;
  int id_;
  ComPtr<IDispatch> this_;
};

ZELORA_DEFINE_GUID(IID_ZeloraScriptFunction, "9A4C2E71-0B35-4F8E-A6D2-7C1E5B3F9D20");

HRESULT ScriptFunction::QueryExtraInterface(REFIID iid, void** ppv) {
  if (iid == IID_ZeloraScriptFunction) {
    AddRef();
    *ppv = this;
    return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT ScriptFunction::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                               UINT*) {
  if (result) VariantInit(result);
  if (id != DISPID_VALUE) return DISP_E_MEMBERNOTFOUND;
  auto host = host_.lock();
  if (!host) return E_FAIL;
  ScriptHost::Impl& impl = host->impl();
  if (!host->Engine().Enter()) return E_FAIL;
  duk_context* c = impl.Global(doc_);
  bool ok = false;
  if (c && impl.PushFunction(c, id_)) {
    if (this_) impl.PushWrapper(c, this_.Get(), doc_);
    else duk_push_global_object(c);
    UINT n = params ? params->cArgs : 0;
    for (UINT i = 0; i < n; ++i) impl.PushVariant(c, params->rgvarg[n - 1 - i], doc_);  // arguments come reversed
    ok = impl.Call(c, doc_, static_cast<duk_idx_t>(n), true);
    if (ok && result) {
      ComVariant v = impl.ToVariant(c, -1, doc_);
      v.Detach(result);
    }
    duk_pop(c);
  }
  host->Engine().Leave();
  return ok ? S_OK : E_FAIL;
}

ScriptFunction* AsScriptFunction(IUnknown* p) {
  return com::ImplementationOf<ScriptFunction>(p, IID_ZeloraScriptFunction);
}

// ---- Kinds of page objects ----

enum class Kind { kOther, kElement, kNode, kDocument, kWindow, kStyle, kEvent, kCollection, kChildren, kRect,
                  kLocation };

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

ScriptHost::Impl& ImplOf(duk_context* c) { return HostOf(c)->impl(); }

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

// The engine reports errors by a long jump, which would skip the destructors of the C++ objects of the
// function: the methods below let go of every object before they raise one.
int TreeChange(duk_context* c, HRESULT (*change)(IHTMLDOMNode* node, duk_context* c, IHTMLDOMNode** out)) {
  bool failed = true;
  {
    Document* d = nullptr;
    IUnknown* self = This(c, &d);
    ComPtr<IHTMLDOMNode> n = As<IHTMLDOMNode>(self);
    ComPtr<IHTMLDOMNode> out;
    if (n && SUCCEEDED(change(n.Get(), c, out.Out()))) {
      failed = false;
      ImplOf(c).PushWrapper(c, out.Get(), d);
    }
  }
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
  auto n = As<IHTMLDOMNode>(This(c, &d));
  ComPtr<IHTMLDOMNode> out;
  if (n) n->cloneNode(duk_to_boolean(c, 0) ? VARIANT_TRUE : VARIANT_FALSE, out.Out());
  ImplOf(c).PushWrapper(c, out.Get(), d);
  return 1;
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

// A document member that takes a text and gives an element.
template <class I>
int TextToElement(duk_context* c, HRESULT (STDMETHODCALLTYPE I::*member)(BSTR, IHTMLElement**)) {
  Document* d = nullptr;
  auto doc = As<I>(This(c, &d));
  ComPtr<IHTMLElement> out;
  if (doc) (doc.Get()->*member)(ComBstr(GetText(c, 0)), out.Out());
  ImplOf(c).PushWrapper(c, out.Get(), d);
  return 1;
}

ZELORA_SCRIPT_METHOD(GetElementById) { return TextToElement(c, &IHTMLDocument3::getElementById); }
ZELORA_SCRIPT_METHOD(CreateElement) { return TextToElement(c, &IHTMLDocument2::createElement); }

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

ZELORA_SCRIPT_METHOD(ToStringMethod) {
  duk_push_string(c, "[object]");
  return 1;
}

// Text of the style object's properties by name.
ZELORA_SCRIPT_METHOD(Nothing) {
  (void)c;
  return 0;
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
      if (k == "hasChildNodes") return PushMethod(c, Nothing, 0), true;
      if (kind == Kind::kNode) {
        if (k == "data" || k == "nodeValue") return PushGetText(c, p, &IHTMLDOMTextNode::get_data);
        if (k == "length") return PushGetLong(c, p, &IHTMLDOMTextNode::get_length);
        return false;
      }
      if (k == "tagName") return PushGetText(c, p, &IHTMLElement::get_tagName);
      if (k == "id") return PushGetText(c, p, &IHTMLElement::get_id);
      if (k == "className") return PushGetText(c, p, &IHTMLElement::get_className);
      if (k == "title") return PushGetText(c, p, &IHTMLElement::get_title);
      if (k == "innerText") return PushGetText(c, p, &IHTMLElement::get_innerText);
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
        return PushGetText(c, p, &IHTMLInputElement::get_value) || PushGetText(c, p, &IHTMLTextAreaElement::get_value) ||
               PushGetText(c, p, &IHTMLOptionElement::get_value) ||
               PushGetText(c, p, &IHTMLButtonElement::get_value);
      }
      if (k == "checked") return PushGetBool(c, p, &IHTMLInputElement::get_checked);
      if (k == "selected") return PushGetBool(c, p, &IHTMLOptionElement::get_selected);
      if (k == "selectedIndex") return PushGetLong(c, p, &IHTMLSelectElement::get_selectedIndex);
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
      if (k == "scrollIntoView") return PushMethod(c, ScrollIntoView, 1), true;
      if (k == "getBoundingClientRect") return PushMethod(c, BoundingRect, 0), true;
      if (k == "getElementsByTagName") return PushMethod(c, GetElementsByTagName, 1), true;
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
      if (k == "elementFromPoint") return PushMethod(c, ElementFromPoint, 2), true;
      return false;
    }
    case Kind::kStyle: {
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
      return false;
    }
    default: return false;
  }
}

void SetMember(ScriptHost::Impl& impl, duk_context* c, IUnknown* p, Document* d, Kind kind, const std::string& k,
               duk_idx_t v) {
  switch (kind) {
    case Kind::kElement: {
      if ((k == "innerText" && PutText(c, p, &IHTMLElement::put_innerText, v)) ||
          (k == "innerHTML" && PutText(c, p, &IHTMLElement::put_innerHTML, v)) ||
          (k == "outerHTML" && PutText(c, p, &IHTMLElement::put_outerHTML, v)) ||
          (k == "id" && PutText(c, p, &IHTMLElement::put_id, v)) ||
          (k == "className" && PutText(c, p, &IHTMLElement::put_className, v)) ||
          (k == "title" && PutText(c, p, &IHTMLElement::put_title, v)) ||
          (k == "disabled" && PutBool(c, p, &IHTMLElement3::put_disabled, v)) ||
          (k == "checked" && PutBool(c, p, &IHTMLInputElement::put_checked, v)) ||
          (k == "selected" && PutBool(c, p, &IHTMLOptionElement::put_selected, v)))
        return;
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
      if (k == "data" || k == "nodeValue") PutText(c, p, &IHTMLDOMTextNode::put_data, v);
      return;
    case Kind::kDocument:
      if (k == "title") PutText(c, p, &IHTMLDocument2::put_title, v);
      else if (k == "location") impl.host->callbacks().navigate(d, GetText(c, v));
      return;
    case Kind::kStyle:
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
  if (!duk_is_string(c, 1) || duk_is_symbol(c, 1)) {
    duk_push_true(c);
    return 1;
  }
  std::string k = Key(c, 1);
  Document* d = nullptr;
  IUnknown* p = ObjectOf(c, 0, &d);
  const Kind kind = KindOf(c, 0);
  if (p && d && (kind == Kind::kElement || kind == Kind::kNode || kind == Kind::kDocument || kind == Kind::kStyle ||
                 kind == Kind::kEvent || kind == Kind::kLocation)) {
    bool own = kind == Kind::kDocument && k != "title" && k != "location";
    if (!own) {
      SetMember(ImplOf(c), c, p, d, kind, k, 2);
      duk_push_true(c);
      return 1;
    }
  }
  duk_dup(c, 1);
  duk_dup(c, 2);
  duk_put_prop(c, 0);
  duk_push_true(c);
  return 1;
}

int TrapHas(duk_context* c) {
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

// ---- Globals of a document ----

Document* GlobalDocument(duk_context* c) { return CurrentDocument(c); }

int GlobalAlert(duk_context* c) {
  Document* d = GlobalDocument(c);
  ImplOf(c).Record(d, u"alert", duk_is_undefined(c, 0) ? u"" : GetText(c, 0));
  return 0;
}

int GlobalConfirm(duk_context* c) {
  duk_push_false(c);
  return 1;
}

int GlobalPrompt(duk_context* c) {
  duk_push_null(c);
  return 1;
}

int GlobalSetTimer(duk_context* c, bool repeat) {
  Document* d = GlobalDocument(c);
  ScriptHost::Impl& impl = ImplOf(c);
  ComVariant code;
  if (duk_is_function(c, 0)) {
    code = ComVariant(impl.FunctionObject(c, 0, d).Get());
  } else {
    code = ComVariant(GetText(c, 0));
  }
  LONG id = 0;
  impl.host->SetTimer(d, code, duk_to_int32(c, 1), repeat, &id);
  duk_push_int(c, id);
  return 1;
}
int GlobalSetInterval(duk_context* c) { return GlobalSetTimer(c, true); }
int GlobalSetTimeout(duk_context* c) { return GlobalSetTimer(c, false); }
int GlobalClearTimer(duk_context* c) {
  ImplOf(c).host->ClearTimer(duk_to_int32(c, 0));
  return 0;
}

int GlobalExecScript(duk_context* c) {
  Document* d = GlobalDocument(c);
  ImplOf(c).host->Run(d, GetText(c, 0), d->Address(), nullptr);
  return 0;
}

int GlobalScrollBy(duk_context* c) {
  Document* d = GlobalDocument(c);
  d->window().scrollBy(duk_to_int32(c, 0), duk_to_int32(c, 1));
  return 0;
}

int GlobalLocationGet(duk_context* c) {
  Document* d = GlobalDocument(c);
  ImplOf(c).PushWrapper(c, static_cast<IHTMLLocation*>(&d->location()), d);
  return 1;
}

int GlobalLocationSet(duk_context* c) {
  Document* d = GlobalDocument(c);
  ImplOf(c).host->callbacks().navigate(d, GetText(c, 0));
  return 0;
}

int GlobalEventGet(duk_context* c) {
  Document* d = GlobalDocument(c);
  ComPtr<IHTMLEventObj> e;
  d->window().get_event(e.Out());
  ImplOf(c).PushWrapper(c, e.Get(), d);
  return 1;
}

void PutFunction(duk_context* c, duk_idx_t obj, const char* name, duk_c_function f, duk_idx_t nargs, Document* d) {
  obj = duk_normalize_index(c, obj);
  duk_push_c_function(c, f, nargs);
  duk_push_pointer(c, d);
  duk_put_prop_string(c, -2, kDoc);
  duk_put_prop_string(c, obj, name);
}

void PutAccessor(duk_context* c, duk_idx_t obj, const char* name, duk_c_function get, duk_c_function set,
                 Document* d) {
  obj = duk_normalize_index(c, obj);
  duk_push_string(c, name);
  duk_push_c_function(c, get, 0);
  duk_push_pointer(c, d);
  duk_put_prop_string(c, -2, kDoc);
  duk_uint_t flags = DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_CONFIGURABLE;
  if (set) {
    duk_push_c_function(c, set, 1);
    duk_push_pointer(c, d);
    duk_put_prop_string(c, -2, kDoc);
    flags |= DUK_DEFPROP_HAVE_SETTER;
  }
  duk_def_prop(c, obj, flags);
}

}  // namespace

namespace {

struct GlobalSetup {
  ScriptHost::Impl* impl;
  Document* document;
  int number;
  duk_context* made = nullptr;
};

duk_ret_t MakeGlobal(duk_context* c, void* udata) {
  auto* setup = static_cast<GlobalSetup*>(udata);
  duk_push_heap_stash(c);
  duk_get_prop_string(c, -1, "globals");
  duk_push_thread_new_globalenv(c);
  setup->made = duk_get_context(c, -1);
  duk_put_prop_index(c, -2, static_cast<duk_uarridx_t>(setup->number));
  duk_pop_2(c);
  setup->impl->SetUpGlobal(setup->made, setup->document);
  return 0;
}

}  // namespace

duk_context* ScriptHost::Impl::Global(Document* document) {
  duk_context* c = ctx;
  auto it = documents.find(document);
  if (it != documents.end()) {
    duk_push_heap_stash(c);
    duk_get_prop_string(c, -1, "globals");
    duk_get_prop_index(c, -1, static_cast<duk_uarridx_t>(it->second));
    duk_context* g = duk_get_context(c, -1);
    duk_pop_3(c);
    return g;
  }
  GlobalSetup setup{this, document, nextDocument++};
  if (duk_safe_call(c, MakeGlobal, &setup, 0, 1) != DUK_EXEC_SUCCESS || !setup.made) {
    duk_pop(c);
    return nullptr;
  }
  duk_pop(c);
  documents[document] = setup.number;
  return setup.made;
}

void ScriptHost::Impl::SetUpGlobal(duk_context* g, Document* document) {
  // The document's global: the window.
  duk_push_global_object(g);
  duk_del_prop_string(g, -1, "Duktape");
  duk_push_global_object(g);
  duk_put_prop_string(g, -2, "window");
  duk_push_global_object(g);
  duk_put_prop_string(g, -2, "self");
  duk_push_global_object(g);
  duk_put_prop_string(g, -2, "frames");
  PushWrapper(g, static_cast<IHTMLDocument2*>(document), document);
  duk_put_prop_string(g, -2, "document");
  duk_push_object(g);
  PushText(g, u"Mozilla/4.0 (compatible; Zelora 1.0; Linux)");
  duk_put_prop_string(g, -2, "userAgent");
  duk_push_string(g, "Microsoft Internet Explorer");
  duk_put_prop_string(g, -2, "appName");
  duk_push_string(g, "4.0 (compatible; Zelora 1.0; Linux)");
  duk_put_prop_string(g, -2, "appVersion");
  duk_push_true(g);
  duk_put_prop_string(g, -2, "cookieEnabled");
  duk_put_prop_string(g, -2, "navigator");
  duk_push_null(g);
  duk_put_prop_string(g, -2, "onerror");
  PutFunction(g, -1, "alert", GlobalAlert, 1, document);
  PutFunction(g, -1, "confirm", GlobalConfirm, 1, document);
  PutFunction(g, -1, "prompt", GlobalPrompt, 2, document);
  PutFunction(g, -1, "setInterval", GlobalSetInterval, 2, document);
  PutFunction(g, -1, "setTimeout", GlobalSetTimeout, 2, document);
  PutFunction(g, -1, "clearInterval", GlobalClearTimer, 1, document);
  PutFunction(g, -1, "clearTimeout", GlobalClearTimer, 1, document);
  PutFunction(g, -1, "execScript", GlobalExecScript, 2, document);
  PutFunction(g, -1, "scrollBy", GlobalScrollBy, 2, document);
  PutAccessor(g, -1, "location", GlobalLocationGet, GlobalLocationSet, document);
  PutAccessor(g, -1, "event", GlobalEventGet, nullptr, document);
  duk_pop(g);
}

void ScriptHost::Impl::PushWrapper(duk_context* c, IUnknown* object, Document* document) {
  if (!object) {
    duk_push_null(c);
    return;
  }
  // Raw pointers only from here on: an engine call may raise an error, which skips destructors. The caller
  // keeps object alive.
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
  {
    if (other) {
      duk_context* g = Global(other);
      if (!g) {
        duk_push_null(c);
        return;
      }
      duk_push_global_object(g);
      duk_xmove_top(c, g, 1);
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
  duk_push_object(c);
  identity->AddRef();
  duk_push_pointer(c, identity.Get());
  duk_put_prop_string(c, -2, kPtr);
  duk_push_pointer(c, document);
  duk_put_prop_string(c, -2, kDoc);
  duk_push_int(c, static_cast<int>(KindOf(identity.Get())));
  duk_put_prop_string(c, -2, DUK_HIDDEN_SYMBOL("k"));
  duk_push_c_function(c, Finalize, 1);
  duk_set_finalizer(c, -2);
  duk_get_prop_string(c, -3, "handler");  // stash.handler
  duk_push_proxy(c, 0);
  duk_dup_top(c);
  duk_put_prop_string(c, -3, key);
  duk_remove(c, -2);
  duk_remove(c, -2);
}

bool ScriptHost::Impl::PushFunction(duk_context* c, int id) {
  duk_push_heap_stash(c);
  duk_get_prop_string(c, -1, "functions");
  bool found = duk_get_prop_index(c, -1, static_cast<duk_uarridx_t>(id)) != 0;
  duk_remove(c, -2);
  duk_remove(c, -2);
  if (!found) duk_pop(c);
  return found;
}

ComPtr<IDispatch> ScriptHost::Impl::FunctionObject(duk_context* c, duk_idx_t i, Document* document) {
  i = duk_normalize_index(c, i);
  // The same function always gives the same object.
  duk_get_prop_string(c, i, kFnId);
  int id = duk_get_int_default(c, -1, 0);
  duk_pop(c);
  if (!id) {
    id = nextFunction++;
    duk_push_int(c, id);
    duk_put_prop_string(c, i, kFnId);
    duk_push_heap_stash(c);
    duk_get_prop_string(c, -1, "functions");
    duk_dup(c, i);
    duk_put_prop_index(c, -2, static_cast<duk_uarridx_t>(id));
    duk_pop_2(c);
  }
  ComPtr<IDispatch> f;
  com::CreateInstanceOf<ScriptFunction>(nullptr, IID_IDispatch, reinterpret_cast<void**>(f.Out()),
                                        host->weak_from_this(), document, id);
  return f;
}

void ScriptHost::Impl::PushVariant(duk_context* c, const VARIANT& v, Document* document) {
  const VARIANT* p = &v;
  if (p->vt == (VT_BYREF | VT_VARIANT) && p->pvarVal) p = p->pvarVal;
  switch (p->vt) {
    case VT_EMPTY: duk_push_undefined(c); return;
    case VT_NULL: duk_push_null(c); return;
    case VT_BOOL: duk_push_boolean(c, p->boolVal != VARIANT_FALSE); return;
    case VT_BSTR: PushText(c, com::BstrView(p->bstrVal)); return;
    case VT_DISPATCH:
    case VT_UNKNOWN: PushWrapper(c, p->punkVal, document); return;
    default: {
      ComVariant r8;
      if (SUCCEEDED(VariantChangeType(&r8, p, 0, VT_R8))) duk_push_number(c, r8.dblVal);
      else duk_push_undefined(c);
    }
  }
}

ComVariant ScriptHost::Impl::ToVariant(duk_context* c, duk_idx_t i, Document* document) {
  switch (duk_get_type(c, i)) {
    case DUK_TYPE_UNDEFINED: return ComVariant();
    case DUK_TYPE_NULL: {
      ComVariant v;
      v.vt = VT_NULL;
      return v;
    }
    case DUK_TYPE_BOOLEAN: return ComVariant(duk_get_boolean(c, i) != 0);
    case DUK_TYPE_NUMBER: {
      double d = duk_get_number(c, i);
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 2147483647.0) return ComVariant(static_cast<LONG>(d));
      ComVariant v;
      v.vt = VT_R8;
      v.dblVal = d;
      return v;
    }
    case DUK_TYPE_STRING: return ComVariant(GetText(c, i));
    case DUK_TYPE_OBJECT: {
      if (duk_is_function(c, i)) return ComVariant(FunctionObject(c, i, document).Get());
      if (IUnknown* p = ObjectOf(c, i)) {
        ComPtr<IDispatch> d = As<IDispatch>(p);
        return ComVariant(d.Get());
      }
      return ComVariant(GetText(c, i));
    }
    default: return ComVariant();
  }
}

bool ScriptHost::Impl::Call(duk_context* c, Document* document, duk_idx_t nargs, bool method) {
  int rc = method ? duk_pcall_method(c, nargs) : duk_pcall(c, nargs);
  if (rc == DUK_EXEC_SUCCESS && !host->Engine().LimitHit()) return true;
  ReportError(c, document);
  return false;
}

void ScriptHost::Impl::ReportError(duk_context* c, Document* document) {
  // The error is at the top of c's stack and stays there.
  ScriptEngine& engine = host->Engine();
  if (engine.LimitHit()) {
    engine.CountLimit();
    Record(document, u"limit", GetText(c, -1));
    return;
  }
  std::u16string message = GetText(c, -1), url = document ? document->Address() : u"";
  LONG line = 0;
  if (duk_is_error(c, -1)) {
    duk_get_prop_string(c, -1, "message");
    if (duk_is_string(c, -1)) message = GetText(c, -1);
    duk_pop(c);
    duk_get_prop_string(c, -1, "lineNumber");
    line = duk_get_int_default(c, -1, 0);
    duk_pop(c);
    duk_get_prop_string(c, -1, "fileName");
    if (duk_is_string(c, -1) && duk_get_length(c, -1) > 0) url = GetText(c, -1);
    duk_pop(c);
  }
  // window.onerror(message, url, line): true means handled. An error it throws is recorded, not passed to it.
  duk_context* g = document ? Global(document) : nullptr;
  if (g) {
    duk_push_global_object(g);
    duk_get_prop_string(g, -1, "onerror");
    if (duk_is_function(g, -1)) {
      duk_push_global_object(g);
      PushText(g, message);
      PushText(g, url);
      duk_push_int(g, line);
      int rc = duk_pcall_method(g, 3);
      bool handled = rc == DUK_EXEC_SUCCESS && duk_to_boolean(g, -1);
      duk_pop_2(g);
      if (handled) return;
      if (engine.LimitHit()) {
        engine.CountLimit();
        Record(document, u"limit", message);
        return;
      }
    } else {
      duk_pop_2(g);
    }
  }
  std::string number = std::to_string(line);
  Record(document, u"error", message + u" (" + url + u":" + std::u16string(number.begin(), number.end()) + u")");
}

// ---- The host ----

std::shared_ptr<ScriptHost> ScriptHost::Create(const ScriptLimits& limits, Callbacks callbacks) {
  std::shared_ptr<ScriptHost> h(new ScriptHost(limits, std::move(callbacks)));
  if (!h->engine_.Context()) return nullptr;
  return h;
}

ScriptHost::ScriptHost(const ScriptLimits& limits, Callbacks callbacks)
    : engine_(limits), callbacks_(std::move(callbacks)), impl_(std::make_unique<Impl>()) {
  impl_->host = this;
  impl_->ctx = engine_.Context();
  duk_context* c = impl_->ctx;
  if (!c) return;
  duk_push_heap_stash(c);
  duk_push_pointer(c, this);
  duk_put_prop_string(c, -2, "host");
  duk_push_object(c);
  duk_put_prop_string(c, -2, "globals");
  duk_push_object(c);
  duk_put_prop_string(c, -2, "wrappers");
  duk_push_object(c);
  duk_put_prop_string(c, -2, "functions");
  duk_push_object(c);
  duk_push_c_function(c, TrapGet, 3);
  duk_put_prop_string(c, -2, "get");
  duk_push_c_function(c, TrapSet, 4);
  duk_put_prop_string(c, -2, "set");
  duk_push_c_function(c, TrapHas, 2);
  duk_put_prop_string(c, -2, "has");
  duk_put_prop_string(c, -2, "handler");
  duk_pop(c);
}

ScriptHost::~ScriptHost() {
  for (auto& [id, t] : impl_->timers) KillTimer(callbacks_.timerWindow, kTimerBase + static_cast<UINT_PTR>(id));
  impl_->timers.clear();
  impl_->handlers.clear();
}

HRESULT ScriptHost::Run(Document* document, std::u16string_view code, std::u16string_view url, VARIANT* result) {
  if (result) VariantInit(result);
  auto keep = shared_from_this();  // the script may make the browser let go of this host
  if (!engine_.Enter()) return E_FAIL;
  duk_context* g = impl_->Global(document);
  if (!g) {
    engine_.Leave();
    return E_FAIL;
  }
  PushText(g, code);
  PushText(g, url);
  bool ok = false;
  if (duk_pcompile(g, 0) != DUK_EXEC_SUCCESS) {
    impl_->ReportError(g, document);
  } else {
    ok = impl_->Call(g, document, 0, false);
    if (ok && result) impl_->ToVariant(g, -1, document).Detach(result);
  }
  duk_pop(g);
  engine_.Leave();
  return ok ? S_OK : E_FAIL;
}

HRESULT ScriptHost::RunBytes(Document* document, std::string_view bytes, std::u16string_view url) {
  return Run(document, Utf16(bytes.data(), bytes.size()), url, nullptr);
}

HRESULT ScriptHost::Handler(Document* document, NodeId element, std::u16string_view name, std::u16string_view text,
                            IDispatch** function) {
  *function = nullptr;
  auto key = std::make_tuple(document, element, LowerAscii(name));
  auto it = impl_->handlers.find(key);
  if (it != impl_->handlers.end() && it->second.text == text) {
    *function = ComPtr<IDispatch>(it->second.function).Detach();
    return S_OK;
  }
  auto keep = shared_from_this();
  if (!engine_.Enter()) return E_FAIL;
  duk_context* g = impl_->Global(document);
  if (!g) {
    engine_.Leave();
    return E_FAIL;
  }
  // The handler's scope: the element, its form, the document.
  std::u16string source = u"(function(event){with(document){with(this.form||{}){with(this){" + std::u16string(text) +
                          u"\n}}}})";
  PushText(g, source);
  PushText(g, document->Address());
  HRESULT hr = E_FAIL;
  if (duk_pcompile(g, DUK_COMPILE_EVAL) != DUK_EXEC_SUCCESS) {
    impl_->ReportError(g, document);
  } else if (impl_->Call(g, document, 0, false) && duk_is_function(g, -1)) {
    ComPtr<IDispatch> f = impl_->FunctionObject(g, -1, document);
    ComPtr<IDispatch> el;
    document->Out(element, el.Out());
    if (ScriptFunction* sf = AsScriptFunction(f.Get())) sf->SetThis(el.Get());
    impl_->handlers[key] = Impl::Compiled{std::u16string(text), f};
    *function = f.Detach();
    hr = S_OK;
  }
  duk_pop(g);
  engine_.Leave();
  return hr;
}

HRESULT ScriptHost::SetTimer(Document* document, const VARIANT& code, LONG ms, bool repeat, LONG* id) {
  if (id) *id = 0;
  if (!callbacks_.timerWindow || impl_->timers.size() >= kMaxTimers) return E_FAIL;
  LONG n = impl_->nextTimer++;
  ms = std::max(ms, kMinTimerMs);
  impl_->timers[n] = Impl::Timer{document, ComVariant(code), ms, repeat};
  {
    std::lock_guard<std::mutex> lock(TimerMutex());
    TimerHosts()[{callbacks_.timerWindow, kTimerBase + static_cast<UINT_PTR>(n)}] = weak_from_this();
  }
  ::SetTimer(callbacks_.timerWindow, kTimerBase + static_cast<UINT_PTR>(n), static_cast<UINT>(ms), OnTimer);
  if (id) *id = n;
  return S_OK;
}

HRESULT ScriptHost::ClearTimer(LONG id) {
  auto it = impl_->timers.find(id);
  if (it == impl_->timers.end()) return S_OK;  // 0 and unknown ids are taken as cleared
  impl_->timers.erase(it);
  KillTimer(callbacks_.timerWindow, kTimerBase + static_cast<UINT_PTR>(id));
  std::lock_guard<std::mutex> lock(TimerMutex());
  TimerHosts().erase({callbacks_.timerWindow, kTimerBase + static_cast<UINT_PTR>(id)});
  return S_OK;
}

void CALLBACK ScriptHost::OnTimer(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  std::shared_ptr<ScriptHost> host;
  {
    std::lock_guard<std::mutex> lock(TimerMutex());
    auto it = TimerHosts().find({hwnd, id});
    if (it != TimerHosts().end()) host = it->second.lock();
  }
  if (host) host->FireTimer(static_cast<LONG>(id - kTimerBase));
}

void ScriptHost::FireTimer(LONG id) {
  auto it = impl_->timers.find(id);
  if (it == impl_->timers.end()) return;
  Impl::Timer t = it->second;
  if (!t.repeat) ClearTimer(id);
  if (t.code.vt == VT_DISPATCH && t.code.pdispVal) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ComVariant r;
    t.code.pdispVal->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &r, nullptr, nullptr);
  } else if (t.code.vt == VT_BSTR) {
    Run(t.document, com::BstrView(t.code.bstrVal), t.document->Address(), nullptr);
  }
}

void ScriptHost::DropDocument(Document* document) {
  for (auto it = impl_->timers.begin(); it != impl_->timers.end();) {
    LONG id = it->first;
    ++it;
    if (impl_->timers[id].document == document) ClearTimer(id);
  }
  for (auto it = impl_->handlers.begin(); it != impl_->handlers.end();)
    it = std::get<0>(it->first) == document ? impl_->handlers.erase(it) : std::next(it);
  // The wrappers of the document's objects let go of them.
  duk_context* c = impl_->ctx;
  duk_push_heap_stash(c);
  duk_get_prop_string(c, -1, "wrappers");
  duk_enum(c, -1, 0);
  while (duk_next(c, -1, 1)) {
    // key, proxy: the target's hidden properties are read through the proxy (hidden keys skip its traps)
    Document* d = nullptr;
    IUnknown* p = ObjectOf(c, -1, &d);
    if (d == document) {
      duk_push_pointer(c, nullptr);
      duk_put_prop_string(c, -2, kPtr);
      if (p) p->Release();
      duk_pop(c);
      duk_dup_top(c);
      duk_del_prop(c, -4);
      duk_pop(c);
    } else {
      duk_pop_2(c);
    }
  }
  duk_pop_3(c);
  auto d = impl_->documents.find(document);
  if (d != impl_->documents.end()) {
    duk_push_heap_stash(c);
    duk_get_prop_string(c, -1, "globals");
    duk_del_prop_index(c, -1, static_cast<duk_uarridx_t>(d->second));
    duk_pop_2(c);
    impl_->documents.erase(d);
  }
}

}  // namespace zelora::html
