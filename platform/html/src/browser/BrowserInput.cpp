// Keyboard and mouse input of the page window, and selecting by dragging.
#include "BrowserCore.h"

#include <algorithm>

#include "Address.h"
#include "Document.h"
#include "DomAccess.h"
#include "ErrorPage.h"
#include "FrameBrowser.h"
#include "FrameList.h"
#include "PageSite.h"
#include "PageWindow.h"
#include "Serializer.h"
#include "TextRange.h"
#include "com/connection.h"
#include "win/display.h"
#include "win/keys.h"
#include "win/registry.h"
#include "win/text.h"

namespace zelora::html {

using com::ComPtr;

// ---- Input of the page window ----

void BrowserCore::OnResize(int width, int height) {
  rect.right = rect.left + width;
  rect.bottom = rect.top + height;
  if (top_ && top_->site) top_->site->RaiseWindowEvent(u"resize");
}

ComPtr<IHTMLElement> BrowserCore::InputTarget() {
  // The active element of the top document, or of the frame it is in, else the BODY.
  ComPtr<IHTMLDocument2> doc = top_ ? top_->document : nullptr;
  ComPtr<IHTMLElement> target;
  for (int guard = 0; doc && guard <= kMaxFrameDepth; ++guard) {
    target = nullptr;
    doc->get_activeElement(target.Out());
    if (!target) doc->get_body(target.Out());
    ComPtr<IHTMLFrameBase2> frame = As<IHTMLFrameBase2>(target.Get());
    ComPtr<IHTMLWindow2> window;
    if (!frame || FAILED(frame->get_contentWindow(window.Out())) || !window) break;
    ComPtr<IHTMLDocument2> inner;
    window->get_document(inner.Out());
    doc = inner;
  }
  return target;
}

namespace {

// The page site of the document an element belongs to, or null.
PageSite* SiteOf(IHTMLElement* element) {
  ComPtr<IDispatch> docDisp;
  element->get_document(docDisp.Out());
  Document* d = Document::From(docDisp.Get());
  return d ? dynamic_cast<PageSite*>(d->host()) : nullptr;
}

// The modifier keys as they are now, on an event raised from input.
void SetModifierKeys(EventObject* event) {
  event->SetKeys(GetKeyState(VK_MENU) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0);
}

}  // namespace

void BrowserCore::OnKey(const MSG& input) {
  ComPtr<IHTMLElement> target = InputTarget();
  if (!target) return;
  PageSite* site = SiteOf(target.Get());
  ComPtr<EventObject> event = com::Make<EventObject>();
  if (!site || !event) return;
  event->SetKeyCode(static_cast<LONG>(input.wParam));
  event->SetInput(input);
  SetModifierKeys(event.Get());
  const UINT message = input.message;
  const char16_t* type = message == WM_KEYDOWN ? u"keydown" : message == WM_KEYUP ? u"keyup" : u"keypress";
  site->Raise(target.Get(), *EventTable::Find(type), event.Get());
}

void BrowserCore::OnMouse(const MSG& input) {
  const UINT message = input.message;
  const LPARAM lParam = input.lParam;
  LONG x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  // The element under the point of the top document, else the input target.
  ComPtr<IHTMLDocument2> doc = top_ ? top_->document : nullptr;
  ComPtr<IHTMLElement> target;
  if (doc) doc->elementFromPoint(x, y, target.Out());
  if (!target) target = InputTarget();
  if (!target) return;
  PageSite* site = SiteOf(target.Get());
  if (!site) return;
  POINT screen{x, y};
  if (input.hwnd) ClientToScreen(input.hwnd, &screen);
  auto raise = [&](const char16_t* type, LONG button) {
    ComPtr<EventObject> event = com::Make<EventObject>();
    if (!event) return;
    event->SetPosition(x, y);
    event->SetScreenPosition(screen.x, screen.y);
    event->SetButton(button);
    event->SetInput(input);
    SetModifierKeys(event.Get());
    site->Raise(target.Get(), *EventTable::Find(type), event.Get());
  };
  switch (message) {
    case WM_LBUTTONDOWN:
      raise(u"mousedown", 1);
      DragSelect(doc.Get(), x, y, true);
      break;
    case WM_LBUTTONUP:
      raise(u"mouseup", 1);
      DragSelect(doc.Get(), x, y, false);
      dragging_ = false;
      site->ClickAt(target.Get(), x, y, 0, &input);
      break;
    case WM_LBUTTONDBLCLK: raise(u"dblclick", 0); break;
    default:
      raise(u"mousemove", 0);
      if (dragging_) DragSelect(doc.Get(), x, y, false);
      break;
  }
}

void BrowserCore::DragSelect(IHTMLDocument2* document, LONG x, LONG y, bool start) {
  // A left drag selects the text from where the button went down to the point.
  Document* d = Document::From(document);
  uint32_t pos = 0;
  if (!d || d->Body() == kNoNode || !d->layout().PositionAtPoint(x, y, &pos)) return;
  if (start) {
    dragging_ = true;
    dragAnchor_ = d->BodyText().PointAt(pos);
    return;
  }
  if (!dragging_) return;
  const RenderedText& rt = d->BodyText();
  RangeEnds ends;
  ends.container = d->Body();
  ends.start = dragAnchor_;
  ends.end = rt.PointAt(pos);
  if (rt.Resolve(ends.start) > rt.Resolve(ends.end)) std::swap(ends.start, ends.end);
  ComPtr<IHTMLTxtRange> range;
  if (SUCCEEDED(MakeTextRange(d, ends, range.Out()))) range->select();
}

}  // namespace zelora::html
