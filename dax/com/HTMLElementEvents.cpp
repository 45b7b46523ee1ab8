#include "dax/com/HTMLElementEvents.h"

#include "dax/com/Collector.h"
#include "dax/document/ZelDom.h"

using zelora::com::ComPtr;

CHTMLElementEvents* CHTMLElementEvents::Connect(IHTMLElement* element, CZelDom* dom, CCollector* core) {
  if (!element || !dom || !core) return nullptr;
  ComPtr<CHTMLElementEvents> sink = zelora::com::Make<CHTMLElementEvents>(dom, core);
  if (!sink) DAX_THROW_HERE();
  sink->Advise(element);
  return sink.Detach();
}

CHTMLElementEvents::CHTMLElementEvents(CZelDom* dom, CCollector* core)
    : CHTMLEventSink(DIID_HTMLElementEvents, core), dom_(dom) {}

void CHTMLElementEvents::HandleEvent(DISPID id, VARIANT*) {
  if (id != DISPID_HTMLELEMENTEVENTS_ONACTIVATE && id != DISPID_HTMLELEMENTEVENTS_ONFOCUS) return;
  ComPtr<IHTMLEventObj> event = EventOf(dom_->GetHTMLDocument());
  if (!event) return;
  if (id == DISPID_HTMLELEMENTEVENTS_ONACTIVATE)
    OnActivate(event);
  else if (guard_)  // the BODY's focus that OnActivate gives itself leaves the reading position where it is
    core_->OnPageEventAtFrame(event, dom_->GetFrameIndex());
  SetReturnValue(event, /*allow=*/true);
}

void CHTMLElementEvents::OnActivate(IHTMLEventObj* event) {
  if (!guard_) return;
  CDaxSettings* settings = dom_->GetSettings();
  if (settings && settings->GetBool(TRACK_ACTIVE_ELEMENT)) {
    core_->OnPageEventAtFrame(event, dom_->GetFrameIndex());
    if (!Live()) return;
  }
  if (!settings || !settings->GetBool(BLUR_ACTIVE_ELEMENTS)) return;
  const std::u16string tag = SourceTag(event);
  if (tag == u"EMBED" || tag == u"APPLET" || tag == u"OBJECT") return;
  ComPtr<IHTMLElement> body;
  ComPtr<IHTMLElement3> active;
  ComPtr<IHTMLElement2> focused;
  if (FAILED(dom_->GetBodyNode().GetElement(body.Out())) || !body) return;
  guard_ = false;
  if (SUCCEEDED(body->QueryInterface(active.Out())) && active) active->setActive();
  if (SUCCEEDED(body->QueryInterface(focused.Out())) && focused) focused->focus();
  guard_ = true;
}
