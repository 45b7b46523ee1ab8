// The browser's frames: those found in a page as it is shown, and those its script puts in, takes out or
// sends elsewhere by their src later.
#include "BrowserCore.h"

#include <algorithm>

#include "Address.h"
#include "Document.h"
#include "DomAccess.h"
#include "FrameBrowser.h"
#include "FrameList.h"
#include "Origin.h"
#include "PageSite.h"

namespace zelora::html {

namespace {

using com::ComPtr;

// How many frames one round makes in the documents it shows, and how many a page's script may bring its
// page to, in all its documents.
constexpr size_t kMaxFramesPerRound = 128;

// The request that loads a frame's src into it, or none when the frame stays blank: no src, nested too deep,
// a local file the page may not show, or a page around the frame (which would show itself again and again).
std::optional<LoadRequest> FrameRequest(const std::shared_ptr<Frame>& parent, const Frame& child,
                                        const std::u16string& address) {
  if (address.empty() || child.depth > kMaxFrameDepth) return std::nullopt;
  std::u16string url = Address::Normalize(address);
  if (url.empty()) return std::nullopt;
  // A page shows no local file, and a local page none from outside its own folder.
  if (Address::Scheme(url) == u"file" && !Origin::InFolderOf(url, RightsAddressOf(*parent))) return std::nullopt;
  // (A srcdoc holds its page itself: its frames are not the page around them.)
  if (url != kSrcdocAddress)
    for (std::shared_ptr<Frame> f = parent; f; f = f->parent.lock())
      if (Address::WithoutFragment(f->url) == Address::WithoutFragment(url)) return std::nullopt;
  LoadRequest request;
  request.url = url;
  request.referrer = Referrer(RightsAddressOf(*parent), url);
  return request;
}

// A frame element's src as an address resolved against its page.
std::u16string SrcOf(IHTMLElement* element, const Frame& parent) {
  if (SrcdocOf(element)) return std::u16string(kSrcdocAddress);
  std::u16string src = Text(As<IHTMLFrameBase>(element).Get(), &IHTMLFrameBase::get_src);
  if (Document* d = Document::From(parent.document.Get()); d && !src.empty()) src = d->Resolve(src);
  return src;
}

std::u16string FrameName(const Frame& frame) {
  return Text(As<IHTMLFrameBase>(frame.element.Get()).Get(), &IHTMLFrameBase::get_name);
}

// Adds where each frame inside `frame` is, outer ones first.
void AddFrameAddresses(const Frame& frame, std::vector<size_t>* path, std::vector<FrameAddress>* out) {
  for (size_t i = 0; i < frame.children.size(); ++i) {
    path->push_back(i);
    out->push_back({*path, frame.children[i]->url});
    AddFrameAddresses(*frame.children[i], path, out);
    path->pop_back();
  }
}

// The address `at` gives the frame at `path`: blank when it gives none, or a frame that had shown nothing yet.
std::u16string AddressAt(const std::vector<FrameAddress>& at, const std::vector<size_t>& path) {
  auto it = std::find_if(at.begin(), at.end(), [&path](const FrameAddress& a) { return a.path == path; });
  return it == at.end() || it->url == u"about:blank" ? std::u16string() : it->url;
}

// The frames inside `frame` that show another page than `at` gives them, with that page's address (none inside
// a frame that goes elsewhere itself).
void FindFrameMoves(const Frame& frame, std::vector<size_t>* path, const std::vector<FrameAddress>& at,
                    std::vector<std::pair<std::shared_ptr<Frame>, std::u16string>>* moves) {
  for (size_t i = 0; i < frame.children.size(); ++i) {
    path->push_back(i);
    const std::shared_ptr<Frame>& child = frame.children[i];
    std::u16string url = AddressAt(at, *path);
    if (!url.empty() && url != child->url)
      moves->emplace_back(child, std::move(url));
    else
      FindFrameMoves(*child, path, at, moves);
    path->pop_back();
  }
}

}  // namespace

std::shared_ptr<Frame> BrowserCore::MakeChildFrame(const std::shared_ptr<Frame>& frame,
                                                   const ComPtr<IHTMLElement>& element) {
  if (!As<IHTMLFrameBase>(element.Get())) return nullptr;
  auto child = std::make_shared<Frame>();
  child->parent = frame;
  child->depth = frame->depth + 1;
  child->element = element;
  child->browser = MakeFrameBrowser(weak_from_this(), child);
  ComPtr<IHTMLDocument2> blank;
  if (!child->element || !child->browser || FAILED(CreateDocumentFromText(u"", u"about:blank", blank.Out())) ||
      !SetUpDocument(child, blank, u"about:blank"))
    return nullptr;
  if (Document* d = Document::From(blank.Get())) d->SetMemoryBudget(pageDomBudget_);
  child->src = SrcOf(element.Get(), *frame);
  return child;
}

void BrowserCore::LoadFrames(const std::shared_ptr<Frame>& frame, const std::shared_ptr<Round>& round) {
  std::vector<std::shared_ptr<Frame>> made;
  for (const ComPtr<IHTMLElement>& element : FrameList::Of(frame->document.Get())) {
    if (round->frames >= kMaxFramesPerRound) break;
    std::shared_ptr<Frame> child = MakeChildFrame(frame, element);
    if (!child) continue;
    frame->children.push_back(child);
    ++round->frames;
    MakePane(child);
    if (round->ended || frame->detached || shutdown_) return;
    made.push_back(child);
  }
  for (const auto& child : made) {
    // Going back to a page shows each of its frames where it was.
    std::u16string address = round->restore.empty() ? std::u16string() : AddressAt(round->restore, FramePath(*child));
    std::optional<LoadRequest> request = FrameRequest(frame, *child, address.empty() ? child->src : address);
    if (!request) continue;
    const std::u16string url = request->url;
    const std::u16string name = FrameName(*child);
    ++round->pending;
    ++round->total;
    bool cancel = FireBeforeNavigate2(*child, url, 0, name, *request);
    if (round->ended || frame->detached || shutdown_) return;
    if (cancel || child->detached || Address::Scheme(url) == u"javascript") {
      --round->pending;
      --round->total;
      continue;
    }
    auto nav = std::make_shared<Navigation>();
    nav->id = ++nextId_;
    nav->frame = child;
    nav->round = round;
    nav->request = std::move(*request);
    nav->targetName = name;
    child->navigation = nav;
    navigations_[nav->id] = nav;
    StartLoad(nav);
  }
}

void BrowserCore::FramesChanged(const std::shared_ptr<Frame>& frame) {
  if (shutdown_ || frame->detached || frame->framesToSync) return;
  frame->framesToSync = true;
  Post([this, weak = std::weak_ptr<Frame>(frame)] {
    std::shared_ptr<Frame> f = weak.lock();
    if (!f) return;
    f->framesToSync = false;
    SyncFrames(f);
  });
}

void BrowserCore::SyncFrames(const std::shared_ptr<Frame>& frame) {
  if (shutdown_ || frame->detached || !frame->document) return;
  auto self = shared_from_this();
  const std::vector<ComPtr<IHTMLElement>> elements = FrameList::Of(frame->document.Get());
  auto indexOf = [&elements](const Frame& f) {
    auto it = std::find_if(elements.begin(), elements.end(),
                           [&f](const ComPtr<IHTMLElement>& e) { return e.Get() == f.element.Get(); });
    return it - elements.begin();
  };
  // The frames of elements taken out of the document go, with whatever they were loading.
  for (const auto& child : std::vector<std::shared_ptr<Frame>>(frame->children)) {
    if (indexOf(*child) < static_cast<ptrdiff_t>(elements.size())) continue;
    RaisePanesDestroyed(*child);
    if (frame->detached || shutdown_) return;
    std::erase(frame->children, child);
    DropFrame(*child);
  }
  std::vector<std::shared_ptr<Frame>> load;
  std::vector<std::shared_ptr<Frame>> all;
  PostOrder(top_, &all);
  size_t count = all.empty() ? 0 : all.size() - 1;  // the frames of the whole page
  for (const ComPtr<IHTMLElement>& element : elements) {
    auto known = std::find_if(frame->children.begin(), frame->children.end(),
                              [&element](const auto& c) { return c->element.Get() == element.Get(); });
    if (known != frame->children.end()) {
      // A src that script changed sends the frame there.
      std::shared_ptr<Frame> child = *known;
      std::u16string src = SrcOf(element.Get(), *frame);
      if (src != child->src) {
        child->src = std::move(src);
        load.push_back(child);
      }
      continue;
    }
    if (count >= kMaxFramesPerRound) continue;
    std::shared_ptr<Frame> child = MakeChildFrame(frame, element);
    if (!child) continue;
    frame->children.push_back(child);
    ++count;
    MakePane(child);
    if (frame->detached || shutdown_) return;
    load.push_back(child);
  }
  std::stable_sort(frame->children.begin(), frame->children.end(),
                   [&indexOf](const auto& a, const auto& b) { return indexOf(*a) < indexOf(*b); });
  for (const auto& child : load) {
    LoadFrameAlone(child);
    if (frame->detached || shutdown_) return;
  }
}

void BrowserCore::LoadFrameAlone(const std::shared_ptr<Frame>& child) {
  std::shared_ptr<Frame> parent = child->parent.lock();
  if (!parent || child->detached) return;
  std::optional<LoadRequest> request = FrameRequest(parent, *child, child->src);
  // What the user asked for is never replaced by what a page asks for.
  if (!request || UserLoadWithin(child)) return;
  const std::u16string url = request->url;
  const std::u16string name = FrameName(*child);
  if (FireBeforeNavigate2(*child, url, 0, name, *request)) return;
  if (shutdown_ || child->detached || Address::Scheme(url) == u"javascript") return;
  // What a page's script loads into its frames is no step of its user's history.
  Begin(child, std::move(*request), Navigation::Kind::kNew, navNoHistory, name, -1, nullptr, /*byUser=*/false);
}

std::optional<std::u16string> SrcdocOf(IHTMLElement* element) {
  if (!element || TagOf(element) != u"IFRAME") return std::nullopt;
  com::ComVariant markup;
  if (FAILED(element->getAttribute(com::ComBstr(u"srcdoc"), 0, markup.Out())) || markup.vt != VT_BSTR)
    return std::nullopt;
  return std::u16string(markup.bstrVal ? markup.bstrVal : u"", SysStringLen(markup.bstrVal));
}

std::u16string RightsAddressOf(const Frame& frame) {
  if (frame.url != kSrcdocAddress) return frame.url;
  std::shared_ptr<Frame> parent = frame.parent.lock();
  return parent ? RightsAddressOf(*parent) : frame.url;
}

// ---- The history of frames ----

std::vector<size_t> FramePath(const Frame& frame) {
  std::vector<size_t> path;
  const Frame* f = &frame;
  for (std::shared_ptr<Frame> parent = f->parent.lock(); parent; parent = parent->parent.lock()) {
    auto it = std::find_if(parent->children.begin(), parent->children.end(),
                           [f](const std::shared_ptr<Frame>& c) { return c.get() == f; });
    if (it == parent->children.end()) return {};
    path.insert(path.begin(), static_cast<size_t>(it - parent->children.begin()));
    f = parent.get();
  }
  return path;
}

std::vector<FrameAddress> BrowserCore::FrameAddresses() const {
  std::vector<FrameAddress> out;
  std::vector<size_t> path;
  AddFrameAddresses(*top_, &path, &out);
  return out;
}

void BrowserCore::UpdateFrameHistory(const Navigation& nav, const Frame& frame, std::vector<FrameAddress> before) {
  const std::vector<size_t> path = FramePath(frame);
  if (history_.Current() < 0 || path.empty()) return;
  if (nav.kind == Navigation::Kind::kHistory) {
    if (nav.historyIndex >= 0 && static_cast<size_t>(nav.historyIndex) < history_.Size())
      history_.SetCurrent(nav.historyIndex);
    return;
  }
  if (nav.kind != Navigation::Kind::kNew) return;
  // The frame shows its new page; the frames that were inside it went with the old one.
  std::vector<FrameAddress> after;
  for (const FrameAddress& a : before)
    if (a.path.size() < path.size() || !std::equal(path.begin(), path.end(), a.path.begin())) after.push_back(a);
  after.push_back({path, frame.url});
  if (nav.flags & navNoHistory) {
    if (!history_.At(history_.Current()).frames.empty()) history_.SetCurrentFrames(std::move(after));
    return;
  }
  History::Entry entry = history_.At(history_.Current());
  entry.frames = std::move(after);
  history_.SetCurrentFrames(std::move(before));
  history_.Add(std::move(entry));
}

bool BrowserCore::GoWithinPage(int index) {
  auto self = shared_from_this();
  std::vector<std::pair<std::shared_ptr<Frame>, std::u16string>> moves;
  std::vector<size_t> path;
  FindFrameMoves(*top_, &path, history_.At(index).frames, &moves);
  if (moves.empty()) return false;
  for (const auto& [frame, url] : moves) {
    std::shared_ptr<Frame> parent = frame->parent.lock();
    if (frame->detached || !parent) continue;
    LoadRequest request;
    request.url = url;
    request.referrer = Referrer(parent->url, url);
    const std::u16string name = FrameName(*frame);
    if (FireBeforeNavigate2(*frame, url, 0, name, request)) continue;
    if (shutdown_) break;
    if (frame->detached) continue;
    Begin(frame, std::move(request), Navigation::Kind::kHistory, 0, name, index, nullptr, /*byUser=*/true);
  }
  return true;
}

}  // namespace zelora::html
