// The page script host: running page scripts, handlers and timers, errors, and the documents it serves.
#include "ScriptHostImpl.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <tuple>

#include "Origin.h"
#include "win/text.h"

namespace zelora::html {

using namespace script;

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

}  // namespace

bool ScriptHost::Impl::Call(duk_context* c, Document* document, duk_idx_t nargs, bool method) {
  int rc;
  {
    ScriptEngine::ScriptCall running(host->Engine());
    rc = method ? duk_pcall_method(c, nargs) : duk_pcall(c, nargs);
  }
  if (rc == DUK_EXEC_SUCCESS && !host->Engine().LimitHit()) return true;
  if (rc == DUK_EXEC_SUCCESS) {  // it returned, but after its time: ended by the limit all the same
    duk_pop(c);
    duk_push_string(c, "execution timeout");
  }
  ReportError(c, document);
  return false;
}

void ScriptHost::Impl::ReportError(duk_context* c, Document* document) {
  // The error is at the top of c's stack and stays there.
  ScriptEngine& engine = host->Engine();
  if (engine.LimitHit()) {
    engine.CountLimit();
    Record(document, u"limit", engine.EndReason().empty() ? GetText(c, -1) : engine.EndReason());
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
  // The page hears nothing of a script file of another origin but that it failed: its text may be a file the
  // page may not read (each local file is an origin of its own), and the message would show it.
  const bool foreign = document && url != document->Address() &&
                       !Origin::Same(Origin::Of(url), Origin::OfDocument(document));
  duk_context* g = document ? Global(document) : nullptr;
  if (g) {
    duk_push_global_object(g);
    duk_get_prop_string(g, -1, "onerror");
    if (duk_is_function(g, -1)) {
      duk_push_global_object(g);
      PushText(g, foreign ? u"Script error." : message);
      PushText(g, foreign ? u"" : url);
      duk_push_int(g, foreign ? 0 : line);
      int rc;
      {
        ScriptEngine::ScriptCall running(engine);
        rc = duk_pcall_method(g, 3);
      }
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

bool ScriptHost::Compile(duk_context* g, unsigned flags) {
  ScriptEngine::ScriptCall running(engine_);
  return duk_pcompile(g, flags) == DUK_EXEC_SUCCESS;
}

HRESULT ScriptHost::Run(Document* document, std::u16string_view code, std::u16string_view url, VARIANT* result) {
  return RunCode(document, [code](duk_context* g) { PushText(g, code); }, url, result);
}

HRESULT ScriptHost::RunBytes(Document* document, std::string_view bytes, std::u16string_view url) {
  return RunCode(document, [bytes](duk_context* g) { PushUtf8(g, bytes); }, url, nullptr);
}

HRESULT ScriptHost::RunCode(Document* document, const std::function<void(duk_context*)>& pushCode,
                            std::u16string_view url, VARIANT* result) {
  if (result) VariantInit(result);
  auto keep = shared_from_this();  // the script may make the browser let go of this host
  if (!engine_.Enter()) return E_FAIL;
  duk_context* g = impl_->Global(document);
  if (!g) {
    engine_.Leave();
    return E_FAIL;
  }
  pushCode(g);
  PushText(g, url);
  bool ok = false;
  if (!Compile(g, 0)) {
    impl_->ReportError(g, document);
  } else {
    ok = impl_->Call(g, document, 0, false);
    if (ok && result) impl_->ToVariant(g, -1, document).Detach(result);
  }
  duk_pop(g);
  engine_.Leave();
  return ok ? S_OK : E_FAIL;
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
  if (!Compile(g, DUK_COMPILE_EVAL)) {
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
  if (!callbacks_.timerWindow || impl_->timers.size() >= kMaxTimers || !TimersAllowed(document)) return E_FAIL;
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

bool ScriptHost::Ask(Document* document, PageDialog kind, std::u16string text, std::u16string* answer) {
  if (!callbacks_.dialog || dialogOpen_ || dialogsEnded_) return false;
  const uint64_t now = win::user::Now();
  dialogRun_ = dialogRun_ > 0 && now - dialogClosed_ < kPageDialogRunGapMs ? dialogRun_ + 1 : 1;
  if (dialogRun_ > kPageDialogsInARun) {
    dialogsEnded_ = true;
    impl_->Record(document, u"limit", u"the page asked for dialog after dialog; it is shown no more");
    return false;
  }
  auto cut = [](std::u16string& s) {
    s.resize(win::WholeUnits(s, kPageDialogTextMax));  // no half of a pair at the end
  };
  cut(text);
  if (answer) cut(*answer);
  auto keep = shared_from_this();
  struct Open {
    ScriptHost& host;
    explicit Open(ScriptHost& h) : host(h) { host.dialogOpen_ = true; }
    ~Open() {
      host.dialogOpen_ = false;
      host.dialogClosed_ = win::user::Now();
    }
  } open(*this);
  ScriptEngine::UserWait wait(engine_);
  return callbacks_.dialog(document, kind, text, answer);
}

void ScriptHost::FireTimer(LONG id) {
  auto it = impl_->timers.find(id);
  if (it == impl_->timers.end() || dialogOpen_) return;  // a timer that waits for a dialog fires after it
  Impl::Timer t = it->second;
  if (!TimersAllowed(t.document)) return;
  auto keep = shared_from_this();
  if (!t.repeat) ClearTimer(id);
  if (t.code.vt == VT_DISPATCH && t.code.pdispVal) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ComVariant r;
    t.code.pdispVal->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &r, nullptr, nullptr);
  } else if (t.code.vt == VT_BSTR) {
    Run(t.document, com::BstrView(t.code.bstrVal), t.document->Address(), nullptr);
  }
  TimersAllowed(t.document);
}

bool ScriptHost::TimersAllowed(Document* document) {
  // Timers once stopped stay stopped for the page, whatever share of time it earns back afterwards.
  if (timersStopped_) return false;
  if (!engine_.BudgetSpent()) return true;
  if (!timersStopped_) {
    // A page that keeps the window thread busy leaves its user without speech and keys: its timers end.
    timersStopped_ = true;
    while (!impl_->timers.empty()) ClearTimer(impl_->timers.begin()->first);
    impl_->Record(document, u"limit", u"the page's script used its share of time; its timers are stopped");
  }
  return false;
}

void ScriptHost::EndScript(std::u16string reason) {
  engine_.End(std::move(reason));
  timersStopped_ = true;
  while (!impl_->timers.empty()) ClearTimer(impl_->timers.begin()->first);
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
  // The functions of its window (which script of another page may hold) let go of it.
  char key[40];
  std::snprintf(key, sizeof key, "%p", static_cast<void*>(document));
  duk_push_heap_stash(c);
  if (duk_get_prop_string(c, -1, kDocumentFunctions)) {
    if (duk_get_prop_string(c, -1, key)) {
      const duk_size_t n = duk_get_length(c, -1);
      for (duk_size_t i = 0; i < n; ++i) {
        duk_get_prop_index(c, -1, static_cast<duk_uarridx_t>(i));
        duk_push_pointer(c, nullptr);
        duk_put_prop_string(c, -2, kDoc);
        duk_pop(c);
      }
    }
    duk_pop(c);
    duk_del_prop_string(c, -1, key);
  }
  duk_pop_2(c);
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
