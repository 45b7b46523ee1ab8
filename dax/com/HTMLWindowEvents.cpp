#include "dax/com/HTMLWindowEvents.h"

#include "dax/com/Collector.h"
#include "dax/document/ZelDom.h"

using zelora::com::ComPtr;

CHTMLWindowEvents* CHTMLWindowEvents::Connect(IUnknown* document, CCollector* core) {
  ComPtr<IHTMLDocument2> html;
  ComPtr<IHTMLWindow2> window;
  if (!document || !core || FAILED(document->QueryInterface(html.Out())) || !html ||
      FAILED(html->get_parentWindow(window.Out())) || !window)
    DAX_THROW_HERE();
  ComPtr<CHTMLWindowEvents> sink = zelora::com::Make<CHTMLWindowEvents>(core);
  if (!sink) DAX_THROW_HERE();
  sink->window_ = window;
  sink->Advise(window);
  if (!sink->IsConnected()) sink->window_ = nullptr;
  return sink.Detach();
}

CHTMLWindowEvents::CHTMLWindowEvents(CCollector* core) : CHTMLEventSink(DIID_HTMLWindowEvents, core) {}

void CHTMLWindowEvents::HandleEvent(DISPID id, VARIANT*) {
  CZelDom* dom = nullptr;
  switch (id) {
    case DISPID_HTMLWINDOWEVENTS_ONLOAD:
      if (core_->GetCurrentDocument(dom) == 0) {
        try {
          dom->AssociateLabels();
        } catch (const CDomException&) {
          // The page keeps the labels it had.
        }
      }
      return;
    case DISPID_HTMLWINDOWEVENTS_ONUNLOAD:
      core_->FireUnload();
      if (!Live()) return;
      core_->SavePageState();
      core_->Abort();
      return;
    case DISPID_HTMLWINDOWEVENTS_ONRESIZE: {
      long width = 0, height = 0;
      if (core_->GetCurrentDocument(dom) == 0 && dom->GetClientSize(width, height))
        core_->FireResizeWindow(width, height);
      return;
    }
    default:
      return;
  }
}
