#include "dax/com/Collector.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "dax/com/BrowserEventSink.h"
#include "dax/com/FrameMemory.h"
#include "dax/com/HighlightColor.h"
#include "dax/com/VisitedUrlList.h"
#include "dax/model/DaxCollection.h"
#include "dax/model/ElementAttributes.h"
#include "win/display.h"
#include "dax/com/HTMLDocEvents.h"
#include "dax/com/HTMLElementEvents.h"
#include "dax/com/HTMLWindowEvents.h"
#include "dax/document/CollectAccesskeysIterator.h"
#include "dax/document/CollectLinksIterator.h"
#include "dax/document/CollectRangeIterator.h"
#include "dax/document/FormSubmission.h"
#include "dax/document/LongRunBreaker.h"
#include "dax/document/PlayIterator.h"
#include "dax/document/SearchIterator.h"
#include "dax/document/ZelDom.h"
#include "dax/model/NodeObject.h"
#include "dax/model/NodeOrdinal.h"
#include "dax/model/NodeProxy.h"
#include "dax/model/ZelTreeJumper.h"
#include "html/events.h"
#include "html/browser.h"
#include "win/time.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

// Sets a flag for the life of a scope.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }

 private:
  bool& flag_;
};

// The positions a collection of the whole page breaks up at once (LongRunBreaker.h): its first chunks need
// no more, and the rest is broken up just ahead of the collection.
constexpr long kBreakAtOnce = 1024;

}  // namespace

CCollector::CCollector(IWebBrowser2* browser, CDaxSettings* settings) : browser_(browser), settings_(settings) {
  ++LiveCores();
  if (browser_) sink_ = new CBrowserEventSink(browser_, this);
}

CCollector::~CCollector() {
  stepping_ = false;
  DestroyDocuments();
  CWorkItem* pending = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    pending = std::exchange(pending_, nullptr);
    pendingAbort_ = false;
    busy_ = false;
  }
  delete pending;
  delete std::exchange(running_, nullptr);
  DeleteDoomed();
  if (sink_) {
    sink_->Disconnect();
    std::exchange(sink_, nullptr)->Release();
  }
  if (--LiveCores() == 0) {
    // The addresses are remembered for as long as any browser object lives in the process.
    CVisitedUrlList::The().Clear();
    CFrameMemory::The().Clear();
  }
}

// ---- Work ------------------------------------------------------------------------------------------------------

CWorkItem* CCollector::TakePending(bool* abort) {
  std::lock_guard<std::mutex> hold(lock_);
  *abort = std::exchange(pendingAbort_, false);
  return std::exchange(pending_, nullptr);
}

bool CCollector::QueueWorkItem(CWorkItem* item) {
  CWorkItem* superseded = nullptr;
  bool wasBusy = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    superseded = std::exchange(pending_, item);
    pendingAbort_ = item == nullptr;  // a null item queues the abort marker
    wasBusy = std::exchange(busy_, true);
  }
  delete superseded;  // it never ran; deleted outside the lock, so its destructor may queue again
  if (owner_) owner_->_FireRunRequest(0);
  return wasBusy;
}

long CCollector::Abort() {
  if (!IsWorkInProgress()) return 0;
  QueueWorkItem(nullptr);
  return 0;
}

bool CCollector::IsWorkInProgress() const {
  std::lock_guard<std::mutex> hold(lock_);
  return busy_;
}

void CCollector::Run() {
  if (inRun_) return;  // entered from an event this Run raised: the outer Run sees the new work
  FlagScope running(inRun_);
  const int64_t deadline = zelora::win::ProcessClockMs() + kSliceMs;
  long result = CWorkItem::kMoreWork;
  long delay = 0;
  for (;;) {
    bool abort = false;
    CWorkItem* next = TakePending(&abort);
    while (!next && !abort && running_ && result == CWorkItem::kMoreWork && delay == 0 && CanStep(running_) &&
           zelora::win::ProcessClockMs() < deadline) {
      try {
        FlagScope step(stepping_);
        result = running_->Step();
        if (running_) delay = running_->Delay();
      } catch (const CDomException& e) {
        FireError(ErrorFromException(e));
        result = CWorkItem::kFinished;
      }
      if (!doomed_.empty()) {
        // The documents were destroyed during the step: the item goes first, then the models it pointed into.
        delete std::exchange(running_, nullptr);
        DeleteDoomed();
        result = CWorkItem::kFinished;
      }
      next = TakePending(&abort);
    }
    if (!next && !abort && running_ && result == CWorkItem::kMoreWork && CanStep(running_)) {
      // The slice is used up, or the item asked for a delay: it goes on at the next Run.
      if (owner_) owner_->_FireRunRequest(static_cast<INT>(running_->Delay()));
      return;
    }
    // The running item is finished, failed or superseded (any step result but kMoreWork ends it).
    delete std::exchange(running_, nullptr);
    if (!next) {
      std::lock_guard<std::mutex> hold(lock_);
      next = std::exchange(pending_, nullptr);
      pendingAbort_ = false;
      busy_ = next != nullptr;
    }
    if (!next) return;
    running_ = next;
    result = CWorkItem::kMoreWork;
    delay = 0;  // the new item's own pace, not the old one's
  }
}

// ---- Documents -------------------------------------------------------------------------------------------------

bool CCollector::HasDocuments() const {
  if (doms_.empty()) return false;
  return browser_ ? sink_ && sink_->IsPageComplete() : true;
}

bool CCollector::CanStep(const CWorkItem* item) const { return !item->NeedsDocuments() || HasDocuments(); }

long CCollector::DestroyDocuments() {
  Abort();
  // Work still held can never step again; it goes before the models it points into (not while it steps).
  if (!stepping_) {
    bool abort = false;
    delete TakePending(&abort);
    if (abort) {
      std::lock_guard<std::mutex> hold(lock_);
      pendingAbort_ = true;  // the next Run clears busy
    }
    delete std::exchange(running_, nullptr);
  }
  if (pendingSubmit_.View().empty()) submissionPending_ = false;
  // While a step runs, its item may still use the models: they go when the step has returned.
  doomed_.insert(doomed_.end(), doms_.rbegin(), doms_.rend());
  doomedDocuments_.insert(doomedDocuments_.end(), documents_.rbegin(), documents_.rend());
  doms_.clear();
  documents_.clear();
  if (!stepping_) DeleteDoomed();
  frameSet_ = false;
  currentFrame_ = 0;
  pageAddress_ = CDaxString();
  markSet_ = false;
  return 0;
}

bool CCollector::AddDocument(IHTMLDocument2* document) {
  if (!document) return false;
  CFrameRecord record;
  record.document = document;
  try {
    auto dom = std::make_unique<CZelDom>(record, static_cast<long>(doms_.size()), this, settings_);
    documents_.push_back(document);
    document->AddRef();
    doms_.push_back(dom.release());
    return true;
  } catch (const CDomException&) {
    return false;
  }
}

long CCollector::GetCurrentDocument(CZelDom*& dom) const {
  dom = nullptr;
  if (!HasDocuments() || currentFrame_ < 0 || currentFrame_ >= GetNumberOfDocuments()) return DAXERR_NoDocument;
  dom = doms_[static_cast<size_t>(currentFrame_)];
  return 0;
}

CZelDom* CCollector::GetDocument(long index) const {
  return index >= 0 && index < GetNumberOfDocuments() ? doms_[static_cast<size_t>(index)] : nullptr;
}

CZelDom* CCollector::FindDocument(IHTMLDocument2* document) {
  if (!document) return nullptr;
  for (size_t i = 0; i < documents_.size(); ++i)
    if (documents_[i] == document) return doms_[i];
  ComPtr<IUnknown> identity;
  if (FAILED(document->QueryInterface(IID_IUnknown, identity.OutVoid()))) return nullptr;
  for (size_t i = 0; i < documents_.size(); ++i)
    if (ComPtr<IUnknown>(documents_[i]).IsSameObject(identity.Get())) return doms_[i];
  return nullptr;
}

long CCollector::ValidateFrame(long index) const {
  if (!HasDocuments()) return DAXERR_NoDocument;
  if (index < 0 || index >= GetNumberOfDocuments()) return DAXERR_BadFrameNumber;
  return 0;
}

long CCollector::SetCurrentFrame(long index) {
  if (long code = ValidateFrame(index)) return code;
  if (index != currentFrame_) {
    markSet_ = false;
    currentFrame_ = index;
  }
  return 0;
}

long CCollector::NextFrame(long direction) {
  long index = currentFrame_;
  if (direction == DAXNAV_NEXT)
    ++index;
  else if (direction == DAXNAV_PREVIOUS)
    --index;
  else
    return DAXERR_Internal_Fail;
  if (index < 0) index = GetNumberOfDocuments() - 1;
  if (index >= GetNumberOfDocuments()) index = 0;
  return SetCurrentFrame(index);
}

long CCollector::SetCurrentFrameByName(const CDaxString& target) {
  if (!HasDocuments()) return DAXERR_NoDocument;
  for (size_t i = 0; i < documents_.size(); ++i) {
    ComPtr<IHTMLWindow2> window;
    ComBstr name;
    if (FAILED(documents_[i]->get_parentWindow(window.Out())) || !window || FAILED(window->get_name(name.Out())))
      continue;
    if (name.View() == target.View()) return SetCurrentFrame(static_cast<long>(i));
  }
  return 0;
}

// ---- Events ----------------------------------------------------------------------------------------------------

void CCollector::FireError(long daxerr) {
  if (owner_) owner_->_FireError(static_cast<DAXERR>(daxerr));
}

void CCollector::FireKeyEvent(UINT message, IDispatch* event) {
  if (owner_) owner_->_FireConsoleEvent(message == 0x100 ? DAXEVENT_KeyDown : DAXEVENT_KeyUp, event);
}

void CCollector::FireMouseClick(IDispatch* event) {
  if (owner_) owner_->_FireConsoleEvent(DAXEVENT_MouseClick, event);
}

void CCollector::FireMouseDown(IDispatch* event) {
  if (owner_) owner_->_FireConsoleEvent(DAXEVENT_MouseDown, event);
}

void CCollector::FireMouseUp(IDispatch* event) {
  if (owner_) owner_->_FireConsoleEvent(DAXEVENT_MouseUp, event);
}

void CCollector::FireMouseMove(IDispatch* event) {
  if (owner_) owner_->_FireConsoleEvent(DAXEVENT_MouseMove, event);
}

void CCollector::FireNewDocuments(const CDaxString& address) {
  if (!owner_) return;
  ComBstr url(address.View());
  owner_->_FireNewDocuments(url);
}

void CCollector::FirePacketsReady(long cookie, IDispatch* collection, long flags) {
  if (owner_) owner_->_FirePacketsReady(static_cast<INT>(cookie), collection, static_cast<INT>(flags));
}

void CCollector::FireNewPOR() {
  if (owner_) owner_->_FireBrowserEvent(DAXEVENT_NewPOR);
}

void CCollector::FireLocalNavigation() {
  if (owner_) owner_->_FireBrowserEvent(DAXEVENT_LocalNavigation);
  SavePageState();
}

void CCollector::FireUnload() {
  if (owner_) owner_->_FireBrowserEvent(DAXEVENT_Unload);
}

void CCollector::FireWindowClosing() {
  if (owner_) owner_->_FireBrowserEvent(DAXEVENT_WindowClosing);
}

void CCollector::FireSpeakEmbedded(HWND window) {
  if (owner_) owner_->_FireSpeakEmbedded(static_cast<LONG>(reinterpret_cast<intptr_t>(window)));
}

void CCollector::FireMoveWindow(long x, long y) {
  if (owner_) owner_->_FireMoveWindow(x, y);
}

void CCollector::FireResizeWindow(long width, long height) {
  if (owner_) owner_->_FireResizeWindow(width, height);
}

void CCollector::FireSelectChange() {
  if (owner_) owner_->_FireSelectChange();
}

void CCollector::ReportException(const CDomException& e) { FireError(ErrorFromException(e)); }

// ---- State -----------------------------------------------------------------------------------------------------


void CCollector::ApplyMetaRefresh(bool afterLoad) {
  const long value = settings_ ? settings_->GetInt(AUTO_META_REFRESH_VAL) : 0;
  bool reload = false;
  try {
    for (CZelDom* dom : doms_)
      if ((reload = dom->HandleMetaRefresh(value))) break;
  } catch (const CDomException&) {
    return;
  }
  // After a load the page's own refresh is in place (its preparation installed it for this load): a refresh due
  // is carried out by it at the period in force, never by reloading at once, which would load the page again and
  // again. A new period from the host reloads the page once.
  if (afterLoad && !reload) {
    refreshRequested_ = false;
    return;
  }
  if ((reload || refreshRequested_) && browser_) browser_->Refresh();
  if (reload || refreshRequested_) refreshRequested_ = false;
}

// ---- Operations on the current document ------------------------------------------------------------------------

long CCollector::RenderJump(IDispatch** collection, long direction, long unit) {
  return OnCurrentDocument([&](CZelDom* dom) {
    highlightStyle_ = unit == DAXUNIT_CHARACTER ? 1 : 0;
    *collection = dom->RenderJump(direction, unit);
    if (!*collection) DAX_THROW_HERE();
    return 0L;
  });
}

long CCollector::RenderATRJump(IDispatch** collection, long direction) {
  return OnCurrentDocument([&](CZelDom* dom) {
    highlightStyle_ = 0;
    *collection = dom->RenderATRJump(direction);
    if (!*collection) DAX_THROW_HERE();
    return 0L;
  });
}

long CCollector::MovePorToRenderable() {
  return OnCurrentDocument([](CZelDom* dom) {
    dom->MoveToRenderable();
    return 0L;
  });
}

long CCollector::MovePorToUndoJump() {
  return OnCurrentDocument([](CZelDom* dom) { return dom->UndoJump(); });
}

long CCollector::JumpSelectOption(long direction) {
  return OnCurrentDocument([&](CZelDom* dom) {
    dom->JumpSelectOption(direction);
    return 0L;
  });
}

long CCollector::SetTableReadingMode(bool on) {
  return OnCurrentDocument([&](CZelDom* dom) {
    if (dom->IsTableReading() != on) dom->SetATRMode(on);
    return 0L;
  });
}

long CCollector::SetTableReadingRoam(bool on) {
  return OnCurrentDocument([&](CZelDom* dom) {
    if (!dom->IsTableReading()) return static_cast<long>(DAXERR_NotInATRMode);
    dom->SetATRRoam(on);
    return 0L;
  });
}

long CCollector::ActivateLink(long keyCombination) {
  return OnCurrentDocument([&](CZelDom* dom) {
    INodeObject* node = dom->GetPORNode();
    const auto keys = static_cast<DAXKEY_COMBO>(keyCombination);
    if (!node->IsActivateable(keys)) throw CDomException(2);
    node->Activate(keys);
    return 0L;
  });
}

long CCollector::SetMark() {
  return OnCurrentDocument([&](CZelDom* dom) {
    markPosition_ = dom->GetPOR();
    markOffset_ = dom->GetPOROffset();
    markSet_ = true;
    return 0L;
  });
}

long CCollector::QueueOnCurrent(CWorkItem* (*make)(CZelDom*, long, CCollector*), long cookie) {
  return OnCurrentDocument([&](CZelDom* dom) {
    QueueWorkItem(make(dom, cookie, this));
    return 0L;
  });
}

long CCollector::CollectAllAsync(long cookie) {
  return QueueOnCurrent(
      [](CZelDom* dom, long c, CCollector* core) -> CWorkItem* {
        auto breaker = std::make_unique<CLongRunBreaker>(dom);
        breaker->Advance(kBreakAtOnce);
        CNodeSelector end = dom->GetBodyNode();
        end.SetAtEnd(true);
        return new CCollectRangeIterator(dom, c, core, dom->GetBodyNode(), 0, end, -1, std::move(breaker));
      },
      cookie);
}

long CCollector::CollectLinksAsync(long cookie) {
  return QueueOnCurrent(
      [](CZelDom* dom, long c, CCollector* core) -> CWorkItem* { return new CCollectLinksIterator(dom, c, core); },
      cookie);
}

long CCollector::CollectAccesskeysAsync(long cookie) {
  return QueueOnCurrent(
      [](CZelDom* dom, long c, CCollector* core) -> CWorkItem* {
        return new CCollectAccesskeysIterator(dom, c, core);
      },
      cookie);
}

long CCollector::PlayBegin(long cookie, long fromWhere) {
  highlightStyle_ = 0;
  return OnCurrentDocument([&](CZelDom* dom) {
    if (dom->IsEmptyPage()) return static_cast<long>(DAXERR_EmptyPage);
    QueueWorkItem(new CPlayIterator(dom, cookie, this, fromWhere, dom->GetPOR(), dom->GetPOROffset()));
    return 0L;
  });
}

long CCollector::RenderSearchAsync(long cookie, const CDaxString& text, long direction, bool matchCase,
                                   bool firstSearch) {
  return OnCurrentDocument([&](CZelDom* dom) {
    if (dom->IsTableReading()) return static_cast<long>(DAXERR_InATRMode);
    QueueWorkItem(new CSearchIterator(cookie, dom, this, dom->GetPOR(), dom->GetPOROffset(), text, direction,
                                      matchCase, firstSearch));
    return 0L;
  });
}

// ---- Discovery of the page's documents, the browser-control sink, visited addresses and frame memory ---------

namespace {

// One document found on the page, with references to what the frame record names.
struct FoundFrame {
  ComPtr<IHTMLDocument2> document;
  CDaxString caption;
  CDaxString longdesc;
  ComPtr<IHTMLDocument2> parent;
  ComPtr<IHTMLElement> element;  // the IFRAME element
};

constexpr int kMaxFrameDepth = 16;

// The top document has no address: discovery fails with -1.
enum NoLocation { kNoLocation };

// The frame element's caption (its title, else its name) and long description, and the document of its
// browser; false when the frame shows no document.
bool ReadFrameElement(IDispatch* item, FoundFrame* frame, ComPtr<IHTMLElement>* element) {
  ComPtr<IWebBrowser2> browser;
  ComPtr<IDispatch> dispatch;
  if (!item || FAILED(item->QueryInterface(IID_IHTMLElement, element->OutVoid())) || !*element) DAX_THROW_HERE();
  if (FAILED(item->QueryInterface(IID_IWebBrowser2, browser.OutVoid())) || !browser ||
      FAILED(browser->get_Document(dispatch.Out())) || !dispatch ||
      FAILED(dispatch->QueryInterface(IID_IHTMLDocument2, frame->document.OutVoid())) || !frame->document)
    return false;
  if (!GetElementAttributeString(element->Get(), CDaxString(u"title"), frame->caption) ||
      frame->caption.View().empty())
    GetElementAttributeString(element->Get(), CDaxString(u"name"), frame->caption);
  GetElementAttributeString(element->Get(), CDaxString(u"longdesc"), frame->longdesc);
  return true;
}

// Depth-first in document order: a frameset gives its frames' documents, each followed by the documents
// nested in it; any other document gives itself, then the documents of its inline frames.
void CollectFrames(const FoundFrame& record, std::vector<FoundFrame>* out, bool* frameSet, int depth) {
  ComPtr<IHTMLDocument3> document3;
  if (FAILED(record.document->QueryInterface(IID_IHTMLDocument3, document3.OutVoid())) || !document3)
    throw CDomException(DAXERR_DocCreateFail);
  CDaxCollection frames(document3.Get(), CDaxString(u"FRAME"));
  if (frames.GetLength() > 0) {
    do {
      ComPtr<IDispatch> item(ComPtr<IDispatch>::Adopt(frames.GetItem()));
      FoundFrame child;
      ComPtr<IHTMLElement> element;
      if (!ReadFrameElement(item.Get(), &child, &element) || depth >= kMaxFrameDepth) continue;
      child.parent = record.document;
      CollectFrames(child, out, frameSet, depth + 1);
    } while (frames.MoveNext());
    return;
  }
  out->push_back(record);
  CDaxCollection iframes(document3.Get(), CDaxString(u"IFRAME"));
  if (iframes.GetLength() == 0) return;
  *frameSet = true;
  do {
    ComPtr<IDispatch> item(ComPtr<IDispatch>::Adopt(iframes.GetItem()));
    FoundFrame child;
    ComPtr<IHTMLElement> element;
    if (!ReadFrameElement(item.Get(), &child, &element) || depth >= kMaxFrameDepth) continue;
    child.parent = record.document;
    child.element = element;
    CollectFrames(child, out, frameSet, depth + 1);
  } while (iframes.MoveNext());
}

// The COM identity of a document (null when it has none).
ComPtr<IUnknown> DocumentIdentity(IHTMLDocument2* document) {
  ComPtr<IUnknown> identity;
  if (document) document->QueryInterface(IID_IUnknown, identity.OutVoid());
  return identity;
}

}  // namespace

CCollector::Shown CCollector::CompareWithDiscovered() {
  if (!browser_ || !topDocument_) return Shown::kOther;
  try {
    ComPtr<IDispatch> dispatch;
    FoundFrame top;
    ComPtr<IHTMLLocation> location;
    ComBstr href;
    if (FAILED(browser_->get_Document(dispatch.Out())) || !dispatch ||
        FAILED(dispatch->QueryInterface(IID_IHTMLDocument2, top.document.OutVoid())) || !top.document ||
        FAILED(top.document->get_location(location.Out())) || !location || FAILED(location->get_href(href.Out())) ||
        href.View() != discoveredAddress_.View() || DocumentIdentity(top.document.Get()).Get() != topDocument_.Get())
      return Shown::kOther;
    std::vector<FoundFrame> found;
    bool frameSet = false;
    CollectFrames(top, &found, &frameSet, 0);
    if (found.size() != discovered_.size()) return Shown::kSameTop;
    for (size_t i = 0; i < found.size(); ++i)
      if (DocumentIdentity(found[i].document.Get()).Get() != discovered_[i].Get()) return Shown::kSameTop;
    return Shown::kSame;
  } catch (const CDomException&) {
    return Shown::kOther;
  }
}

// ---- Reading position, where am I, mark and selection, event masks, forms, page events ---------------------

namespace {

// A new node handle on a proxy at the position; throws when the handle cannot be made.
IDispatch* HandleAt(const CNodeSelector& position) {
  auto* proxy = new CNodeProxy(position);
  IDispatch* handle = proxy->GetDispatch();
  if (!handle) {
    delete proxy;
    DAX_THROW_HERE();
  }
  return handle;
}

// The event's source element as a position of the model; throws when there is none.
CNodeSelector SourceOf(CZelDom* dom, IHTMLEventObj* event) {
  ComPtr<IHTMLElement> source;
  ComPtr<IHTMLDOMNode> node;
  if (!event || FAILED(event->get_srcElement(source.Out())) || !source || FAILED(source->QueryInterface(node.Out())) ||
      !node)
    DAX_THROW_HERE();
  return CNodeSelector(dom, node);
}

}  // namespace

int& CCollector::LiveCores() {
  static int count = 0;
  return count;
}

void CCollector::DeleteDoomed() {
  std::vector<CZelDom*> doms;
  std::vector<IHTMLDocument2*> documents;
  doms.swap(doomed_);
  documents.swap(doomedDocuments_);
  for (CZelDom* dom : doms) delete dom;
  for (IHTMLDocument2* document : documents)
    if (document) document->Release();
}

long CCollector::CreateDocuments() {
  if (!browser_ || !sink_ || !sink_->IsPageComplete()) return DAXERR_NoDocument;
  markSet_ = false;
  discovered_.clear();
  topDocument_ = nullptr;
  long result = 0;
  try {
    ComPtr<IDispatch> dispatch;
    FoundFrame top;
    ComPtr<IHTMLDocument3> top3;
    if (FAILED(browser_->get_Document(dispatch.Out())) || !dispatch ||
        FAILED(dispatch->QueryInterface(IID_IHTMLDocument2, top.document.OutVoid())) || !top.document ||
        FAILED(top.document->QueryInterface(IID_IHTMLDocument3, top3.OutVoid())) || !top3)
      throw CDomException(DAXERR_DocCreateFail);
    const bool hasFrames = CDaxCollection(top3.Get(), CDaxString(u"FRAME")).GetLength() > 0;
    std::vector<FoundFrame> found;
    bool frameSet = false;
    CollectFrames(top, &found, &frameSet, 0);
    topDocument_ = DocumentIdentity(top.document.Get());
    for (const FoundFrame& frame : found) discovered_.push_back(DocumentIdentity(frame.document.Get()));
    for (const FoundFrame& frame : found) {
      CFrameRecord record;
      record.document = frame.document.Get();
      record.title = frame.caption;
      record.longdesc = frame.longdesc;
      record.parentDocument = frame.parent.Get();
      record.frameElement = frame.element.Get();
      try {
        auto dom = std::make_unique<CZelDom>(record, static_cast<long>(doms_.size()), this, settings_);
        documents_.push_back(frame.document.Get());
        frame.document->AddRef();
        doms_.push_back(dom.release());
      } catch (const CDomException&) {
        if (!frame.parent) throw;
      }
    }
    frameSet_ = hasFrames || frameSet || doms_.size() > 1;
    ComPtr<IHTMLLocation> location;
    ComBstr href;
    if (FAILED(top.document->get_location(location.Out())) || !location || FAILED(location->get_href(href.Out())))
      throw kNoLocation;
    pageAddress_ = CDaxString(href.View());
    discoveredAddress_ = pageAddress_;
    ComBstr title;
    pageTitle_ = SUCCEEDED(top.document->get_title(title.Out())) ? CDaxString(title.View()) : CDaxString(u"");
    ComPtr<IHTMLWindow2> window;
    if (FAILED(top.document->get_parentWindow(window.Out())) || !window) throw CDomException(DAXERR_DocCreateFail);
  } catch (const CDomException& e) {
    result = ErrorFromException(e);
  } catch (NoLocation) {
    result = -1;
  }
  // Whatever failed leaves the core without documents.
  if (result || doms_.empty()) {
    DestroyDocuments();
    if (result) {
      discovered_.clear();
      topDocument_ = nullptr;
    }
  } else {
    long frame = 0;
    if (CFrameMemory::The().Lookup(pageAddress_, &frame) && ValidateFrame(frame) == 0) currentFrame_ = frame;
    if (submissionPending_) RunPendingSubmission();
  }
  historyNavigation_ = false;
  SetHighlightColor(GetSysColor(COLOR_HIGHLIGHT));
  return result;
}

void CCollector::AddVisitedUrl(const CDaxString& address) { CVisitedUrlList::The().Add(address); }

bool CCollector::IsVisitedUrl(const CDaxString& url) const { return CVisitedUrlList::The().Contains(url); }

bool CCollector::GetNodeSelectorFromHandle(IDispatch* handle, CNodeSelector& position) {
  ComPtr<IDaxNode> node;
  ComPtr<IDispatch> selectorFace;
  ComPtr<IDaxNodeSelector> selector;
  ComPtr<IUnknown> adaptee;
  if (!handle || FAILED(handle->QueryInterface(node.Out())) || !node ||
      FAILED(node->get_NodeSelector(selectorFace.Out())) || !selectorFace ||
      FAILED(selectorFace->QueryInterface(selector.Out())) || !selector ||
      FAILED(selector->get_Adaptee(adaptee.Out())) || !adaptee)
    return false;
  CNodeSelector* found = zelora::com::ImplementationOf<CNodeSelector>(adaptee, IID_NodeSelectorPrivate);
  if (!found) return false;
  position = *found;
  return true;
}

long CCollector::GetPOR(IDispatch** node, long* offset) {
  return OnCurrentDocument([&](CZelDom* dom) {
    *node = HandleAt(dom->GetPOR());
    *offset = dom->GetPOROffset();
    return 0L;
  });
}

long CCollector::SetPOR(IDispatch* node, long offset) {
  return OnCurrentDocument([&](CZelDom* dom) {
    CNodeSelector position;
    if (!GetNodeSelectorFromHandle(node, position)) return static_cast<long>(DAXERR_Internal_Fail);
    ComPtr<IDaxNode> handle;
    ComBstr rendering;
    if (position.GetDocument() != dom || FAILED(node->QueryInterface(handle.Out())) ||
        FAILED(handle->Render(rendering.Out())) || !rendering.Get())
      return static_cast<long>(DAXERR_BadNode);
    if (offset < 0) return static_cast<long>(DAXERR_BadOffset);
    const long last = static_cast<long>(rendering.View().size()) - 1;
    dom->SetPOR(position);
    dom->SetPOROffset(std::max(0L, std::min(offset, last)));
    return 0L;
  });
}

long CCollector::ResetPOR(long direction) {
  return OnCurrentDocument([&](CZelDom* dom) {
    const CZelTreeJumper start(dom->RootPosition());
    try {
      CZelTreeJumper q(start);
      if (direction == DAXNAV_PREVIOUS) {
        q.MovePrev();
      } else if (direction == DAXNAV_NEXT) {
        q.MoveNext();
      } else if (direction == DAXNAV_LAST) {
        CZelTreeWalker last(dom->GetBodyNode());
        while (last.MoveLastChild(false))
          while (CNodeSelector::IsTextNode(last.GetNode()) && last.MovePrevSibling(false)) {
          }
        q = CZelTreeJumper(last);
      }
      if (direction == DAXNAV_FIRST || direction == DAXNAV_NEXT)
        q.ForwardToRenderable();
      else
        q.BackToRenderable();
      dom->SetPOR(q);
    } catch (const CDomException&) {
      dom->SetPOR(start);
    }
    return 0L;
  });
}

long CCollector::SetPORFromOrdinal(const CNodeOrdinal& ordinal, bool& found) {
  found = false;
  return OnCurrentDocument([&](CZelDom* dom) {
    found = dom->SetPORFromOrdinal(ordinal);
    return 0L;
  });
}

long CCollector::MovePorToSelection() {
  const long code = OnCurrentDocument([&](CZelDom* dom) {
    CNodeSelector start = dom->GetMouseDownPosition(), end = dom->GetMouseUpPosition();
    long startOffset = dom->GetMouseDownOffset(), endOffset = dom->GetMouseUpOffset();
    if (!start.IsPlaced()) DAX_THROW_HERE();
    if (end.IsPlaced()) OrderPositions(start, startOffset, end, endOffset);
    dom->SetPOR(start);
    dom->SetPOROffset(startOffset);
    return 0L;
  });
  if (code == 0) FireNewPOR();
  return code;
}

long CCollector::GetActivateableNode(IDispatch** node) {
  return OnCurrentDocument([&](CZelDom* dom) {
    std::unique_ptr<INodeObject> found = dom->GetPORNode()->GetActivateableNode();
    if (!found) return 0L;  // nothing activatable: no handle
    IDispatch* handle = found->GetNodeSelector()->GetDispatch();
    if (!handle) DAX_THROW_HERE();
    found.release();  // the handle holds the proxy now
    *node = handle;
    return 0L;
  });
}

long CCollector::RenderWhereAmI(CDaxString& text) {
  return OnCurrentDocument([&](CZelDom* dom) {
    INodeObject* node = dom->GetPORNode();
    const CNodeSelector por = dom->GetPOR();
    const bool same = lastWhereAmI_.IsPlaced() && por.IsEqual(lastWhereAmI_);
    terse_ = same ? !terse_ : true;
    text = node->WhereAmI(terse_ ? 1 : 0);
    if (frameSet_ && settings_) {
      CDaxString message;
      if (terse_)
        message.FormatMessage(settings_->GetMessage(DAXMSG_WAIFRAME).CStr(), currentFrame_ + 1);
      else
        message.FormatMessage(settings_->GetMessage(DAXMSG_FRAME_ANNOUNCE).CStr(), currentFrame_ + 1,
                              GetNumberOfDocuments());
      text += CDaxString(u"\n") + message;
    }
    lastWhereAmI_ = por;
    return 0L;
  });
}

long CCollector::CoveringTitle(IDispatch* node, CDaxString& title) {
  return OnCurrentDocument([&](CZelDom*) {
    CNodeSelector position;
    if (!GetNodeSelectorFromHandle(node, position)) return static_cast<long>(DAXERR_Internal_Fail);
    title = CDaxString();
    CZelTreeWalker walker(position);
    if (!CNodeSelector::IsTextNode(position.GetNode())) {
      do {
        CDaxString value;
        if (walker.GetAttributeString(CDaxString(u"title"), value) && !value.View().empty()) {
          title = value;
          return 0L;
        }
      } while (walker.MoveParent(false));
      return 0L;
    }
    long covering = 0;
    if (position.IsAncestorTag(DAX_A))
      covering = DAX_A;
    else if (position.IsAncestorTag(DAX_ACRONYM))
      covering = DAX_ACRONYM;
    else if (position.IsInsideAbbr())
      covering = DAX_ABBR;
    if (!covering) return 0L;
    while (walker.GetTagEnum() != covering)
      if (!walker.MoveParent(false)) return 0L;
    walker.SetAtEnd(false);
    CNodeProxy element(walker);
    title = element.Render();
    return 0L;
  });
}

void CCollector::OrderPositions(CNodeSelector& first, long& firstOffset, CNodeSelector& second, long& secondOffset) {
  const CNodeOrdinal a(first), b(second);
  const int order = a.Compare(b);
  if (order > 0 || (order == 0 && firstOffset > secondOffset)) {
    std::swap(first, second);
    std::swap(firstOffset, secondOffset);
  }
}

long CCollector::CollectMarkAsync(long cookie) {
  return OnCurrentDocument([&](CZelDom* dom) {
    if (!markSet_) return static_cast<long>(DAXERR_NoMark);
    CNodeSelector start = markPosition_, end = dom->GetPOR();
    long startOffset = markOffset_, endOffset = dom->GetPOROffset();
    OrderPositions(start, startOffset, end, endOffset);
    ComPtr<IHTMLTxtRange> range;
    range.Attach(dom->SetSelection(start, std::max(0L, startOffset), end, std::max(0L, endOffset)));
    if (range) range->select();
    QueueWorkItem(new CCollectRangeIterator(dom, cookie, this, start, startOffset, end, endOffset));
    return 0L;
  });
}

long CCollector::CollectSelectionAsync(long cookie) {
  return OnCurrentDocument([&](CZelDom* dom) {
    CNodeSelector start = dom->GetMouseDownPosition(), end = dom->GetMouseUpPosition();
    long startOffset = dom->GetMouseDownOffset(), endOffset = dom->GetMouseUpOffset();
    if (!start.IsPlaced() || !end.IsPlaced()) DAX_THROW_HERE();
    OrderPositions(start, startOffset, end, endOffset);
    QueueWorkItem(new CCollectRangeIterator(dom, cookie, this, start, startOffset, end, endOffset));
    return 0L;
  });
}

bool CCollector::SetSelection(IDispatch* begin, long beginOffset, IDispatch* end, long endOffset) {
  CNodeSelector first, second;
  if (!GetNodeSelectorFromHandle(begin, first) || !GetNodeSelectorFromHandle(end, second)) return false;
  return OnCurrentDocument([&](CZelDom* dom) {
    ComPtr<IHTMLTxtRange> range;
    range.Attach(dom->SetSelection(first, beginOffset, second, endOffset));
    if (!range || FAILED(range->select())) DAX_THROW_HERE();
    return 0L;
  }) == 0;
}

bool CCollector::CollectEventHandlers(long& mask) {
  return OnCurrentDocument([&](CZelDom* dom) { return dom->GetPOR().CollectEventMask(mask) ? 0L : -1L; }) == 0;
}

namespace {

// The element at the POR: a text node's parent.
CZelTreeWalker EventMaskElement(CZelDom* dom) {
  CZelTreeWalker element(dom->GetPOR());
  if (CNodeSelector::IsTextNode(element.GetNode()) && !element.MoveParent(false)) DAX_THROW_HERE();
  return element;
}

const CDaxString& EventMaskName() {
  static const CDaxString name(u"ORVDAX_EVENT_MASK");
  return name;
}

}  // namespace

bool CCollector::GetActivateableEvents(long& mask) {
  return OnCurrentDocument([&](CZelDom* dom) {
    return EventMaskElement(dom).GetAttributeLong(EventMaskName(), mask) ? 0L : -1L;
  }) == 0;
}

bool CCollector::PutActivateableEvents(long mask) {
  return OnCurrentDocument([&](CZelDom* dom) {
    return EventMaskElement(dom).SetAttributeLong(EventMaskName(), mask) ? 0L : -1L;
  }) == 0;
}

bool CCollector::IsProgrammaticEvent() {
  CZelDom* dom = nullptr;
  return GetCurrentDocument(dom) == 0 && dom->IsProgrammaticEvent();
}

bool CCollector::IsTabIndexPresented() {
  return OnCurrentDocument([&](CZelDom* dom) {
    CNodeSelector position = dom->GetPOR();
    return dom->MoveInTabList(position, DAXNAV_FIRST) ? 0L : -1L;
  }) == 0;
}

long CCollector::ConfigureFormSubmission(CFormSubmission& record) {
  return OnCurrentDocument([&](CZelDom* dom) {
    ComPtr<CFormSubmission> captured;
    captured.Attach(dom->CreateFormSubmission());
    record = *captured;
    return 0L;
  });
}

long CCollector::RunFormSubmission(const CFormSubmission& record, const CDaxString& text) {
  if (!browser_) return DAXERR_NoDocument;  // nowhere to go: page-script use has no browser control
  if (!formSubmission_) formSubmission_ = std::make_unique<CFormSubmission>();
  *formSubmission_ = record;
  pendingSubmit_ = text;
  ComPtr<IDispatch> document;
  if (SUCCEEDED(browser_->get_Document(document.Out())) && document && SubmitForm() == 0) return 0;
  submissionPending_ = true;
  ComVariant address(u"about:blank"), empty;
  browser_->Navigate2(&address, &empty, &empty, &empty, &empty);
  return 0;
}

long CCollector::SubmitForm() {
  if (!formSubmission_) return DAXERR_Internal_Fail;
  const long code = OnCurrentDocument([&](CZelDom* dom) {
    const CDaxString text = std::exchange(pendingSubmit_, CDaxString());
    dom->RunFormSubmission(*formSubmission_, text);
    return 0L;
  });
  if (code != DAXERR_NoDocument) pendingSubmit_ = CDaxString();
  return code;
}

void CCollector::RunPendingSubmission() {
  if (!std::exchange(submissionPending_, false)) return;
  CZelDom* dom = nullptr;
  if (GetCurrentDocument(dom) == 0 && dom->GetUrl() == u"about:blank") {
    if (const long code = SubmitForm()) FireError(code);
  }
  pendingSubmit_ = CDaxString();
}

long CCollector::RunPdfSubmission(const CDaxString& address) {
  CFormSubmission record;
  if (settings_) record.SetStringRepresentation(settings_->GetString(PDF_CONVERT_STRING));
  return RunFormSubmission(record, address);
}

long CCollector::SavePageState() {
  // The frame that was current, under the page address; then each document's reading position.
  CFrameMemory::The().Save(pageAddress_, currentFrame_);
  long last = 0;
  for (CZelDom* dom : doms_) {
    try {
      SavePagePosition(dom->GetPOR(), dom->GetPOROffset());
    } catch (const CDomException& e) {
      last = ErrorFromException(e);
    }
  }
  return last;
}

long CCollector::RouteMouseEvent(IHTMLEventObj* event, long frameIndex) {
  SetCurrentFrame(frameIndex);
  const long code = OnCurrentDocument([&](CZelDom* dom) {
    ComPtr<IHTMLElement> source;
    ComBstr tag;
    if (event && SUCCEEDED(event->get_srcElement(source.Out())) && source && SUCCEEDED(source->get_tagName(tag.Out())) &&
        (tag.View() == u"SELECT" || tag.View() == u"TEXTAREA"))
      dom->SetPOR(SourceOf(dom, event));
    else
      dom->MovePorToEvent(event);
    return 0L;
  });
  if (code == 0) FireNewPOR();
  return code;
}

void CCollector::OnPageMouseButton(IHTMLEventObj* event, CZelDom* dom, bool down) {
  if (!dom || !event) return;
  try {
    if (down)
      dom->RecordMouseDown(event);
    else
      dom->RecordMouseUp(event);
  } catch (const CDomException&) {
    // The page's event goes on without the tracking.
  }
}

void CCollector::OnPageEventAtFrame(IHTMLEventObj* event, long frameIndex) {
  SetCurrentFrame(frameIndex);
  const long code = OnCurrentDocument([&](CZelDom* dom) {
    dom->SetPOR(SourceOf(dom, event));
    return 0L;
  });
  if (code == 0) FireNewPOR();
}

void CCollector::OnPageStop() { QueueDocumentComplete(); }

IPageEventSink* CCollector::ConnectDocumentEvents(CZelDom* dom, long frameIndex) {
  return CHTMLDocEvents::Connect(dom, frameIndex, this);
}

IPageEventSink* CCollector::ConnectElementEvents(IHTMLElement* element, CZelDom* dom) {
  return CHTMLElementEvents::Connect(element, dom, this);
}

void CCollector::BeginHistoryNavigation() {
  SavePageState();
  historyNavigation_ = true;
}

void CCollector::QueueDocumentComplete() {
  if (sink_) sink_->QueueDocumentComplete();
}

IPageEventSink* CCollector::ConnectWindowEvents(IWebBrowser2* browser) {
  ComPtr<IDispatch> document;
  if (!browser || FAILED(browser->get_Document(document.Out())) || !document) return nullptr;
  try {
    return CHTMLWindowEvents::Connect(document.Get(), this);
  } catch (const CDomException&) {
    return nullptr;
  }
}
