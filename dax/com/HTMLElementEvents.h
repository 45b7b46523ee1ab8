// CHTMLElementEvents: the sink on HTMLElementEvents of a page's root element, so that the focus and
// activation events of the whole page arrive. A focused element becomes the reading position (NewPOR); with
// TRACK_ACTIVE_ELEMENT on, so does an activated one; with BLUR_ACTIVE_ELEMENTS on, an activated element other
// than an embedded object gives the activation and the focus back to the BODY (the activation and the focus that
// this causes are ignored, so the reading position stays where the activation left it).
#pragma once

#include "dax/com/HTMLEventSink.h"

class CZelDom;
struct IHTMLElement;

class CHTMLElementEvents : public CHTMLEventSink {
 public:
  // A new sink connected to the element, with the owner's reference.
  static CHTMLElementEvents* Connect(IHTMLElement* element, CZelDom* dom, CCollector* core);

  CHTMLElementEvents(CZelDom* dom, CCollector* core);

 protected:
  void HandleEvent(DISPID id, VARIANT* result) override;
  void Forget() override { dom_ = nullptr; }

 private:
  void OnActivate(IHTMLEventObj* event);

  CZelDom* dom_ = nullptr;
  bool guard_ = true;
};
