// Discovery of the page's documents: the frames found under the browser control, the document models built
// for them, whether what is shown is still what was found, and the visited addresses.
#include "dax/com/Collector.h"

#include <memory>
#include <vector>

#include "dax/com/BrowserEventSink.h"
#include "dax/com/FrameMemory.h"
#include "dax/com/HighlightColor.h"
#include "dax/com/VisitedUrlList.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DaxCollection.h"
#include "dax/model/ElementAttributes.h"
#include "html/browser.h"
#include "win/display.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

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

// Reads the browser's top document into `top` when it is still the one discovered: the same address and the same
// document object.
bool ReadDiscoveredTop(IWebBrowser2* browser, const CDaxString& address, IUnknown* discovered, FoundFrame* top) {
  ComPtr<IDispatch> dispatch;
  ComPtr<IHTMLLocation> location;
  ComBstr href;
  return SUCCEEDED(browser->get_Document(dispatch.Out())) && dispatch &&
         SUCCEEDED(dispatch->QueryInterface(IID_IHTMLDocument2, top->document.OutVoid())) && top->document &&
         SUCCEEDED(top->document->get_location(location.Out())) && location &&
         SUCCEEDED(location->get_href(href.Out())) && href.View() == address.View() &&
         DocumentIdentity(top->document.Get()).Get() == discovered;
}

}  // namespace

CCollector::Shown CCollector::CompareWithDiscovered() {
  if (!browser_ || !topDocument_) return Shown::kOther;
  try {
    FoundFrame top;
    if (!ReadDiscoveredTop(browser_, discoveredAddress_, topDocument_.Get(), &top)) return Shown::kOther;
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

bool CCollector::AddArrivedDocuments() {
  if (!browser_ || !topDocument_ || doms_.empty() || doms_.size() != discovered_.size() || !HasDocuments())
    return false;
  std::vector<FoundFrame> found;
  std::vector<long> before;  // for each document found, its model's index in the list, or -1 for a new one
  try {
    FoundFrame top;
    if (!ReadDiscoveredTop(browser_, discoveredAddress_, topDocument_.Get(), &top)) return false;
    bool frameSet = false;
    CollectFrames(top, &found, &frameSet, 0);
  } catch (const CDomException&) {
    return false;
  }
  size_t next = 0;
  for (const FoundFrame& frame : found) {
    const bool known =
        next < discovered_.size() && DocumentIdentity(frame.document.Get()).Get() == discovered_[next].Get();
    before.push_back(known ? static_cast<long>(next++) : -1);
  }
  if (next != discovered_.size() || found.size() == discovered_.size()) return false;

  // The lists are rebuilt in document order; a new model finds its parent's among those placed before it.
  const CZelDom* current = ValidateFrame(currentFrame_) == 0 ? doms_[static_cast<size_t>(currentFrame_)] : nullptr;
  std::vector<CZelDom*> models = std::move(doms_);
  std::vector<IHTMLDocument2*> documents = std::move(documents_);
  doms_.clear();
  documents_.clear();
  discovered_.clear();
  for (size_t i = 0; i < found.size(); ++i) {
    if (before[i] >= 0) {
      doms_.push_back(models[static_cast<size_t>(before[i])]);
      documents_.push_back(documents[static_cast<size_t>(before[i])]);
    } else {
      CFrameRecord record;
      record.document = found[i].document.Get();
      record.title = found[i].caption;
      record.longdesc = found[i].longdesc;
      record.parentDocument = found[i].parent.Get();
      record.frameElement = found[i].element.Get();
      try {
        auto dom = std::make_unique<CZelDom>(record, static_cast<long>(doms_.size()), this, settings_);
        documents_.push_back(found[i].document.Get());
        found[i].document->AddRef();
        doms_.push_back(dom.release());
      } catch (const CDomException&) {
        continue;  // the frame is left out, and tried again when its page completes anew
      }
    }
    discovered_.push_back(DocumentIdentity(found[i].document.Get()));
  }
  for (size_t i = 0; i < doms_.size(); ++i) {
    if (doms_[i] == current) currentFrame_ = static_cast<long>(i);
    try {
      doms_[i]->Renumber(static_cast<long>(i));
    } catch (const CDomException&) {
      // The model keeps its old events sink: its mouse and key events name its old place.
    }
  }
  frameSet_ = frameSet_ || doms_.size() > 1;
  return true;
}

long CCollector::CreateDocuments() {
  if (!browser_ || !sink_ || !sink_->IsPageComplete()) return DAXERR_NoDocument;
  markSet_ = false;
  // What was shown before: a page of the same top document whose frame alone shows another document (a frame
  // that a link's target or a page's script sent elsewhere) is read from that frame on.
  const std::vector<ComPtr<IUnknown>> before = std::move(discovered_);
  const ComPtr<IUnknown> topBefore = std::move(topDocument_);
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
    if (topBefore && topBefore.Get() == topDocument_.Get() && before.size() == discovered_.size() &&
        before.size() == doms_.size()) {
      long changed = -1;
      for (size_t i = 0; i < before.size(); ++i) {
        if (before[i].Get() == discovered_[i].Get()) continue;
        changed = changed == -1 ? static_cast<long>(i) : -2;
      }
      if (changed >= 0) currentFrame_ = changed;
    }
    if (submissionPending_) RunPendingSubmission();
  }
  historyNavigation_ = false;
  SetHighlightColor(GetSysColor(COLOR_HIGHLIGHT));
  return result;
}

void CCollector::AddVisitedUrl(const CDaxString& address) { CVisitedUrlList::The().Add(address); }

bool CCollector::IsVisitedUrl(const CDaxString& url) const { return CVisitedUrlList::The().Contains(url); }
