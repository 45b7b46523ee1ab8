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
std::optional<LoadRequest> FrameRequest(const std::shared_ptr<Frame>& parent, const Frame& child) {
  if (child.src.empty() || child.depth > kMaxFrameDepth) return std::nullopt;
  std::u16string url = Address::Normalize(child.src);
  if (url.empty()) return std::nullopt;
  // A page shows no local file, and a local page none from outside its own folder.
  if (Address::Scheme(url) == u"file" && !Origin::InFolderOf(url, parent->url)) return std::nullopt;
  for (std::shared_ptr<Frame> f = parent; f; f = f->parent.lock())
    if (Address::WithoutFragment(f->url) == Address::WithoutFragment(url)) return std::nullopt;
  LoadRequest request;
  request.url = url;
  request.referrer = Referrer(parent->url, url);
  return request;
}

// A frame element's src as an address resolved against its page.
std::u16string SrcOf(IHTMLElement* element, const Frame& parent) {
  std::u16string src = Text(As<IHTMLFrameBase>(element).Get(), &IHTMLFrameBase::get_src);
  if (Document* d = Document::From(parent.document.Get()); d && !src.empty()) src = d->Resolve(src);
  return src;
}

std::u16string FrameName(const Frame& frame) {
  return Text(As<IHTMLFrameBase>(frame.element.Get()).Get(), &IHTMLFrameBase::get_name);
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
    std::optional<LoadRequest> request = FrameRequest(frame, *child);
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
  std::optional<LoadRequest> request = FrameRequest(parent, *child);
  // What the user asked for is never replaced by what a page asks for.
  if (!request || UserLoadWithin(child)) return;
  const std::u16string url = request->url;
  const std::u16string name = FrameName(*child);
  if (FireBeforeNavigate2(*child, url, 0, name, *request)) return;
  if (shutdown_ || child->detached || Address::Scheme(url) == u"javascript") return;
  Begin(child, std::move(*request), Navigation::Kind::kNew, 0, name, -1, nullptr, /*byUser=*/false);
}

}  // namespace zelora::html
