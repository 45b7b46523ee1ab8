// CHTMLWindowEvents: the sink on HTMLWindowEvents of the top document's window. On load the current document
// associates its labels again; on unload the host hears Unload, every document remembers its position and the
// running work stops; on resize the host hears ResizeWindow with the current document's client size.
#pragma once

#include "dax/com/HTMLEventSink.h"

struct IHTMLDocument2;

class CHTMLWindowEvents : public CHTMLEventSink {
 public:
  // A new sink connected to the document's window, with the owner's reference; throws CDomException when
  // there is no document, it is not an HTML document or it has no window. The owner ends it with Disconnect.
  static CHTMLWindowEvents* Connect(IUnknown* document, CCollector* core);

  explicit CHTMLWindowEvents(CCollector* core);

 protected:
  void HandleEvent(DISPID id, VARIANT* result) override;

 private:
  zelora::com::ComPtr<IHTMLWindow2> window_;
};
