// The browser's navigation: finding the target frame, loading pages (their frames: BrowserFrames.cpp), showing documents, history entries, and ending, cancelling and superseding loads.
#include "BrowserCore.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "Address.h"
#include "Document.h"
#include "DomAccess.h"
#include "ErrorPage.h"
#include "Origin.h"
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

constexpr int kMaxSheetPasses = 3;  // linked sheets, then their @imports, twice

bool IsWithin(const std::shared_ptr<Frame>& frame, const Frame* ancestor) {
  for (std::shared_ptr<Frame> f = frame; f; f = f->parent.lock())
    if (f.get() == ancestor) return true;
  return false;
}

std::u16string TitleOf(IHTMLDocument2* doc) { return Text(doc, &IHTMLDocument2::get_title); }

}  // namespace

std::string Referrer(const std::u16string& from, const std::u16string& to) {
  std::u16string s = Address::Scheme(from);
  if (s != u"http" && s != u"https") return {};
  if (s == u"https" && Address::Scheme(to) != u"https") return {};  // never tell an http page what https showed
  // A user name and password in the page's address are for its own server: another never sees them.
  Url::Parts parts = Url::Split(from);
  parts.authority = parts.host;
  return Address::ForRequest(Url::Join(parts));
}


// ---- Navigation ----

std::shared_ptr<Frame> BrowserCore::FindByName(const std::shared_ptr<Frame>& frame, const std::u16string& name) {
  if (frame->document) {
    ComPtr<IHTMLWindow2> w;
    frame->document->get_parentWindow(w.Out());
    if (w && Text(w.Get(), &IHTMLWindow2::get_name) == name) return frame;
  }
  for (const auto& c : frame->children)
    if (auto f = FindByName(c, name)) return f;
  return nullptr;
}

std::shared_ptr<Frame> BrowserCore::FindTarget(const std::shared_ptr<Frame>& from, const std::u16string& name) {
  if (name.empty() || name == u"_self") return from;
  if (name == u"_parent") {
    auto p = from->parent.lock();
    return p ? p : from;
  }
  if (name == u"_top") return top_;
  if (name[0] == u'_') return nullptr;  // "_blank" and the other special names open a new window
  return FindByName(top_, name);
}

HRESULT BrowserCore::OpenNewWindow(const std::u16string& url, const NavigateArgs& args) {
  IDispatch* disp = nullptr;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANT vDisp;
  VariantInit(&vDisp);
  vDisp.vt = VT_BYREF | VT_DISPATCH;
  vDisp.ppdispVal = &disp;
  Fire(DISPID_NEWWINDOW2, {ComVariant(vDisp), ComVariant(ByRefBool(&cancel))});
  ComPtr<IDispatch> given = ComPtr<IDispatch>::Adopt(disp);
  if (cancel || !given) return S_OK;
  ComPtr<IWebBrowser2> other = As<IWebBrowser2>(given.Get());
  if (!other) return S_OK;
  ComVariant vUrl(url), vFlags(static_cast<LONG>(args.flags & ~navOpenInNewWindow)), vTarget, vPost, vHeaders;
  if (args.post) {
    vPost.vt = VT_BSTR;
    vPost.bstrVal = SysAllocStringByteLen(args.body.data(), static_cast<UINT>(args.body.size()));
  }
  std::string headers;
  for (const std::string& h : args.headers) headers += h + "\r\n";
  if (!headers.empty()) vHeaders = ComVariant(win::Utf8ToWide(headers));
  return other->Navigate2(&vUrl, &vFlags, &vTarget, &vPost, &vHeaders);
}

HRESULT BrowserCore::Navigate(std::shared_ptr<Frame> frame, NavigateArgs args) {
  if (shutdown_ || !frame || frame->detached) return E_FAIL;
  auto self = shared_from_this();
  std::u16string url = Address::Normalize(args.url);
  if (url.empty()) return E_INVALIDARG;
  // An address longer than any server takes (a page's script can make one of megabytes) is not loaded: it goes
  // to the error page of an invalid address, under the address cut to the longest one loaded, so that nothing
  // the control and its host keep of it (the history, the address box, the reader's records) holds megabytes.
  std::shared_ptr<const LoadResult> refused;
  if (url.size() > kMaxAddressLength && Address::Scheme(url) != u"javascript") {
    url.resize(kMaxAddressLength);
    auto invalid = std::make_shared<LoadResult>();
    invalid->failure = LoadFailure::kInvalid;
    invalid->status = INET_E_INVALID_URL;
    invalid->finalUrl = url;
    refused = std::move(invalid);
  }
  if (args.flags & navOpenInNewWindow) return OpenNewWindow(url, args);
  const std::shared_ptr<Frame> from = frame;
  if (!args.target.empty()) {
    std::shared_ptr<Frame> target = FindTarget(frame, args.target);
    if (!target) return OpenNewWindow(url, args);
    frame = target;
  }
  // Script of an address runs with the rights of the page it runs in: only a page of the same origin as the
  // one that asked may have it run there.
  if (Address::Scheme(url) == u"javascript" && frame != from &&
      !Origin::Same(Document::From(from->document.Get()), Document::From(frame->document.Get()))) {
    return E_ACCESSDENIED;
  }
  // What the user asked for is never replaced by what a page asks for.
  if (args.fromPage && UserLoadWithin(frame)) return S_OK;
  // A page that sends its user on before it has loaded (a redirect by script) leaves no entry of its own: Back
  // would bring them to it and it would send them on again.
  // Nor does one that sends them on by itself once loaded (a timer's, a refresh's): two pages that send their
  // user to each other would otherwise fill the history, and Back would never leave them.
  if (args.fromPage && frame->document && (!frame->loaded || !args.forUser)) args.flags |= navNoHistory;
  LoadRequest request;
  request.url = url;
  request.post = args.post;
  request.body = std::move(args.body);
  request.headers = std::move(args.headers);
  request.referrer = std::move(args.referrer);
  if (FireBeforeNavigate2(*frame, url, args.flags, args.target, request)) return S_OK;
  if (shutdown_ || frame->detached) return S_OK;
  std::u16string scheme = Address::Scheme(url);
  if (scheme == u"javascript") {
    // Script of the page shown in the frame, run with that page's rights.
    std::u16string code = url.substr(url.find(u':') + 1);
    std::u16string decoded;
    for (size_t i = 0; i < code.size(); ++i) {  // %XX escapes of the address
      auto hex = [](char16_t c) { return c >= u'0' && c <= u'9' ? c - u'0' : (c | 0x20) >= u'a' && (c | 0x20) <= u'f' ? (c | 0x20) - u'a' + 10 : -1; };
      if (code[i] == u'%' && i + 2 < code.size() && hex(code[i + 1]) >= 0 && hex(code[i + 2]) >= 0) {
        decoded.push_back(static_cast<char16_t>(hex(code[i + 1]) * 16 + hex(code[i + 2])));
        i += 2;
      } else {
        decoded.push_back(code[i]);
      }
    }
    Document* d = Document::From(frame->document.Get());
    if (ScriptHost* host = d ? Script() : nullptr) {
      ScriptHost::UserAction forUser(args.fromPage ? nullptr : host);  // an address the user followed
      host->Run(d, decoded, frame->url, nullptr);
    }
    return S_OK;
  }
  if (!request.post && frame->document && url.find(u'#') != std::u16string::npos &&
      Address::WithoutFragment(url) == Address::WithoutFragment(frame->url)) {
    // A place in the page that is being left (a link to "#" whose click handler sent the user on) ends no load.
    if (!frame->navigation) NavigateInPage(frame, url, args.flags);
    return S_OK;
  }
  Begin(frame, std::move(request), Navigation::Kind::kNew, args.flags, args.target, -1, std::move(refused),
        !args.fromPage);
  return S_OK;
}

bool BrowserCore::UserLoadWithin(const std::shared_ptr<Frame>& frame) const {
  for (const auto& [id, weak] : navigations_) {
    std::shared_ptr<Navigation> nav = weak.lock();
    std::shared_ptr<Frame> f = nav ? nav->frame.lock() : nullptr;
    if (f && nav->round && nav->round->byUser && !nav->round->ended && IsWithin(f, frame.get())) return true;
  }
  return false;
}

HRESULT BrowserCore::NavigateFromPage(const std::shared_ptr<Frame>& frame, NavigateArgs args) {
  if (shutdown_ || !frame || frame->detached) return E_FAIL;
  // A page that is being left goes nowhere else (an onunload that navigates would keep its user there).
  if (unloading_ > 0) return S_OK;
  // The page's own script asks for it; else the user does, through a link or a form they activated.
  args.fromPage = script_ && script_->Engine().Entered();
  args.forUser = args.fromPage && script_->ForUser();
  std::u16string url = Address::Normalize(args.url);
  const std::u16string page = RightsAddressOf(*frame);
  if (Address::Scheme(url) == u"file") {
    if (Address::Scheme(page) != u"file") return E_ACCESSDENIED;
    // A local page shows no local file from outside its own folder in a frame.
    std::shared_ptr<Frame> target = args.target.empty() ? frame : FindTarget(frame, args.target);
    if (target && target != top_ && !(args.flags & navOpenInNewWindow) && !Origin::InFolderOf(url, page))
      return E_ACCESSDENIED;
  }
  args.referrer = Referrer(page, url);
  return Navigate(frame, std::move(args));
}

void BrowserCore::NavigateInPage(const std::shared_ptr<Frame>& frame, const std::u16string& url, LONG flags) {
  auto self = shared_from_this();
  SetDocumentUrl(frame->document, url);
  frame->url = url;
  std::u16string name = win::Utf8ToWide(Address::PercentDecode(win::WideToUtf8(url.substr(url.find(u'#') + 1))));
  ComPtr<IHTMLElement> anchor;
  if (ComPtr<IHTMLDocument3> d3 = As<IHTMLDocument3>(frame->document.Get()); d3 && !name.empty()) {
    d3->getElementById(ComBstr(name), anchor.Out());
    if (!anchor) {
      ComPtr<IHTMLElementCollection> links;
      d3->getElementsByTagName(ComBstr(u"A"), links.Out());
      LONG n = 0;
      if (links) links->get_length(&n);
      for (LONG i = 0; i < n && !anchor; ++i) {
        ComPtr<IDispatch> item;
        links->item(ComVariant(i), ComVariant(), item.Out());
        ComPtr<IHTMLAnchorElement> a = As<IHTMLAnchorElement>(item.Get());
        if (a && Text(a.Get(), &IHTMLAnchorElement::get_name) == name) anchor = As<IHTMLElement>(item.Get());
      }
    }
  }
  if (anchor) anchor->scrollIntoView(ComVariant(true));
  if (frame == top_) {
    History::Entry e{url, TitleOf(frame->document.Get()), false, nullptr};
    e.visit = visit_ = ++nextId_;
    if (flags & navNoHistory)
      history_.ReplaceCurrent(std::move(e));
    else
      history_.Add(std::move(e));
  }
  FireFrameEvent(DISPID_NAVIGATECOMPLETE2, *frame, url);
  if (frame->detached || frame->url != url) return;
  FireFrameEvent(DISPID_DOCUMENTCOMPLETE, *frame, url);
}

void BrowserCore::Begin(const std::shared_ptr<Frame>& frame, LoadRequest request, Navigation::Kind kind, LONG flags,
                        const std::u16string& target, int historyIndex, std::shared_ptr<const LoadResult> answer,
                        bool byUser) {
  auto self = shared_from_this();
  Supersede(frame);
  if (shutdown_ || frame->detached) return;
  auto round = std::make_shared<Round>();
  round->id = ++nextId_;
  round->byUser = byUser;
  round->root = frame;
  round->pending = 1;
  round->total = 1;
  auto nav = std::make_shared<Navigation>();
  nav->id = ++nextId_;
  nav->kind = kind;
  nav->frame = frame;
  nav->round = round;
  nav->request = std::move(request);
  nav->flags = flags;
  nav->targetName = target;
  nav->historyIndex = historyIndex;
  nav->answer = std::move(answer);
  frame->navigation = nav;
  navigations_[nav->id] = nav;
  rounds_.push_back(round);
  round->downloadBegun = true;
  loadingUrl_ = nav->request.url;
  if (window_) SetTimer(window_, PageWindow::kLoadingTimer, kLoadingTickMs, nullptr);
  Fire(DISPID_DOWNLOADBEGIN, {});
  if (nav->ended || shutdown_) return;
  StartLoad(nav);
}

void BrowserCore::StartLoad(const std::shared_ptr<Navigation>& nav) {
  uint64_t id = nav->id;
  // A new top-level page starts new budgets; its frames, and their later navigations, share them.
  if (nav->frame.lock() == top_ || !pageBudget_) {
    pageBudget_ = std::make_shared<PageBudget>(options_.maxPageBytes);
    pageDomBudget_ = std::make_shared<PageBudget>(options_.maxPageDomBytes);
    internet_ = ReadInternetOptions();
  }
  nav->request.budget = pageBudget_;
  nav->request.proxy = ProxyOf(internet_);
  nav->domBudget = pageDomBudget_;
  if (nav->answer) {
    Post([this, id, answer = nav->answer] { OnPage(id, *answer); });
    return;
  }
  if (Address::Scheme(nav->request.url) == u"about") {
    LoadResult blank;
    blank.finalUrl = nav->request.url;
    blank.mimeType = "text/html";
    // An inline frame's srcdoc is the markup of its page.
    std::shared_ptr<Frame> frame = nav->frame.lock();
    std::optional<std::u16string> markup;
    if (nav->request.url == kSrcdocAddress && frame && (markup = SrcdocOf(frame->element.Get()))) {
      blank.body = win::WideToUtf8(*markup);
      blank.charset = "utf-8";
    }
    Post([this, id, blank] { OnPage(id, blank); });
    return;
  }
  nav->request.early = [this, id](LoadResult&& soFar) {
    Post([this, id, r = std::move(soFar)]() mutable { OnEarlyPage(id, std::move(r)); });
  };
  nav->loadId = loader_->Start(nav->request, [this, id](LoadResult&& result) {
    Post([this, id, r = std::move(result)]() mutable { OnPage(id, std::move(r)); });
  });
}

std::shared_ptr<Navigation> BrowserCore::Lookup(uint64_t navId) const {
  auto it = navigations_.find(navId);
  if (it == navigations_.end()) return nullptr;
  auto nav = it->second.lock();
  return nav && !nav->ended ? nav : nullptr;
}

void BrowserCore::OnEarlyPage(uint64_t navId, LoadResult soFar) {
  std::shared_ptr<Navigation> nav = Lookup(navId);
  if (!nav || shutdown_ || nav->page) return;
  nav->early = true;
  OnPage(navId, std::move(soFar));
}

void BrowserCore::OnPage(uint64_t navId, LoadResult result) {
  std::shared_ptr<Navigation> nav = Lookup(navId);
  if (!nav) {
    auto rest = rests_.find(navId);
    if (rest == rests_.end()) return;
    std::shared_ptr<Frame> frame = rest->second.lock();
    rests_.erase(rest);
    if (frame && !shutdown_) AddRest(frame, navId, std::move(result));
    return;
  }
  if (shutdown_) return;
  if (nav->early && nav->page) {
    // The page came whole while what came of it first waits for its style sheets: the whole is shown.
    nav->early = false;
    if (result.Ok() && !result.body.empty()) {
      if (result.finalUrl.empty()) result.finalUrl = nav->page->finalUrl;
      nav->page = std::make_shared<LoadResult>(std::move(result));
    }
    return;
  }
  std::shared_ptr<Frame> frame = nav->frame.lock();
  if (!frame || frame->detached || frame->navigation != nav) return;
  auto self = shared_from_this();
  if (!result.Ok()) {
    ComVariant vUrl(nav->request.url), vTarget(nav->targetName), vStatus(static_cast<LONG>(result.status));
    VARIANT_BOOL cancel = VARIANT_FALSE;
    Fire(DISPID_NAVIGATEERROR, {ComVariant(static_cast<IDispatch*>(BrowserOf(*frame))), ComVariant(ByRef(&vUrl)),
                                ComVariant(ByRef(&vTarget)), ComVariant(ByRef(&vStatus)),
                                ComVariant(ByRefBool(&cancel))});
    if (nav->ended || shutdown_) return;
    if (cancel) {
      EndNavigation(nav);
      return;
    }
    if (result.failure != LoadFailure::kHttp || result.body.empty()) {
      result.body = ErrorPage::Html(nav->request.url, result);
      result.mimeType = "text/html";
      result.charset = "utf-8";
      result.finalUrl = nav->request.url;
    }
  }
  if (result.finalUrl.empty()) result.finalUrl = nav->request.url;
  if (result.Ok() && !ShownInPlace(result)) {
    HandOut(nav, result);
    return;
  }
  nav->page = std::make_shared<LoadResult>(std::move(result));
  BuildDocument(nav);
}

void BrowserCore::OnSheet(uint64_t navId, const std::u16string& url, LoadResult result) {
  std::shared_ptr<Navigation> nav = Lookup(navId);
  if (!nav || shutdown_) return;
  if (result.Ok())
    nav->sheets[url] = StyleSheetBytes{std::move(result.body), std::move(result.charset)};
  else
    nav->sheets[url] = std::nullopt;
  if (nav->sheetsPending > 0 && --nav->sheetsPending == 0) BuildDocument(nav);
}

void BrowserCore::BuildDocument(const std::shared_ptr<Navigation>& nav) {
  const LoadResult& page = *nav->page;
  std::string made;
  std::string_view bytes = page.body;
  std::string charset = page.charset;
  if (page.mimeType == "text/plain") {
    made = ErrorPage::PlainText(page.body);
    bytes = made;
  } else if (page.mimeType.compare(0, 6, "image/") == 0) {
    made = ErrorPage::Image(page.finalUrl);
    bytes = made;
    charset = "utf-8";
  }
  auto missing = std::make_shared<std::vector<std::u16string>>();
  PageSource source;
  source.bytes = bytes;
  source.url = page.finalUrl;
  source.charset = charset;
  // A srcdoc's links are read against the page around its frame.
  std::shared_ptr<Frame> frame = nav->frame.lock();
  std::shared_ptr<Frame> parent = frame ? frame->parent.lock() : nullptr;
  if (Document* around = parent && page.finalUrl == kSrcdocAddress ? Document::From(parent->document.Get()) : nullptr)
    source.base = around->BaseAddress();
  // What it may take from local files is what the page around it may.
  const std::u16string rights = parent && page.finalUrl == kSrcdocAddress ? RightsAddressOf(*parent) : page.finalUrl;
  // The document keeps this for the sheets its script links later, when the load may be long over: it holds
  // nothing of this call, and once the navigation has ended it gives nothing more.
  source.styleSheets = [weak = std::weak_ptr<Navigation>(nav), pageUrl = rights, options = options_,
                        missing](const std::u16string& url) -> std::optional<StyleSheetBytes> {
    std::shared_ptr<Navigation> nav = weak.lock();
    if (!nav) return std::nullopt;
    auto it = nav->sheets.find(url);
    if (it != nav->sheets.end()) return it->second;
    std::u16string scheme = Address::Scheme(url);
    if (scheme == u"file") {
      std::optional<StyleSheetBytes> sheet;
      // A page takes no local file, and a local page none from outside its own folder.
      if (Origin::InFolderOf(url, pageUrl)) {
        LoadRequest r;
        r.url = url;
        r.budget = nav->request.budget;
        std::atomic<bool> never{false};
        LoadResult got = Loader::Fetch(r, options, never);
        if (got.Ok()) sheet = StyleSheetBytes{std::move(got.body), std::move(got.charset)};
      }
      nav->sheets[url] = sheet;
      return sheet;
    }
    if ((scheme == u"http" || scheme == u"https") && nav->sheetPasses < kMaxSheetPasses) missing->push_back(url);
    return std::nullopt;
  };
  ComPtr<IHTMLDocument2> doc;
  if (FAILED(CreateDocument(source, doc.Out())) || !doc) {
    EndNavigation(nav);
    return;
  }
  // The page's script files load as its linked style sheets do.
  if (Document* d = Document::From(doc.Get())) {
    for (NodeId e : d->tree().AllElements()) {
      if (d->tree().Tag(e) != kTagSCRIPT) continue;
      std::u16string_view src = d->tree().AttrView(e, kAttrSrc);
      if (!src.empty()) source.styleSheets(d->Resolve(src));
    }
  }
  std::sort(missing->begin(), missing->end());
  missing->erase(std::unique(missing->begin(), missing->end()), missing->end());
  if (!missing->empty()) {
    ++nav->sheetPasses;
    nav->sheetsPending = missing->size();
    uint64_t id = nav->id;
    for (const std::u16string& url : *missing) {
      LoadRequest r;
      r.url = url;
      r.referrer = Referrer(page.finalUrl, url);
      r.budget = nav->request.budget;
      r.proxy = nav->request.proxy;
      nav->sheetLoads.push_back(loader_->Start(r, [this, id, url](LoadResult&& result) {
        Post([this, id, url, r = std::move(result)]() mutable { OnSheet(id, url, std::move(r)); });
      }));
    }
    return;
  }
  if (nav->domBudget && !nav->overDomBudget) {
    Document* d = Document::From(doc.Get());
    if (d && !nav->domBudget->Take(d->tree().MemoryBytes())) {
      // The page's documents already hold all the memory they may: this one fails as too large.
      nav->overDomBudget = true;
      nav->sheets.clear();
      LoadResult tooLarge;
      tooLarge.failure = LoadFailure::kTooLarge;
      tooLarge.status = INET_E_DOWNLOAD_FAILURE;
      OnPage(nav->id, std::move(tooLarge));
      return;
    }
  }
  Show(nav, std::move(doc));
}

std::shared_ptr<const PackedBytes> BrowserCore::KeepSource(std::shared_ptr<const LoadResult> page) {
  auto source = std::make_shared<PackedBytes>(std::move(page));
  if (source->size() < PackedBytes::kSmallest) return source;
  std::erase_if(packing_, [](const std::future<void>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  try {
    packing_.push_back(std::async(std::launch::async, [source] { source->Pack(); }));
  } catch (const std::exception&) {
    // No thread to spare: the source stays as received.
  }
  return source;
}

bool BrowserCore::SetUpDocument(const std::shared_ptr<Frame>& frame, ComPtr<IHTMLDocument2> doc,
                                const std::u16string& url) {
  auto site = std::make_shared<PageSite>(weak_from_this(), frame);
  if (FAILED(SetPageHost(doc.Get(), site))) return false;
  site->Attach(doc.Get());
  if (frame->site) frame->site->Deactivate();
  // A new top-level page gets a new script heap; a frame's old page lets go of its objects.
  if (frame == top_) script_ = nullptr;
  else if (script_ && frame->document) script_->DropDocument(Document::From(frame->document.Get()));
  frame->document = std::move(doc);
  frame->site = std::move(site);
  frame->url = url;
  if (frame->element) AttachFrame(frame->element.Get(), frame->document.Get(), frame->browser.Get());
  return true;
}

void BrowserCore::Show(const std::shared_ptr<Navigation>& nav, ComPtr<IHTMLDocument2> doc) {
  std::shared_ptr<Frame> frame = nav->frame.lock();
  if (!frame || frame->detached || frame->navigation != nav) return;
  auto self = shared_from_this();
  std::shared_ptr<Round> round = nav->round;
  // A frame that the user (or the history) sends to another page: where the page's frames were before.
  const bool frameMoved = frame != top_ && frame == round->root.lock();
  std::vector<FrameAddress> before;
  if (frameMoved) before = FrameAddresses();
  if (frame->document) {
    RaiseUnload(frame);
    if (nav->ended || frame->detached || shutdown_) return;
    RaisePanesDestroyed(*frame);
    if (nav->ended || frame->detached || shutdown_) return;
  }
  DropChildren(*frame);
  const std::u16string url = nav->page->finalUrl;
  if (Document* d = Document::From(doc.Get())) d->SetMemoryBudget(nav->domBudget);  // what script adds counts too
  if (!SetUpDocument(frame, std::move(doc), url)) {
    EndNavigation(nav);
    return;
  }
  frame->scripts = nav->sheets;
  frame->source = KeepSource(nav->page);
  frame->navigation = nullptr;
  nav->ended = true;
  navigations_.erase(nav->id);
  EndRest(*frame);
  if (nav->early) {
    frame->restLoad = nav->loadId;
    frame->restNav = nav->id;
    rests_[nav->id] = frame;
  }
  frame->round = round->id;
  frame->loaded = false;
  ++round->done;
  if (frame == round->root.lock()) round->rootShown = true;
  if (frame == top_) UpdateHistory(*nav, *frame);
  else if (frameMoved) UpdateFrameHistory(*nav, *frame, std::move(before));
  MakePane(frame);
  if (round->ended || frame->detached || shutdown_) return;

  if (nav->kind != Navigation::Kind::kRefresh) FireFrameEvent(DISPID_NAVIGATECOMPLETE2, *frame, url);
  if (round->ended || frame->detached) return;
  if (frame == top_) {
    std::u16string title = TitleOf(frame->document.Get());
    Fire(DISPID_TITLECHANGE, {ComVariant(title.empty() ? Url::WithoutUserInfo(url) : title)});
  }
  Fire(DISPID_STATUSTEXTCHANGE, {ComVariant(Url::WithoutUserInfo(url))});
  Fire(DISPID_PROGRESSCHANGE, {ComVariant(round->done), ComVariant(round->total)});
  if (round->ended || frame->detached) return;
  LoadFrames(frame, round);
  if (round->ended) return;
  --round->pending;
  MaybeFinish(round);
}

void BrowserCore::AddRest(const std::shared_ptr<Frame>& frame, uint64_t navId, LoadResult whole) {
  if (frame->detached || frame->restNav != navId) return;
  frame->restLoad = frame->restNav = 0;
  Document* d = Document::From(frame->document.Get());
  if (!whole.Ok() || !d) return;  // what came stays shown
  auto self = shared_from_this();
  d->AddRestOfPage(whole.body);
  frame->source = KeepSource(std::make_shared<LoadResult>(std::move(whole)));
  FramesChanged(frame);
}

void BrowserCore::EndRest(Frame& frame) {
  if (frame.restLoad) loader_->Cancel(frame.restLoad);
  rests_.erase(frame.restNav);
  frame.restLoad = frame.restNav = 0;
}

void BrowserCore::UpdateHistory(const Navigation& nav, const Frame& frame) {
  std::u16string title = TitleOf(frame.document.Get());
  switch (nav.kind) {
    case Navigation::Kind::kNew: {
      History::Entry e{frame.url, title, nav.request.post, nav.request.post ? nav.page : nullptr};
      e.visit = visit_ = ++nextId_;
      if (nav.flags & navNoHistory)
        history_.ReplaceCurrent(std::move(e));
      else
        history_.Add(std::move(e));
      break;
    }
    case Navigation::Kind::kHistory:
      // (A frame's new page, shown while this one loaded, may have dropped the entries ahead.)
      if (nav.historyIndex < 0 || static_cast<size_t>(nav.historyIndex) >= history_.Size()) break;
      history_.SetCurrent(nav.historyIndex);
      history_.SetCurrentTitle(title);
      visit_ = history_.At(nav.historyIndex).visit;
      break;
    case Navigation::Kind::kRefresh: history_.SetCurrentTitle(title); break;
  }
}

// ---- Ending loads ----

void BrowserCore::CancelNavigation(const std::shared_ptr<Navigation>& nav) {
  if (nav->ended) return;
  nav->ended = true;
  if (nav->loadId) loader_->Cancel(nav->loadId);
  for (uint64_t id : nav->sheetLoads) loader_->Cancel(id);
  navigations_.erase(nav->id);
  if (auto frame = nav->frame.lock(); frame && frame->navigation == nav) frame->navigation = nullptr;
}

void BrowserCore::EndNavigation(const std::shared_ptr<Navigation>& nav) {
  std::shared_ptr<Round> round = nav->round;
  CancelNavigation(nav);
  if (!round || round->ended) return;
  if (nav->frame.lock() == round->root.lock()) {
    // The navigation that began the round ended without a page: the round ends with it.
    round->ended = true;
    rounds_.erase(std::remove(rounds_.begin(), rounds_.end(), round), rounds_.end());
    if (round->downloadBegun) Fire(DISPID_DOWNLOADCOMPLETE, {});
    return;
  }
  --round->pending;
  MaybeFinish(round);
}

std::vector<std::shared_ptr<Round>> BrowserCore::AbortRounds(const std::shared_ptr<Frame>& within) {
  std::vector<std::shared_ptr<Round>> aborted;
  for (const auto& round : std::vector<std::shared_ptr<Round>>(rounds_)) {
    std::shared_ptr<Frame> root = round->root.lock();
    if (within && root && !IsWithin(root, within.get())) continue;
    round->ended = true;
    aborted.push_back(round);
  }
  for (const auto& round : aborted) rounds_.erase(std::remove(rounds_.begin(), rounds_.end(), round), rounds_.end());
  std::vector<std::shared_ptr<Navigation>> navs;
  for (auto& [id, weak] : navigations_)
    if (auto nav = weak.lock())
      if (std::find(aborted.begin(), aborted.end(), nav->round) != aborted.end()) navs.push_back(nav);
  for (const auto& nav : navs) CancelNavigation(nav);
  return aborted;
}

void BrowserCore::Supersede(const std::shared_ptr<Frame>& frame) {
  // Rounds that began at or inside the frame end now; loads inside the frame that belong to rounds around it
  // end too, and those rounds go on without them.
  std::vector<std::shared_ptr<Round>> aborted = AbortRounds(frame);
  std::vector<std::shared_ptr<Navigation>> inside;
  for (auto& [id, weak] : navigations_)
    if (auto nav = weak.lock())
      if (auto f = nav->frame.lock(); f && IsWithin(f, frame.get())) inside.push_back(nav);
  std::vector<std::shared_ptr<Round>> touched;
  for (const auto& nav : inside) {
    CancelNavigation(nav);
    if (nav->round && !nav->round->ended) {
      --nav->round->pending;
      touched.push_back(nav->round);
    }
  }
  for (const auto& round : aborted)
    if (round->downloadBegun) Fire(DISPID_DOWNLOADCOMPLETE, {});
  for (const auto& round : touched) {
    std::weak_ptr<Round> weak = round;
    Post([this, weak] {
      if (auto r = weak.lock()) MaybeFinish(r);
    });
  }
}

void BrowserCore::MaybeFinish(const std::shared_ptr<Round>& round) {
  if (round->ended || round->pending > 0 || shutdown_) return;
  Finish(round);
}

void BrowserCore::Finish(const std::shared_ptr<Round>& round) {
  auto self = shared_from_this();
  round->ended = true;
  rounds_.erase(std::remove(rounds_.begin(), rounds_.end(), round), rounds_.end());
  std::shared_ptr<Frame> root = round->root.lock();
  if (!round->rootShown || !root || root->detached) {
    if (round->downloadBegun) Fire(DISPID_DOWNLOADCOMPLETE, {});
    return;
  }
  Fire(DISPID_STATUSTEXTCHANGE, {ComVariant(u"Done")});
  Fire(DISPID_PROGRESSCHANGE, {ComVariant(static_cast<LONG>(-1)), ComVariant(round->total)});
  if (round->downloadBegun) Fire(DISPID_DOWNLOADCOMPLETE, {});
  std::vector<std::shared_ptr<Frame>> order;
  PostOrder(root, &order);
  for (const auto& f : order) {
    if (f->detached || f->round != round->id || shutdown_) continue;
    std::shared_ptr<PageSite> site = f->site;
    std::u16string url = f->url;
    RunPageScripts(*f);
    if (f->detached || f->round != round->id || shutdown_) continue;
    if (site) site->RaiseWindowEvent(u"load");
    if (f->detached || f->round != round->id || shutdown_) continue;
    f->loaded = true;
    FireFrameEvent(DISPID_DOCUMENTCOMPLETE, *f, url);
  }
}

void BrowserCore::CompleteAsShown(const Round& round) {
  std::shared_ptr<Frame> root = round.root.lock();
  if (!round.rootShown || !root || root->detached || shutdown_) return;
  auto self = shared_from_this();
  std::vector<std::shared_ptr<Frame>> order;
  PostOrder(root, &order);
  for (const auto& f : order) {
    if (f->detached || f->round != round.id || f->loaded || !f->document || shutdown_) continue;
    f->loaded = true;
    FireFrameEvent(DISPID_DOCUMENTCOMPLETE, *f, std::u16string(f->url));
  }
}

void BrowserCore::DropChildren(Frame& frame) {
  for (const auto& child : frame.children) DropFrame(*child);
  frame.children.clear();
}

void BrowserCore::DropFrame(Frame& frame) {
  DropChildren(frame);
  frame.detached = true;
  EndRest(frame);
  if (frame.navigation) {
    std::shared_ptr<Navigation> nav = frame.navigation;
    std::shared_ptr<Round> round = nav->round;
    CancelNavigation(nav);
    if (round && !round->ended) {
      --round->pending;
      std::weak_ptr<Round> weak = round;
      Post([this, weak] {
        if (auto r = weak.lock()) MaybeFinish(r);
      });
    }
  }
  if (frame.site) frame.site->Deactivate();
  if (script_ && frame.document) script_->DropDocument(Document::From(frame.document.Get()));
}

void BrowserCore::RaiseUnload(const std::shared_ptr<Frame>& frame) {
  std::vector<std::shared_ptr<Frame>> order{frame};
  for (size_t i = 0; i < order.size(); ++i)
    for (const auto& c : order[i]->children) order.push_back(c);
  ++unloading_;
  for (const auto& f : order)
    if (f->site && !f->detached) f->site->RaiseWindowEvent(u"unload");
  --unloading_;
}

void BrowserCore::MakePane(const std::shared_ptr<Frame>& frame) {
  nextPaneId_ = nextPaneId_ >= 0x7FFFFFFF ? 1 : nextPaneId_ + 1;
  frame->pane = PagePane::Create(window_, frame, nextPaneId_);
  if (frame->pane && window_) NotifyWinEvent(EVENT_OBJECT_CREATE, window_, frame->pane->Id(), CHILDID_SELF);
}

void BrowserCore::RaisePanesDestroyed(const Frame& frame) {
  const std::vector<std::shared_ptr<Frame>> children = frame.children;
  for (const auto& child : children) RaisePanesDestroyed(*child);
  if (frame.pane && window_) NotifyWinEvent(EVENT_OBJECT_DESTROY, window_, frame.pane->Id(), CHILDID_SELF);
}

namespace {
bool FindPane(const Frame& frame, LONG id, IAccessible** out) {
  if (frame.pane && frame.pane->Id() == id && frame.pane->Shown()) {
    *out = com::ComPtr<IAccessible>(static_cast<IAccessible*>(frame.pane.Get())).Detach();
    return true;
  }
  for (const auto& child : frame.children)
    if (FindPane(*child, id, out)) return true;
  return false;
}
}  // namespace

bool BrowserCore::PaneObject(LONG id, IAccessible** out) const {
  *out = nullptr;
  return top_ && !shutdown_ && FindPane(*top_, id, out);
}

}  // namespace zelora::html
