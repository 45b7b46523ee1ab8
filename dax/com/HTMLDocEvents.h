// CHTMLDocEvents: the sink on a document model's HTMLDocumentEvents. It passes the page's key and mouse events
// to the host (mouse-up as DISPID 6, mouse-move as 7), keeps the reading position on what the user clicks,
// lets the host decide whether the page may act on a click (MouseClick), cancels the user's double clicks, and
// on the page's stop asks the core to finish the page as if it had completed.
//
// The pass-through mark: the element nodes set it just before the component itself fires an event or clicks
// on the page, and clear it when that call returns. The next handled document event sees it, reaches the page
// unchanged without mouse events or MouseClick for the host, and clears it.
#pragma once

#include "dax/com/HTMLEventSink.h"

class CZelDom;
struct IHTMLDocument2;

class CHTMLDocEvents : public CHTMLEventSink {
 public:
  // A new sink connected to the model's document, with the owner's reference.
  static CHTMLDocEvents* Connect(CZelDom* dom, long frameIndex, CCollector* core);

  CHTMLDocEvents(CZelDom* dom, long frameIndex, CCollector* core);

  void SetProgrammaticEvent() override { passThrough_ = true; }
  void ClearProgrammaticEvent() override { passThrough_ = false; }
  bool IsProgrammaticEvent() const override { return passThrough_; }

 protected:
  void HandleEvent(DISPID id, VARIANT* result) override;
  void Forget() override;

 private:
  // Whether the page may act on the user's click.
  bool MayClick(IHTMLEventObj* event);
  // With BLUR_ACTIVE_ELEMENTS on, a form control under the mouse loses the focus.
  void BlurFormControl(IHTMLEventObj* event);

  zelora::com::ComPtr<IHTMLDocument2> document_;
  CZelDom* dom_ = nullptr;
  long frameIndex_ = 0;
  bool passThrough_ = false;
};
