// What the page's elements answer to: the event masks at the reading position, form submission, the page's
// saved state, and the mouse, stop and navigation events routed from the page into the core.
#include "dax/com/Collector.h"

#include <memory>
#include <utility>

#include "dax/com/BrowserEventSink.h"
#include "dax/com/FrameMemory.h"
#include "dax/com/HTMLDocEvents.h"
#include "dax/com/HTMLElementEvents.h"
#include "dax/com/HTMLWindowEvents.h"
#include "dax/document/FormSubmission.h"
#include "dax/document/ZelDom.h"
#include "dax/model/ZelTreeJumper.h"
#include "html/browser.h"
#include "html/events.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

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

bool CCollector::CollectEventHandlers(long& mask) {
  return OnCurrentDocument([&](CZelDom* dom) { return dom->GetPOR().CollectEventMask(mask) ? 0L : -1L; }) == 0;
}

namespace {

// The element at the POR: a text node's parent.
CZelTreeWalker EventMaskElement(CZelDom* dom) {
  CZelTreeWalker element(dom->GetPOR());
  if (CNodeSelector::IsTextNode(element.GetNode()) && !element.MoveParent(/*atEnd=*/false)) DAX_THROW_HERE();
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

void CCollector::OnPageStop() {
  // Stop ends the refreshes of the page shown, as it ends its loading: a page that reloads itself every few
  // seconds would otherwise cut its reading short for good.
  for (CZelDom* dom : doms_) dom->StopMetaRefresh();
  QueueDocumentComplete();
}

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
