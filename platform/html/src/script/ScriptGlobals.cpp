// The globals of a document's script: window functions, timers, location and event, and making a document's global.
#include "ScriptHostImpl.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <tuple>

namespace zelora::html {
namespace script {

// ---- Globals of a document ----

Document* GlobalDocument(duk_context* c) { return CurrentDocument(c); }

// The text of an argument that may be left out.
std::u16string ArgText(duk_context* c, duk_idx_t i) { return duk_is_undefined(c, i) ? u"" : GetText(c, i); }

int GlobalAlert(duk_context* c) {
  Document* d = GlobalDocument(c);
  std::u16string text = ArgText(c, 0);
  ImplOf(c).Record(d, u"alert", text);
  ImplOf(c).host->Ask(d, PageDialog::kAlert, std::move(text), nullptr);
  return 0;
}

int GlobalConfirm(duk_context* c) {
  duk_push_boolean(c, ImplOf(c).host->Ask(GlobalDocument(c), PageDialog::kConfirm, ArgText(c, 0), nullptr));
  return 1;
}

int GlobalPrompt(duk_context* c) {
  std::u16string answer = ArgText(c, 1);
  if (ImplOf(c).host->Ask(GlobalDocument(c), PageDialog::kPrompt, ArgText(c, 0), &answer))
    PushText(c, answer);
  else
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

// moveTo, moveBy, resizeTo, resizeBy: a request of the page that the browser hands to its host.
int GlobalPlaceWindow(duk_context* c, bool move, bool by) {
  const auto& place = ImplOf(c).host->callbacks().placeWindow;
  if (place) place(GlobalDocument(c), move, by, duk_to_int32(c, 0), duk_to_int32(c, 1));
  return 0;
}
int GlobalMoveTo(duk_context* c) { return GlobalPlaceWindow(c, true, false); }
int GlobalMoveBy(duk_context* c) { return GlobalPlaceWindow(c, true, true); }
int GlobalResizeTo(duk_context* c) { return GlobalPlaceWindow(c, false, false); }
int GlobalResizeBy(duk_context* c) { return GlobalPlaceWindow(c, false, true); }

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

// window.open: only what the user asked for (ScriptHost::UserAction) opens; a pop-up of a page's script that runs
// by itself is refused, and the page is answered null as it is when a window could not be opened. The window
// opened is another browser's, out of this page's reach: the page gets a stand-in whose focus and blur do
// nothing.
int DoNothing(duk_context*) { return 0; }

int GlobalOpen(duk_context* c) {
  Document* d = GlobalDocument(c);
  std::u16string url = ArgText(c, 0);
  std::u16string target = ArgText(c, 1);
  bool opened = false;
  if (!ImplOf(c).host->ForUser() || !d->host() ||
      FAILED(d->host()->OpenWindow(url.empty() ? u"about:blank" : d->Resolve(url), target, &opened))) {
    duk_push_null(c);
    return 1;
  }
  duk_push_object(c);
  duk_push_false(c);
  duk_put_prop_string(c, -2, "closed");
  duk_push_c_function(c, DoNothing, 0);
  duk_put_prop_string(c, -2, "focus");
  duk_push_c_function(c, DoNothing, 0);
  duk_put_prop_string(c, -2, "blur");
  return 1;
}

// new Option(text, value, defaultSelected, selected): an OPTION for a list (select.add, options[n] = ...).
int GlobalOption(duk_context* c) {
  Document* d = GlobalDocument(c);
  if (d->OverMemoryBudget()) return RefuseGrowth(c);
  {
    ComPtr<IHTMLElement> e;
    d->createElement(ComBstr(u"OPTION"), e.Out());
    ComPtr<IHTMLOptionElement> option = As<IHTMLOptionElement>(e.Get());
    if (!option) {
      duk_push_null(c);
      return 1;
    }
    option->put_text(ComBstr(ArgText(c, 0)));
    if (!duk_is_undefined(c, 1)) option->put_value(ComBstr(GetText(c, 1)));
    if (duk_to_boolean(c, 2)) e->setAttribute(ComBstr(u"selected"), ComVariant(u"selected"), 0);
    // The fourth argument, when given, says whether it is chosen now, whatever the default.
    if (!duk_is_undefined(c, 3)) option->put_selected(duk_to_boolean(c, 3) ? VARIANT_TRUE : VARIANT_FALSE);
    if (d->ChargeGrowth()) ImplOf(c).PushWrapper(c, e.Get(), d);
  }
  if (d->OverMemoryBudget()) return RefuseGrowth(c);
  return 1;
}

// history.back, forward and go(n): the browser's history, as the user's Back and Forward move through it.
int HistoryGo(duk_context* c, LONG delta) {
  Document* d = GlobalDocument(c);
  if (d->host()) d->host()->GoHistory(delta);
  return 0;
}
int HistoryBack(duk_context* c) { return HistoryGo(c, -1); }
int HistoryForward(duk_context* c) { return HistoryGo(c, 1); }
int HistoryStep(duk_context* c) { return HistoryGo(c, duk_to_int32(c, 0)); }

// parent and top: the windows of the document around this one's frame and of the page's top document (a page
// that is no frame's is its own parent and top); frames: the windows of its own frames, in page order. A window
// of another origin reads as null.
int PushWindowOf(duk_context* c, Document* window, Document* asking) {
  ImplOf(c).PushWrapper(c, static_cast<IHTMLWindow2*>(&window->window()), asking);
  return 1;
}

int GlobalParentGet(duk_context* c) {
  Document* d = GlobalDocument(c);
  return PushWindowOf(c, d->ParentDocument() ? d->ParentDocument() : d, d);
}

int GlobalTopGet(duk_context* c) {
  Document* d = GlobalDocument(c);
  return PushWindowOf(c, d->Top(), d);
}

int GlobalFramesGet(duk_context* c) {
  Document* d = GlobalDocument(c);
  duk_push_array(c);
  duk_uarridx_t index = 0;
  for (Document* frame : d->FrameDocuments()) {
    PushWindowOf(c, frame, d);
    duk_put_prop_index(c, -2, index++);
  }
  // A named frame is reached by its name too (frames['menu']), the first of that name; a name of digits or one
  // the list already has (length) is left to the index.
  for (Document* frame : d->FrameDocuments()) {
    const std::u16string name = frame->window().Name();
    if (name.find_first_not_of(u"0123456789") == std::u16string::npos) continue;
    PushText(c, name);
    if (duk_has_prop(c, -2)) continue;
    PushText(c, name);
    PushWindowOf(c, frame, d);
    duk_put_prop(c, -3);
  }
  return 1;
}

int GlobalEventGet(duk_context* c) {
  Document* d = GlobalDocument(c);
  ComPtr<IHTMLEventObj> e;
  d->window().get_event(e.Out());
  ImplOf(c).PushWrapper(c, e.Get(), d);
  return 1;
}

// window.onload and window.onunload are the body's handlers (<body onload>, <body onunload>): one handler,
// however the page set it, which the window raises when the page has loaded or goes away.
int WindowHandlerGet(duk_context* c, const char16_t* name) {
  Document* d = GlobalDocument(c);
  ComPtr<IHTMLElement> body;
  d->get_body(body.Out());
  ComVariant v;
  if (body) body->getAttribute(ComBstr(name), 0, v.Out());
  ImplOf(c).PushVariant(c, v, d);
  return 1;
}

int WindowHandlerSet(duk_context* c, const char16_t* name) {
  Document* d = GlobalDocument(c);
  ComPtr<IHTMLElement> body;
  d->get_body(body.Out());
  if (body) body->setAttribute(ComBstr(name), ImplOf(c).ToVariant(c, 0, d), 0);
  return 0;
}

// Listeners, written in script over the handlers: addEventListener(type, listener) keeps a list of listeners
// in a function that becomes the element's handler of that type (the handler there before is the first of the
// list), so that each listener is called in the order it was added, with the event; DOMContentLoaded and load
// of the window or the document are the body's load, which comes once the page's scripts have run.
// removeEventListener takes a listener out. A class list (element.classList) reads and writes className.
const char kListenerScript[] =
    "(function () {\n"
    "  function place(target, type) {\n"
    "    var t = String(type).toLowerCase();\n"
    "    if ((target === window || target === document || target === undefined) &&\n"
    "        (t === 'domcontentloaded' || t === 'load'))\n"
    "      return [document.body || window, 'onload'];\n"
    "    if (target === document) return [document.documentElement, 'on' + t];\n"
    "    return [target === undefined ? window : target, 'on' + t];\n"
    "  }\n"
    "  function add(type, listener) {\n"
    "    if (typeof listener !== 'function' && !(listener && typeof listener.handleEvent === 'function')) return;\n"
    "    var p = place(this, type), target = p[0], name = p[1];\n"
    "    if (!target) return;\n"
    "    var handler = target[name];\n"
    "    if (!(typeof handler === 'function' && handler.listeners)) {\n"
    "      var first = typeof handler === 'function' ? handler : null, list = [];\n"
    "      handler = function (event) {\n"
    "        var e = event || window.event, result, all = list.slice();\n"
    "        if (first) result = first.call(target, e);\n"
    "        for (var i = 0; i < all.length; i++)\n"
    "          if (typeof all[i] === 'function') all[i].call(target, e); else all[i].handleEvent(e);\n"
    "        return result;\n"
    "      };\n"
    "      handler.listeners = list;\n"
    "      target[name] = handler;\n"
    "    }\n"
    "    if (handler.listeners.indexOf(listener) < 0) handler.listeners.push(listener);\n"
    "  }\n"
    "  function remove(type, listener) {\n"
    "    var p = place(this, type), handler = p[0] && p[0][p[1]];\n"
    "    var at = handler && handler.listeners ? handler.listeners.indexOf(listener) : -1;\n"
    "    if (at >= 0) handler.listeners.splice(at, 1);\n"
    "  }\n"
    "  function classList(element) {\n"
    "    function names() { return String(element.className || '').split(/\\s+/).filter(function (n) { return n; }); }\n"
    "    function change(list, name, on) {\n"
    "      var at = list.indexOf(String(name));\n"
    "      if (on && at < 0) list.push(String(name));\n"
    "      if (!on && at >= 0) list.splice(at, 1);\n"
    "    }\n"
    "    function each(on) {\n"
    "      return function () {\n"
    "        var list = names();\n"
    "        for (var i = 0; i < arguments.length; i++) change(list, arguments[i], on);\n"
    "        element.className = list.join(' ');\n"
    "      };\n"
    "    }\n"
    "    return {\n"
    "      add: each(true), remove: each(false), length: names().length,\n"
    "      contains: function (name) { return names().indexOf(String(name)) >= 0; },\n"
    "      item: function (i) { var list = names(); return i < list.length ? list[i] : null; },\n"
    "      toggle: function (name, force) {\n"
    "        var list = names(), on = force === undefined ? list.indexOf(String(name)) < 0 : !!force;\n"
    "        change(list, name, on);\n"
    "        element.className = list.join(' ');\n"
    "        return on;\n"
    "      }\n"
    "    };\n"
    "  }\n"
    "  return [add, remove, classList];\n"
    "})()";

int GlobalOnLoadGet(duk_context* c) { return WindowHandlerGet(c, u"onload"); }
int GlobalOnLoadSet(duk_context* c) { return WindowHandlerSet(c, u"onload"); }
int GlobalOnUnloadGet(duk_context* c) { return WindowHandlerGet(c, u"onunload"); }
int GlobalOnUnloadSet(duk_context* c) { return WindowHandlerSet(c, u"onunload"); }

// The window's functions (and its accessors) carry their document. Script of another page may hold the
// window after its frame has moved on and the document has gone: each such function is kept in the heap's
// list of its document's functions, which let go of the document when it goes (ScriptHost::DropDocument),
// and a function whose document has gone does nothing.
const char kReal[] = DUK_HIDDEN_SYMBOL("real");

duk_ret_t WhileTheDocumentStands(duk_context* c) {
  duk_push_current_function(c);
  duk_get_prop_string(c, -1, kDoc);
  const bool gone = duk_get_pointer(c, -1) == nullptr;
  duk_get_prop_string(c, -2, kReal);
  auto* real = reinterpret_cast<duk_c_function>(duk_get_pointer(c, -1));
  duk_pop_3(c);
  return gone || !real ? 0 : real(c);
}

// Pushes a function of the document's window that calls `f`.
void PushDocumentFunction(duk_context* c, duk_c_function f, duk_idx_t nargs, Document* d) {
  duk_push_c_function(c, WhileTheDocumentStands, nargs);
  duk_push_pointer(c, d);
  duk_put_prop_string(c, -2, kDoc);
  duk_push_pointer(c, reinterpret_cast<void*>(f));
  duk_put_prop_string(c, -2, kReal);
  char key[40];
  std::snprintf(key, sizeof key, "%p", static_cast<void*>(d));
  duk_push_heap_stash(c);
  if (!duk_get_prop_string(c, -1, kDocumentFunctions)) {
    duk_pop(c);
    duk_push_object(c);
    duk_dup_top(c);
    duk_put_prop_string(c, -3, kDocumentFunctions);
  }
  if (!duk_get_prop_string(c, -1, key)) {
    duk_pop(c);
    duk_push_array(c);
    duk_dup_top(c);
    duk_put_prop_string(c, -3, key);
  }
  duk_dup(c, -4);
  duk_put_prop_index(c, -2, static_cast<duk_uarridx_t>(duk_get_length(c, -2)));
  duk_pop_3(c);
}

void PutFunction(duk_context* c, duk_idx_t obj, const char* name, duk_c_function f, duk_idx_t nargs, Document* d) {
  obj = duk_normalize_index(c, obj);
  PushDocumentFunction(c, f, nargs, d);
  duk_put_prop_string(c, obj, name);
}

void PutAccessor(duk_context* c, duk_idx_t obj, const char* name, duk_c_function get, duk_c_function set,
                 Document* d) {
  obj = duk_normalize_index(c, obj);
  duk_push_string(c, name);
  PushDocumentFunction(c, get, 0, d);
  duk_uint_t flags = DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_CONFIGURABLE;
  if (set) {
    PushDocumentFunction(c, set, 1, d);
    flags |= DUK_DEFPROP_HAVE_SETTER;
  }
  duk_def_prop(c, obj, flags);
}

}  // namespace script

using namespace script;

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

duk_context* ScriptHost::Impl::Global(Document* document, duk_context* running) {
  duk_context* c = running ? running : ctx;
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
  PutFunction(g, -1, "moveTo", GlobalMoveTo, 2, document);
  PutFunction(g, -1, "moveBy", GlobalMoveBy, 2, document);
  PutFunction(g, -1, "resizeTo", GlobalResizeTo, 2, document);
  PutFunction(g, -1, "resizeBy", GlobalResizeBy, 2, document);
  PutFunction(g, -1, "open", GlobalOpen, 3, document);
  PutFunction(g, -1, "Option", GlobalOption, 4, document);
  duk_push_object(g);
  PutFunction(g, -1, "back", HistoryBack, 0, document);
  PutFunction(g, -1, "forward", HistoryForward, 0, document);
  PutFunction(g, -1, "go", HistoryStep, 1, document);
  duk_put_prop_string(g, -2, "history");
  PutAccessor(g, -1, "location", GlobalLocationGet, GlobalLocationSet, document);
  PutAccessor(g, -1, "event", GlobalEventGet, nullptr, document);
  PutAccessor(g, -1, "parent", GlobalParentGet, nullptr, document);
  PutAccessor(g, -1, "top", GlobalTopGet, nullptr, document);
  PutAccessor(g, -1, "frames", GlobalFramesGet, nullptr, document);
  PutAccessor(g, -1, "onload", GlobalOnLoadGet, GlobalOnLoadSet, document);
  PutAccessor(g, -1, "onunload", GlobalOnUnloadGet, GlobalOnUnloadSet, document);
  if (duk_peval_string(g, kListenerScript) == 0 && duk_is_array(g, -1)) {
    duk_get_prop_index(g, -1, 0);
    duk_dup_top(g);
    duk_put_prop_string(g, -4, "addEventListener");
    duk_put_prop_string(g, -3, kAddListener);
    duk_get_prop_index(g, -1, 1);
    duk_dup_top(g);
    duk_put_prop_string(g, -4, "removeEventListener");
    duk_put_prop_string(g, -3, kRemoveListener);
    duk_get_prop_index(g, -1, 2);
    duk_put_prop_string(g, -3, kClassList);
  }
  duk_pop_2(g);
}

}  // namespace zelora::html
