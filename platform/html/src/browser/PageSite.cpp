#include "PageSite.h"

#include <vector>

#include "BrowserCore.h"
#include "DomAccess.h"
#include "FormSubmission.h"
#include "Out.h"
#include "Document.h"
#include "NodeObject.h"
#include "PageTearOff.h"
#include "ScriptHost.h"
#include "html/browser.h"

namespace zelora::html {

namespace {

using com::ComBstr;
using com::ComPtr;
using com::ComVariant;

// window.event: the events being raised on this thread, innermost last.
thread_local std::vector<ComPtr<EventObject>> tEvents;
// Events raised from inside sinks nest; beyond this depth (a sink that raises events from its own events
// without end) further events are not raised.
constexpr size_t kMaxNesting = 32;

struct CurrentEvent {
  explicit CurrentEvent(EventObject* e) { tEvents.emplace_back(e); }
  ~CurrentEvent() { tEvents.pop_back(); }
  CurrentEvent(const CurrentEvent&) = delete;
  CurrentEvent& operator=(const CurrentEvent&) = delete;
};

IUnknown* IdentityOf(IUnknown* p) {
  ComPtr<IUnknown> id;
  if (p) p->QueryInterface(IID_IUnknown, id.OutVoid());
  return id.Get();  // the caller holds it
}

// The site names some elements by plain pointers (the focus, the active element, those with event points):
// their node objects must stay the same while the page lives.
void KeepObject(IUnknown* element) {
  if (NodeObject* node = NodeObject::From(element)) node->Pin();
}

bool IsDisabledControl(IHTMLElement* e) {
  std::u16string tag = TagOf(e);
  if (tag != u"INPUT" && tag != u"BUTTON" && tag != u"SELECT" && tag != u"TEXTAREA" && tag != u"OPTION") return false;
  ComPtr<IHTMLElement3> e3 = As<IHTMLElement3>(e);
  VARIANT_BOOL disabled = VARIANT_FALSE;
  return e3 && SUCCEEDED(e3->get_disabled(&disabled)) && disabled != VARIANT_FALSE;
}

// The radio button of input's group that is checked now (null when none).
ComPtr<IHTMLInputElement> CheckedRadio(IHTMLInputElement* input) {
  std::u16string name = Text(input, &IHTMLInputElement::get_name);
  ComPtr<IHTMLFormElement> form;
  input->get_form(form.Out());
  ComPtr<IHTMLElementCollection> all;
  if (form) {
    ComPtr<IDispatch> d;
    form->get_elements(d.Out());
    all = As<IHTMLElementCollection>(d.Get());
  } else {
    ComPtr<IDispatch> doc;
    As<IHTMLElement>(input)->get_document(doc.Out());
    if (ComPtr<IHTMLDocument2> d2 = As<IHTMLDocument2>(doc.Get())) d2->get_all(all.Out());
  }
  LONG n = 0;
  if (!all || FAILED(all->get_length(&n))) return nullptr;
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IDispatch> item;
    all->item(ComVariant(i), ComVariant(), item.Out());
    ComPtr<IHTMLInputElement> other = As<IHTMLInputElement>(item.Get());
    if (!other || Text(other.Get(), &IHTMLInputElement::get_type) != u"radio" ||
        Text(other.Get(), &IHTMLInputElement::get_name) != name)
      continue;
    VARIANT_BOOL checked = VARIANT_FALSE;
    other->get_checked(&checked);
    if (checked) return other;
  }
  return nullptr;
}

// The control a LABEL is for: the element its for attribute names, else the first control inside it.
ComPtr<IHTMLElement> LabelledControl(IHTMLElement* label) {
  ComPtr<IHTMLLabelElement> l = As<IHTMLLabelElement>(label);
  std::u16string id = Text(l.Get(), &IHTMLLabelElement::get_htmlFor);
  if (!id.empty()) {
    ComPtr<IDispatch> doc;
    label->get_document(doc.Out());
    ComPtr<IHTMLDocument3> d3 = As<IHTMLDocument3>(doc.Get());
    ComPtr<IHTMLElement> target;
    if (d3) d3->getElementById(ComBstr(id), target.Out());
    return target;
  }
  ComPtr<IDispatch> allDisp;
  label->get_all(allDisp.Out());
  ComPtr<IHTMLElementCollection> all = As<IHTMLElementCollection>(allDisp.Get());
  LONG n = 0;
  if (!all || FAILED(all->get_length(&n))) return nullptr;
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IDispatch> item;
    all->item(ComVariant(i), ComVariant(), item.Out());
    ComPtr<IHTMLElement> e = As<IHTMLElement>(item.Get());
    std::u16string tag = e ? TagOf(e.Get()) : u"";
    if (tag == u"INPUT" || tag == u"SELECT" || tag == u"TEXTAREA" || tag == u"BUTTON") return e;
  }
  return nullptr;
}

// Whether `summary` is the summary of `details`: its first SUMMARY child.
bool IsDetailsSummary(IHTMLElement* details, IHTMLElement* summary) {
  NodeObject* d = NodeObject::From(details);
  NodeObject* s = NodeObject::From(summary);
  if (!d || !s || d->document() != s->document()) return false;
  const Tree& tree = d->document()->tree();
  for (NodeId c = tree[d->id()].first; c != kNoNode; c = tree[c].next)
    if (tree.IsElement(c) && tree.Tag(c) == kTagSUMMARY) return c == s->id();
  return false;
}

}  // namespace

PageSite::PageSite(std::weak_ptr<BrowserCore> core, std::weak_ptr<Frame> frame)
    : core_(std::move(core)), frame_(std::move(frame)) {}

PageSite::~PageSite() = default;

void PageSite::Attach(IHTMLDocument2* document) {
  doc_ = document;
  docIdentity_ = IdentityOf(document);
  ComPtr<IHTMLWindow2> window;
  if (document) document->get_parentWindow(window.Out());
  windowIdentity_ = IdentityOf(window.Get());
}

com::ConnectionPoint* PageSite::DocumentPoint() {
  if (!documentPoint_) documentPoint_ = std::make_unique<com::ConnectionPoint>(docIdentity_, DIID_HTMLDocumentEvents);
  return documentPoint_.get();
}

com::ConnectionPoint* PageSite::WindowPoint() {
  if (!windowPoint_) windowPoint_ = std::make_unique<com::ConnectionPoint>(windowIdentity_, DIID_HTMLWindowEvents);
  return windowPoint_.get();
}

com::ConnectionPoint* PageSite::ElementPoint(IUnknown* element) {
  auto& p = elementPoints_[element];
  if (!p) {
    KeepObject(element);
    p = std::make_unique<com::ConnectionPoint>(element, DIID_HTMLElementEvents);
  }
  return p.get();
}

// ---- Events ----

void PageSite::CallHandler(IHTMLElement* element, const EventInfo& info, EventObject* event) {
  std::u16string name = u"on" + std::u16string(info.type);
  ComVariant handler;
  if (FAILED(element->getAttribute(ComBstr(name), 0, handler.Out()))) return;
  if (handler.vt == VT_DISPATCH && handler.pdispVal) {
    // A function given as the element's handler runs with the element as `this`, as a handler written in its
    // markup does (list.onchange = function () { fill(this.value); }).
    ComPtr<IDispatch> call(handler.pdispVal);
    ComVariant self(static_cast<IDispatch*>(As<IDispatch>(element).Get()));
    DISPID thisName = kDispidThis;
    DISPPARAMS withThis{&self, &thisName, 1, 1};
    ComVariant result;
    call->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &withThis, &result, nullptr, nullptr);
    event->TakeAnswer(result);
  } else if (handler.vt == VT_BSTR && SysStringLen(handler.bstrVal)) {
    ComPtr<IDispatch> call;
    if (FAILED(CompileHandler(element, name, In(handler.bstrVal), call.Out())) || !call) return;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ComVariant result;
    call->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, nullptr);
    event->TakeAnswer(result);
  }
}

void PageSite::CallSinks(com::ConnectionPoint* point, DISPID id, EventObject* event) {
  point->ForEachSink([&](IUnknown* sink) {
    auto* disp = static_cast<IDispatch*>(static_cast<void*>(sink));  // advised as the event dispinterface
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ComVariant result;
    disp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, nullptr);
    event->TakeAnswer(result);
  });
}

namespace {

// Events that only the user's own hand raises when no script runs: the script they start acts for the user.
bool RaisedByUser(std::u16string_view type) {
  for (std::u16string_view t : {u"click", u"dblclick", u"mousedown", u"mouseup", u"keydown", u"keypress", u"keyup",
                                u"change", u"submit", u"reset"})
    if (type == t) return true;
  return false;
}

}  // namespace

bool PageSite::Raise(IHTMLElement* src, const EventInfo& info, EventObject* event) {
  if (tEvents.size() >= kMaxNesting || !event) return true;
  ComPtr<IHTMLDocument2> keep(doc_);
  html::Document* d = nullptr;
  ScriptHost* host = RaisedByUser(info.type) ? Script(&d) : nullptr;
  ScriptHost::UserAction forUser(host);
  ComPtr<EventObject> hold(event);
  event->SetType(std::u16string(info.type));
  if (src) event->SetSource(src);
  CurrentEvent current(event);
  ComPtr<IHTMLElement> node(src);
  bool first = true;
  while (node) {
    if (first || info.bubbles) CallHandler(node.Get(), info, event);
    if (info.element) {
      auto it = elementPoints_.find(IdentityOf(node.Get()));
      if (it != elementPoints_.end()) CallSinks(it->second.get(), info.dispid, event);
    }
    if (event->BubbleCancelled()) break;
    ComPtr<IHTMLElement> parent;
    node->get_parentElement(parent.Out());
    node = parent;
    first = false;
  }
  if (info.document && (info.bubbles || !src) && !event->BubbleCancelled() && documentPoint_)
    CallSinks(documentPoint_.get(), info.dispid, event);
  return !event->Cancelled();
}

bool PageSite::RaiseSimple(IHTMLElement* element, std::u16string_view type) {
  const EventInfo* info = EventTable::Find(type);
  ComPtr<EventObject> event = com::Make<EventObject>();
  if (!info || !event) return true;
  return Raise(element, *info, event.Get());
}

void PageSite::RaiseWindowEvent(std::u16string_view type) {
  const EventInfo* info = EventTable::Find(type);
  if (!info || !doc_ || tEvents.size() >= kMaxNesting) return;
  ComPtr<IHTMLDocument2> keep(doc_);
  ComPtr<EventObject> event = com::Make<EventObject>();
  if (!event) return;
  event->SetType(std::u16string(info->type));
  CurrentEvent current(event.Get());
  if (type == u"load" || type == u"unload") {  // <body onload>, <body onunload> are the window's handlers
    ComPtr<IHTMLElement> body;
    if (SUCCEEDED(doc_->get_body(body.Out())) && body) CallHandler(body.Get(), *info, event.Get());
  }
  if (windowPoint_) CallSinks(windowPoint_.get(), info->dispid, event.Get());
}

void PageSite::RaiseStop() {
  const EventInfo* info = EventTable::Find(u"stop");
  ComPtr<EventObject> event = com::Make<EventObject>();
  if (info && event) Raise(nullptr, *info, event.Get());
}

// ---- Clicks and their default actions ----

HRESULT PageSite::Click(IHTMLElement* element) { return ClickAt(element, 0, 0, 0); }

HRESULT PageSite::ClickAt(IHTMLElement* element, LONG x, LONG y, LONG button, const MSG* inputMessage) {
  if (!element || !doc_) return E_POINTER;
  ComPtr<IHTMLDocument2> keep(doc_);
  ComPtr<IHTMLElement> hold(element);
  if (IsDisabledControl(element)) return S_OK;
  // A check box or radio button changes before the click is raised, and goes back when it is cancelled.
  ComPtr<IHTMLInputElement> input = TagOf(element) == u"INPUT" ? As<IHTMLInputElement>(element) : nullptr;
  std::u16string type = input ? Text(input.Get(), &IHTMLInputElement::get_type) : u"";
  VARIANT_BOOL wasChecked = VARIANT_FALSE;
  ComPtr<IHTMLInputElement> previousRadio;
  bool toggled = false;
  if (type == u"checkbox") {
    input->get_checked(&wasChecked);
    input->put_checked(wasChecked ? VARIANT_FALSE : VARIANT_TRUE);
    toggled = true;
  } else if (type == u"radio") {
    input->get_checked(&wasChecked);
    if (!wasChecked) {
      previousRadio = CheckedRadio(input.Get());
      input->put_checked(VARIANT_TRUE);
      toggled = true;
    }
  }
  ComPtr<EventObject> event = com::Make<EventObject>();
  if (!event) return E_OUTOFMEMORY;
  event->SetPosition(x, y);
  event->SetButton(button);
  if (inputMessage) event->SetInput(*inputMessage);
  if (!Raise(element, *EventTable::Find(u"click"), event.Get())) {
    if (toggled) {
      input->put_checked(wasChecked);
      if (previousRadio) previousRadio->put_checked(VARIANT_TRUE);
    }
    return S_OK;
  }
  if (shown_) DefaultAction(element);
  return S_OK;
}

void PageSite::DefaultAction(IHTMLElement* element) {
  ComPtr<IHTMLElement> node(element);
  while (node) {
    std::u16string tag = TagOf(node.Get());
    if (tag == u"A" || tag == u"AREA") {
      std::u16string href = tag == u"A" ? Text(As<IHTMLAnchorElement>(node.Get()).Get(), &IHTMLAnchorElement::get_href)
                                         : Text(As<IHTMLAreaElement>(node.Get()).Get(), &IHTMLAreaElement::get_href);
      if (!href.empty()) {
        FollowLink(node.Get(), href);
        return;
      }
    } else if (tag == u"INPUT") {
      ComPtr<IHTMLInputElement> in = As<IHTMLInputElement>(node.Get());
      std::u16string type = Text(in.Get(), &IHTMLInputElement::get_type);
      if (type == u"submit" || type == u"image") {
        ComPtr<IHTMLFormElement> form;
        if (in) in->get_form(form.Out());
        if (form) SubmitForm(form.Get(), node.Get(), true);
        return;
      }
      if (type == u"checkbox" || type == u"radio" || type == u"reset" || type == u"button") return;
    } else if (tag == u"BUTTON") {
      ComPtr<IHTMLButtonElement> b = As<IHTMLButtonElement>(node.Get());
      if (Text(b.Get(), &IHTMLButtonElement::get_type) == u"submit") {
        ComPtr<IHTMLFormElement> form;
        if (b) b->get_form(form.Out());
        if (form) SubmitForm(form.Get(), node.Get(), true);
      }
      return;
    } else if (tag == u"SUMMARY") {
      // The summary of a DETAILS opens it, or closes it again.
      ComPtr<IHTMLElement> details;
      node->get_parentElement(details.Out());
      if (details && TagOf(details.Get()) == u"DETAILS" && IsDetailsSummary(details.Get(), node.Get())) {
        ComVariant open;
        details->getAttribute(ComBstr(u"open"), 0, open.Out());
        VARIANT_BOOL removed = VARIANT_FALSE;
        if (open.vt == VT_NULL || open.vt == VT_EMPTY)
          details->setAttribute(ComBstr(u"open"), ComVariant(u""), 0);
        else
          details->removeAttribute(ComBstr(u"open"), 0, &removed);
        return;
      }
    } else if (tag == u"LABEL") {
      ComPtr<IHTMLElement> control = LabelledControl(node.Get());
      VARIANT_BOOL inside = VARIANT_FALSE;
      if (control) control->contains(element, &inside);
      if (control && !inside) control->click();
      return;
    }
    ComPtr<IHTMLElement> parent;
    node->get_parentElement(parent.Out());
    node = parent;
  }
}

std::u16string PageSite::BaseTarget() {
  ComPtr<IHTMLDocument3> d3 = As<IHTMLDocument3>(doc_);
  ComPtr<IHTMLElementCollection> bases;
  if (!d3 || FAILED(d3->getElementsByTagName(ComBstr(u"BASE"), bases.Out())) || !bases) return {};
  LONG n = 0;
  bases->get_length(&n);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IDispatch> b;
    bases->item(ComVariant(i), ComVariant(), b.Out());
    std::u16string t = Text(As<IHTMLBaseElement>(b.Get()).Get(), &IHTMLBaseElement::get_target);
    if (!t.empty()) return t;
  }
  return {};
}

void PageSite::FollowLink(IHTMLElement* link, const std::u16string& href) {
  std::shared_ptr<BrowserCore> core = core_.lock();
  std::shared_ptr<Frame> frame = frame_.lock();
  if (!core || !frame || !shown_) return;
  ComVariant target;
  link->getAttribute(ComBstr(u"target"), 0, target.Out());
  BrowserCore::NavigateArgs args;
  args.url = href;
  args.target = target.vt == VT_BSTR ? std::u16string(In(target.bstrVal)) : std::u16string();
  if (args.target.empty()) args.target = BaseTarget();
  core->NavigateFromPage(frame, std::move(args));
}

void PageSite::OpenInNewWindow(IHTMLElement* link, const std::u16string& href) {
  std::shared_ptr<BrowserCore> core = core_.lock();
  std::shared_ptr<Frame> frame = frame_.lock();
  if (!core || !frame || !shown_ || !link || href.empty()) return;
  BrowserCore::NavigateArgs args;
  args.url = href;
  args.target = u"_blank";
  core->NavigateFromPage(frame, std::move(args));
}

void PageSite::SubmitForm(IHTMLFormElement* form, IHTMLElement* submitter, bool raiseSubmit) {
  ComPtr<IHTMLDocument2> keep(doc_);
  if (raiseSubmit && !RaiseSimple(As<IHTMLElement>(form).Get(), u"submit")) return;
  FormSubmission::Request request;
  if (FAILED(FormSubmission::Build(form, submitter, &request))) return;
  std::shared_ptr<BrowserCore> core = core_.lock();
  std::shared_ptr<Frame> frame = frame_.lock();
  if (!core || !frame || !shown_) return;
  BrowserCore::NavigateArgs args;
  args.url = request.url;
  args.target = request.target;
  args.post = request.post;
  args.body = std::move(request.body);
  if (request.post) args.headers.push_back("Content-Type: " + request.contentType);
  core->NavigateFromPage(frame, std::move(args));
}

HRESULT PageSite::Submit(IHTMLFormElement* form) {
  if (!form) return E_POINTER;
  SubmitForm(form, nullptr, false);
  return S_OK;
}

// ---- Focus and activation ----

void PageSite::Focus(IHTMLElement* element) {
  if (!element || focused_ == element) return;
  ComPtr<IHTMLDocument2> keep(doc_);
  IHTMLElement* oldFocus = focused_;
  IHTMLElement* oldActive = activeElement_;
  uint64_t change = ++focusChanges_;
  KeepObject(element);
  activeElement_ = element;
  // After each event: a handler that moved the focus or activation on has told the rest with its own events.
  if (oldActive != element) {
    if (oldActive) {
      RaiseSimple(oldActive, u"deactivate");
      if (change != focusChanges_) return;
    }
    RaiseSimple(element, u"activate");
    if (change != focusChanges_) return;
  }
  if (oldFocus) {
    focused_ = nullptr;
    RaiseSimple(oldFocus, u"blur");
    if (change != focusChanges_) return;
  }
  focused_ = element;
  RaiseSimple(element, u"focus");
}

void PageSite::Blur(IHTMLElement* element) {
  if (!element || focused_ != element) return;
  ComPtr<IHTMLDocument2> keep(doc_);
  focused_ = nullptr;
  ++focusChanges_;
  RaiseSimple(element, u"blur");
}

void PageSite::Activate(IHTMLElement* element) {
  if (!element || activeElement_ == element) return;
  ComPtr<IHTMLDocument2> keep(doc_);
  IHTMLElement* old = activeElement_;
  uint64_t change = ++focusChanges_;
  KeepObject(element);
  activeElement_ = element;
  if (old) {
    RaiseSimple(old, u"deactivate");
    if (change != focusChanges_) return;
  }
  RaiseSimple(element, u"activate");
}

// ---- What the DOM passes on ----

HRESULT PageSite::FireEvent(IDispatch* target, BSTR eventName, VARIANT* eventObject, VARIANT_BOOL* cancelled) {
  if (cancelled) *cancelled = VARIANT_FALSE;
  std::u16string_view name = In(eventName);
  if (name.size() < 3 || (name[0] != u'o' && name[0] != u'O') || (name[1] != u'n' && name[1] != u'N'))
    return E_INVALIDARG;
  const EventInfo* info = EventTable::Find(name);
  if (!info) return E_INVALIDARG;
  IUnknown* from = nullptr;
  if (eventObject) {
    const VARIANT* v = eventObject->vt == (VT_BYREF | VT_VARIANT) ? eventObject->pvarVal : eventObject;
    if (v && (v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN)) from = v->punkVal;
  }
  ComPtr<EventObject> event = EventObject::Copy(from);
  if (!event) return E_OUTOFMEMORY;
  ComPtr<IHTMLElement> element = As<IHTMLElement>(target);
  event->SetSource(element.Get());
  bool ok = Raise(element.Get(), *info, event.Get());
  if (cancelled) *cancelled = ok ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
}

HRESULT PageSite::CreateEventObject(VARIANT* from, IHTMLEventObj** eventObject) {
  if (!eventObject) return E_POINTER;
  *eventObject = nullptr;
  IUnknown* source = nullptr;
  if (from) {
    const VARIANT* v = from->vt == (VT_BYREF | VT_VARIANT) ? from->pvarVal : from;
    if (v && (v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN)) source = v->punkVal;
  }
  ComPtr<EventObject> event = EventObject::Copy(source);
  if (!event) return E_OUTOFMEMORY;
  return event->QueryInterface(IID_IHTMLEventObj, reinterpret_cast<void**>(eventObject));
}

HRESULT PageSite::GetEvent(IHTMLEventObj** eventObject) {
  if (!eventObject) return E_POINTER;
  *eventObject = nullptr;
  if (tEvents.empty()) return S_OK;
  return tEvents.back()->QueryInterface(IID_IHTMLEventObj, reinterpret_cast<void**>(eventObject));
}

void PageSite::Record(ScriptRecord::Kind kind, std::u16string name, std::u16string code, IHTMLElement* element) {
  std::shared_ptr<BrowserCore> core = core_.lock();
  if (!core) return;
  ScriptRecord r;
  r.kind = kind;
  r.name = std::move(name);
  r.code = std::move(code);
  r.element = element;
  if (doc_) r.url = Text(doc_, &IHTMLDocument2::get_URL);
  core->RecordScript(std::move(r));
}

ScriptHost* PageSite::Script(html::Document** document) {
  auto core = core_.lock();
  *document = html::Document::From(doc_);
  return core && *document && shown_ ? core->Script() : nullptr;
}

HRESULT PageSite::CompileHandler(IHTMLElement* element, std::u16string_view name, std::u16string_view script,
                                 IDispatch** function) {
  if (!function) return E_POINTER;
  *function = nullptr;
  html::Document* d = nullptr;
  ScriptHost* host = Script(&d);
  NodeId id = d ? d->NodeOf(element) : kNoNode;
  if (!host || id == kNoNode) return E_FAIL;
  return host->Handler(d, id, name, script, function);
}

HRESULT PageSite::InvokeHandler(IHTMLElement* element, std::u16string_view name, std::u16string_view script) {
  ComPtr<IDispatch> call;
  HRESULT hr = CompileHandler(element, name, script, call.Out());
  if (FAILED(hr) || !call) return hr;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  ComVariant result;
  return call->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, nullptr);
}

HRESULT PageSite::SetInterval(BSTR expression, LONG msec, VARIANT* language, LONG* timerID) {
  (void)language;
  html::Document* d = nullptr;
  ScriptHost* host = Script(&d);
  if (!host) return E_FAIL;
  return host->SetTimer(d, ComVariant(In(expression)), msec, true, timerID);
}

HRESULT PageSite::ClearInterval(LONG timerID) {
  html::Document* d = nullptr;
  ScriptHost* host = Script(&d);
  return host ? host->ClearTimer(timerID) : S_OK;
}

bool PageSite::ViewportSize(LONG* width, LONG* height) {
  auto core = core_.lock();
  RECT r{};
  if (!core || !core->PageWindow() || !GetClientRect(core->PageWindow(), &r)) return false;
  *width = r.right - r.left;
  *height = r.bottom - r.top;
  return true;
}

LONG PageSite::ZoomPercent() {
  // The text sizes of the zoom levels 0 (smallest) to 4 (largest).
  static constexpr LONG kPercent[] = {70, 85, 100, 120, 150};
  auto core = core_.lock();
  LONG level = core ? core->Zoom() : 2;
  return kPercent[level < 0 || level > 4 ? 2 : level];
}

HRESULT PageSite::ExecScript(BSTR code, BSTR language, VARIANT* result) {
  if (result) VariantInit(result);
  std::u16string lang = LowerAscii(In(language));
  if (!lang.empty() && lang != u"javascript" && lang != u"jscript" && lang != u"ecmascript") {
    Record(ScriptRecord::Kind::kExecScript, std::u16string(In(language)), std::u16string(In(code)), nullptr);
    return E_INVALIDARG;
  }
  html::Document* d = nullptr;
  ScriptHost* host = Script(&d);
  if (!host) return E_FAIL;
  ScriptHost::UserAction forUser(host);  // the host's own script, run for its user
  return host->Run(d, In(code), d->Address(), result);
}

// A navigation the page's script asks for, from this page's frame; `opened` (when given) tells whether it opens
// a new window, its target naming no window there is.
HRESULT PageSite::NavigateFromScript(std::u16string_view url, std::u16string_view target, LONG flags,
                                     bool* opened) {
  if (opened) *opened = false;
  std::shared_ptr<BrowserCore> core = core_.lock();
  std::shared_ptr<Frame> frame = frame_.lock();
  if (!core || !frame || !shown_) return E_FAIL;
  BrowserCore::NavigateArgs args;
  args.url = std::u16string(url);
  args.target = std::u16string(target);
  args.flags = flags;
  if (opened) *opened = !core->FindTarget(frame, args.target);
  return core->NavigateFromPage(frame, std::move(args));
}

HRESULT PageSite::Navigate(std::u16string_view url) { return NavigateFromScript(url, {}, 0, nullptr); }

HRESULT PageSite::ForUser(const std::function<HRESULT()>& run) {
  html::Document* d = nullptr;
  ScriptHost::UserAction forUser(Script(&d));
  return run();
}

HRESULT PageSite::OpenWindow(std::u16string_view url, std::u16string_view target, bool* opened) {
  return NavigateFromScript(url, target.empty() ? std::u16string_view(u"_blank") : target, 0, opened);
}

HRESULT PageSite::Replace(std::u16string_view url) { return NavigateFromScript(url, {}, navNoHistory, nullptr); }

HRESULT PageSite::GoHistory(LONG delta) {
  std::shared_ptr<BrowserCore> core = core_.lock();
  return core && shown_ ? core->HistoryFromPage(delta) : E_FAIL;
}

HRESULT PageSite::QueryPageObject(IUnknown* object, REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!doc_ || !object) return E_NOINTERFACE;
  if (iid == IID_IOleContainer || iid == IID_IParseDisplayName) {
    if (object != docIdentity_) return E_NOINTERFACE;
    return PageTearOff::Create(this, object, PageTearOff::Kind::kDocument, iid, ppv);
  }
  if (iid == IID_IOleCommandTarget || iid == IID_IOleWindow) {
    if (object != docIdentity_) return E_NOINTERFACE;
    return PageTearOff::Create(this, object, PageTearOff::Kind::kDocument, iid, ppv);
  }
  if (iid == IID_IServiceProvider) {
    if (object == windowIdentity_) return E_NOINTERFACE;
    return MakePageServices(object, frame_, doc_, ppv);
  }
  if (iid != IID_IConnectionPointContainer) return E_NOINTERFACE;
  PageTearOff::Kind kind = object == docIdentity_      ? PageTearOff::Kind::kDocument
                           : object == windowIdentity_ ? PageTearOff::Kind::kWindow
                                                       : PageTearOff::Kind::kElement;
  return PageTearOff::Create(this, object, kind, iid, ppv);
}

HRESULT PageSite::ExecCommand(std::u16string_view command, bool showUI, const VARIANT& value, bool* done) {
  *done = false;
  if (!EqualsNoCase(command, u"SaveAs")) return E_INVALIDARG;
  std::shared_ptr<BrowserCore> core = core_.lock();
  std::shared_ptr<Frame> frame = frame_.lock();
  if (!core || !frame || !shown_) return E_FAIL;
  std::u16string path;
  if (value.vt == VT_BSTR) path = std::u16string(com::BstrView(value.bstrVal));
  return core->SaveSource(*frame, std::move(path), showUI, done);
}

void PageSite::FramesChanged() {
  if (!shown_) return;
  std::shared_ptr<BrowserCore> core = core_.lock();
  std::shared_ptr<Frame> frame = frame_.lock();
  if (core && frame) core->FramesChanged(frame);
}

HRESULT PageSite::ViewSource() {
  std::shared_ptr<BrowserCore> core = core_.lock();
  std::shared_ptr<Frame> frame = frame_.lock();
  if (!core || !frame || !shown_) return E_FAIL;
  return core->ViewSource(*frame);
}

HWND PageSite::PageWindow() const {
  std::shared_ptr<BrowserCore> core = core_.lock();
  return core && shown_ ? core->PageWindow() : nullptr;
}

}  // namespace zelora::html
