// The browser's core: starting and stopping, its events, history moves, scripts, and the inbox of work from loader threads.
#include "BrowserCore.h"

#include <algorithm>

#include "Address.h"
#include "Document.h"
#include "DomAccess.h"
#include "ErrorPage.h"
#include "FrameBrowser.h"
#include "FrameList.h"
#include "PageSite.h"
#include "PageWindow.h"
#include "Serializer.h"
#include "TextRange.h"
#include "Url.h"
#include "com/connection.h"
#include "win/keys.h"
#include "win/registry.h"
#include "win/text.h"

namespace zelora::html {

namespace {

using com::ComBstr;
using com::ComPtr;
using com::ComVariant;

constexpr size_t kMaxScriptRecords = 1000;

// What a history entry shows when it was the answer to a form and that answer is no longer kept.
std::shared_ptr<const LoadResult> ExpiredAnswer(const std::u16string& url) {
  auto r = std::make_shared<LoadResult>();
  r->failure = LoadFailure::kExpired;
  r->body = ErrorPage::Html(url, *r);
  r->failure = LoadFailure::kNone;
  r->mimeType = "text/html";
  r->charset = "utf-8";
  r->finalUrl = url;
  return r;
}

}  // namespace

VARIANT ByRef(VARIANT* v) {
  VARIANT r;
  VariantInit(&r);
  r.vt = VT_BYREF | VT_VARIANT;
  r.pvarVal = v;
  return r;
}

VARIANT ByRefBool(VARIANT_BOOL* b) {
  VARIANT r;
  VariantInit(&r);
  r.vt = VT_BYREF | VT_BOOL;
  r.pboolVal = b;
  return r;
}

void PostOrder(const std::shared_ptr<Frame>& frame, std::vector<std::shared_ptr<Frame>>* out) {
  for (const auto& c : frame->children) PostOrder(c, out);
  out->push_back(frame);
}


BrowserCore::BrowserCore(const BrowserOptions& options)
    : options_(options), loader_(std::make_unique<Loader>(options)) {}

BrowserCore::~BrowserCore() {
  loader_.reset();
  if (window_) PageWindow::Destroy(window_);
}

HRESULT BrowserCore::Start(IWebBrowser2* control, com::ConnectionPoint* events, HWND parent) {
  control_ = control;
  events_ = events;
  top_ = std::make_shared<Frame>();
  window_ = PageWindow::Create(parent, weak_from_this());
  {
    std::lock_guard<std::mutex> lock(inboxMutex_);
    inboxWindow_ = window_;
  }
  if (window_) {
    RECT r{};
    GetClientRect(window_, &r);
    rect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
  }
  return S_OK;
}

void BrowserCore::Shutdown() {
  if (shutdown_) return;
  shutdown_ = true;
  if (window_) KillTimer(window_, PageWindow::kLoadingTimer);
  if (loader_) loader_->CancelAll();
  for (auto& r : rounds_) r->ended = true;
  rounds_.clear();
  for (auto& [id, weak] : navigations_)
    if (auto nav = weak.lock()) nav->ended = true;
  navigations_.clear();
  control_ = nullptr;
  events_ = nullptr;
  {
    std::lock_guard<std::mutex> lock(inboxMutex_);
    inboxWindow_ = nullptr;
  }
  if (window_) {
    PageWindow::Destroy(window_);
    window_ = nullptr;
  }
  if (top_) {
    DropChildren(*top_);
    if (top_->site) top_->site->Deactivate();
  }
}

IWebBrowser2* BrowserCore::BrowserOf(const Frame& frame) const {
  return frame.browser ? frame.browser.Get() : control_;
}

// ---- Events of the control ----

void BrowserCore::Fire(DISPID id, std::initializer_list<ComVariant> args) {
  if (!events_ || shutdown_) return;
  // A sink may release the control; it (and the connection point inside it) lives until the event is raised.
  ComPtr<IWebBrowser2> keep(control_);
  events_->FireEvent(id, args);
}

bool BrowserCore::FireBeforeNavigate2(const Frame& frame, const std::u16string& url, LONG flags,
                                      const std::u16string& target, const LoadRequest& request) {
  ComVariant vUrl(url), vFlags(flags), vTarget(target), vPost, vHeaders;
  if (request.post) {
    vPost.vt = VT_BSTR;
    vPost.bstrVal = SysAllocStringByteLen(request.body.data(), static_cast<UINT>(request.body.size()));
  }
  std::string headers;
  for (const std::string& h : request.headers) headers += h + "\r\n";
  vHeaders = ComVariant(win::Utf8ToWide(headers));
  VARIANT_BOOL cancel = VARIANT_FALSE;
  Fire(DISPID_BEFORENAVIGATE2, {ComVariant(static_cast<IDispatch*>(BrowserOf(frame))), ComVariant(ByRef(&vUrl)),
                                ComVariant(ByRef(&vFlags)), ComVariant(ByRef(&vTarget)), ComVariant(ByRef(&vPost)),
                                ComVariant(ByRef(&vHeaders)), ComVariant(ByRefBool(&cancel))});
  return cancel != VARIANT_FALSE;
}

void BrowserCore::FireFrameEvent(DISPID id, const Frame& frame, const std::u16string& url) {
  ComVariant vUrl(url);
  Fire(id, {ComVariant(static_cast<IDispatch*>(BrowserOf(frame))), ComVariant(ByRef(&vUrl))});
}

// ---- The other members ----

HRESULT BrowserCore::GoHistory(int delta) {
  if (shutdown_) return E_FAIL;
  int index = history_.Step(delta);
  if (index < 0) return E_FAIL;
  auto self = shared_from_this();
  History::Entry entry = history_.At(index);
  entry.answer = history_.KeptAnswer(index);
  if (entry.posted && !entry.answer) entry.answer = ExpiredAnswer(entry.url);
  // A step within the page shown moves only its frames.
  if (entry.visit == visit_ && top_->document && !top_->navigation && GoWithinPage(index)) return S_OK;
  if (shutdown_) return S_OK;
  LoadRequest request;
  request.url = entry.url;
  if (FireBeforeNavigate2(*top_, entry.url, 0, u"", request)) return S_OK;
  if (shutdown_) return S_OK;
  Begin(top_, std::move(request), Navigation::Kind::kHistory, 0, u"", index, entry.answer, true);
  if (top_->navigation) top_->navigation->round->restore = std::move(entry.frames);
  return S_OK;
}

void BrowserCore::OnLoadingTick() {
  if (shutdown_ || rounds_.empty()) {
    if (window_) KillTimer(window_, PageWindow::kLoadingTimer);
    return;
  }
  Fire(DISPID_STATUSTEXTCHANGE, {ComVariant(u"Opening page " + Url::WithoutUserInfo(loadingUrl_))});
}

HRESULT BrowserCore::HistoryFromPage(int delta) {
  if (shutdown_ || unloading_ > 0 || delta == 0 || UserLoadWithin(top_)) return S_OK;
  return GoHistory(delta);
}

HRESULT BrowserCore::GoHome() {
  NavigateArgs args;
  args.url = ReadInternetOptions().homePage;
  if (args.url.empty()) args.url = u"about:blank";
  return Navigate(top_, std::move(args));
}

HRESULT BrowserCore::Refresh(const std::shared_ptr<Frame>& frame) {
  if (shutdown_ || !frame || frame->detached) return E_FAIL;
  if (!frame->document || frame->url.empty()) return S_OK;
  std::shared_ptr<const LoadResult> answer;
  std::vector<FrameAddress> frames;
  if (frame == top_ && history_.Current() >= 0 && history_.At(history_.Current()).url == frame->url) {
    const History::Entry& entry = history_.At(history_.Current());
    answer = history_.KeptAnswer(history_.Current());
    if (entry.posted && !answer) answer = ExpiredAnswer(entry.url);
    frames = entry.frames;  // the frames stay where the user took them
  }
  LoadRequest request;
  request.url = frame->url;
  Begin(frame, std::move(request), Navigation::Kind::kRefresh, 0, u"", -1, std::move(answer), true);
  if (frame->navigation) frame->navigation->round->restore = std::move(frames);
  return S_OK;
}

HRESULT BrowserCore::Stop() {
  if (shutdown_) return S_OK;
  auto self = shared_from_this();
  std::vector<std::shared_ptr<Round>> aborted = AbortRounds(nullptr);
  // What is still coming of pages shown before they came whole stops too.
  std::vector<std::shared_ptr<Frame>> frames;
  PostOrder(top_, &frames);
  for (const auto& frame : frames) EndRest(*frame);
  // A page already on the screen is complete as it stands, the frames it still waited for left out: its readers
  // hear of it as of a page that came whole (without its load script, which the stop ends), and then of the stop.
  for (const auto& round : aborted) CompleteAsShown(*round);
  if (top_->site) top_->site->RaiseStop();
  for (const auto& round : aborted)
    if (round->downloadBegun) Fire(DISPID_DOWNLOADCOMPLETE, {});
  return S_OK;
}

READYSTATE BrowserCore::ReadyState(const Frame& frame) const {
  if (frame.navigation) return READYSTATE_LOADING;
  for (const auto& r : rounds_)
    if (r->id == frame.round) return READYSTATE_INTERACTIVE;
  return frame.document ? READYSTATE_COMPLETE : READYSTATE_UNINITIALIZED;
}

void BrowserCore::MoveWindowTo(const RECT& r) {
  rect = r;
  if (window_) MoveWindow(window_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

ScriptHost* BrowserCore::Script() {
  if (!internet_.runScripts) return nullptr;  // the settings the page began to load with
  if (!script_) {
    ScriptLimits limits;
    limits.heapBytes = options_.scriptHeapBytes;
    limits.entryMs = options_.scriptEntryMs;
    limits.stackKeptBytes = options_.scriptStackKeptBytes;
    ScriptHost::Callbacks callbacks;
    std::weak_ptr<BrowserCore> weak = weak_from_this();
    callbacks.record = [weak](Document* d, std::u16string kind, std::u16string text) {
      auto core = weak.lock();
      if (!core) return;
      ScriptRecord r;
      r.kind = kind == u"alert" ? ScriptRecord::Kind::kAlert
               : kind == u"limit" ? ScriptRecord::Kind::kLimit : ScriptRecord::Kind::kError;
      r.name = std::move(kind);
      r.code = std::move(text);
      if (d) r.url = d->Address();
      core->RecordScript(std::move(r));
    };
    callbacks.navigate = [](Document* d, std::u16string url) {
      if (d && d->host()) d->host()->Navigate(d->Resolve(url));
    };
    callbacks.placeWindow = [weak](Document* d, bool move, bool by, LONG x, LONG y) {
      if (auto core = weak.lock()) core->PlaceWindow(d, move, by, x, y);
    };
    callbacks.dialog = [weak](Document*, PageDialog kind, const std::u16string& text, std::u16string* answer) {
      auto core = weak.lock();
      if (!core || core->shutdown_ || core->unloading_ || !core->ui.pageDialog) return false;
      const bool ok = core->ui.pageDialog(kind, text, answer);
      core->WakeInbox();  // what came in while the dialog was open
      return ok && !core->shutdown_;
    };
    callbacks.timerWindow = window_;
    script_ = ScriptHost::Create(limits, std::move(callbacks));
  }
  return script_.get();
}

void BrowserCore::RunPageScripts(Frame& frame) {
  Document* d = Document::From(frame.document.Get());
  if (!d || !frame.site) return;
  ComPtr<IHTMLElementCollection> all;
  As<IHTMLDocument3>(frame.document.Get())->getElementsByTagName(ComBstr(u"SCRIPT"), all.Out());
  LONG n = 0;
  if (!all || FAILED(all->get_length(&n)) || n == 0) return;
  std::vector<ComPtr<IHTMLElement>> scripts;
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IDispatch> item;
    all->item(ComVariant(i), ComVariant(), item.Out());
    if (auto e = As<IHTMLElement>(item.Get())) scripts.push_back(e);
  }
  ScriptHost* host = Script();
  if (!host) return;
  for (const auto& e : scripts) {
    NodeId id = d->NodeOf(e.Get());
    if (id == kNoNode || !d->tree().InDocument(id) || d->IsWrittenScript(id)) continue;
    // JavaScript only (no type/language, or one that names it).
    std::u16string type = LowerAscii(d->tree().AttrView(id, kAttrType));
    std::u16string language = LowerAscii(d->tree().AttrView(id, static_cast<uint32_t>(std::max(0, d->tree().FindAttrId(u"language")))));
    if (!type.empty() && type.find(u"javascript") == std::u16string::npos && type.find(u"ecmascript") == std::u16string::npos &&
        type.find(u"jscript") == std::u16string::npos)
      continue;
    if (!language.empty() && language.find(u"javascript") == std::u16string::npos && language.find(u"jscript") == std::u16string::npos)
      continue;
    std::u16string_view src = d->tree().AttrView(id, kAttrSrc);
    if (!src.empty()) {
      auto it = frame.scripts.find(d->Resolve(src));
      if (it == frame.scripts.end() || !it->second) continue;
      host->RunBytes(d, it->second->bytes, d->Resolve(src));
    } else {
      std::u16string code = Serializer::TextContent(d->tree(), id);
      host->Run(d, code, frame.url, nullptr);
    }
    if (frame.detached || shutdown_) return;
  }
}

void BrowserCore::RecordScript(ScriptRecord record) {
  scripts_.push_back(std::move(record));
  while (scripts_.size() > kMaxScriptRecords) scripts_.pop_front();
}

HRESULT BrowserCore::RequestClose(VARIANT_BOOL* cancelled) {
  VARIANT_BOOL cancel = VARIANT_FALSE;
  Fire(DISPID_WINDOWCLOSING, {ComVariant(false), ComVariant(ByRefBool(&cancel))});
  if (cancelled) *cancelled = cancel;
  return S_OK;
}

void BrowserCore::PlaceWindow(Document* document, bool move, bool by, LONG x, LONG y) {
  // Only the top page places the window; the first request starts from where the control's window is.
  if (!top_ || !document || Document::From(top_->document.Get()) != document) return;
  if (!scriptRectKnown_) {
    RECT r{};
    if (window_) ::GetWindowRect(window_, &r);
    scriptRect_ = r;
    scriptRectKnown_ = true;
  }
  RECT& r = scriptRect_;
  const LONG width = r.right - r.left, height = r.bottom - r.top;
  if (move) {
    const LONG left = by ? r.left + x : x, top = by ? r.top + y : y;
    r = RECT{left, top, left + width, top + height};
  } else {
    r.right = r.left + std::max<LONG>(0, by ? width + x : x);
    r.bottom = r.top + std::max<LONG>(0, by ? height + y : y);
  }
  RequestRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

HRESULT BrowserCore::RequestRect(LONG left, LONG top, LONG width, LONG height) {
  auto self = shared_from_this();
  Fire(DISPID_WINDOWSETLEFT, {ComVariant(left)});
  Fire(DISPID_WINDOWSETTOP, {ComVariant(top)});
  Fire(DISPID_WINDOWSETWIDTH, {ComVariant(width)});
  Fire(DISPID_WINDOWSETHEIGHT, {ComVariant(height)});
  return S_OK;
}

// ---- The inbox ----

void BrowserCore::Post(std::function<void()> task) {
  HWND wake = nullptr;
  {
    std::lock_guard<std::mutex> lock(inboxMutex_);
    if (inbox_.empty()) wake = inboxWindow_;
    inbox_.push_back(std::move(task));
  }
  inboxReady_.notify_all();
  if (wake) PostMessageW(wake, PageWindow::kInboxMessage, 0, 0);
}

int BrowserCore::HandleInbox() {
  auto self = shared_from_this();
  int handled = 0;
  // While a dialog of the page is open its script waits in the middle of a run: nothing may replace or load
  // the page under it. What comes meanwhile waits for the dialog to close (WakeInbox).
  if (script_ && script_->DialogOpen()) return 0;
  // A pass takes what had arrived when it began. What its tasks bring about (a page whose script loads the next
  // page at once, whose load ends while this one is still being shown) waits for the next pass, which its own
  // wake-up message starts: the user's input is taken between the two.
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard<std::mutex> lock(inboxMutex_);
    tasks.swap(inbox_);
  }
  while (!tasks.empty()) {
    std::function<void()> task = std::move(tasks.front());
    tasks.pop_front();
    if (!shutdown_) task();
    ++handled;
  }
  return handled;
}

void BrowserCore::WakeInbox() {
  HWND wake = nullptr;
  {
    std::lock_guard<std::mutex> lock(inboxMutex_);
    if (!inbox_.empty()) wake = inboxWindow_;
  }
  if (wake) PostMessageW(wake, PageWindow::kInboxMessage, 0, 0);
}

int BrowserCore::Pump(DWORD waitMs) {
  int n = HandleInbox();
  if (n || waitMs == 0) return n;
  {
    std::unique_lock<std::mutex> lock(inboxMutex_);
    inboxReady_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return !inbox_.empty(); });
  }
  return HandleInbox();
}

}  // namespace zelora::html
