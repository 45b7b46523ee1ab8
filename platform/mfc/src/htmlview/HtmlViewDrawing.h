// What the HTML view draws of its control's page: the drawing of the current document (HtmlDrawing), kept up
// with the page through the document's observer, the component's highlight over it, the scroll position, and
// the geometry the document answers its layout questions with while the view shows it.
//
// - A change of the page's text or structure makes the drawing again once per turn of the event loop, at most
//   ten times a second for a page that keeps changing, and, for a page so large that taking up its text takes
//   a while, no more often than leaves the window thread nine tenths of its time. A question about the page's
//   geometry in between makes it at once, so answers always fit the page's text.
// - The drawing lays out what is shown and what is asked about; while the view is idle it measures the rest,
//   a section at a time, and the page stays where it is on the screen as the sections above it settle.
// - The highlight (the element whose "highlight" attribute is 1, a dashed border in its border colour) and
//   the selected text are drawn over the drawing: moving them repaints their old and new rectangles only and
//   scrolls the page to keep them in sight, as does scrollIntoView for its element.
// - Zoom: the control's zoom level (0-4: 0.8, 0.9, 1, 1.3, 1.6) times the BODY's zoom.
#pragma once

#include <QRect>
#include <memory>
#include <vector>

#include "HtmlDrawing.h"
#include "com/ptr.h"
#include "html/browser.h"
#include "html/view.h"

class QPainter;
class QTimer;

namespace zelora::mfc {

class HtmlViewDrawing {
 public:
  HtmlViewDrawing(HWND view, IWebBrowser2* browser);
  ~HtmlViewDrawing();
  HtmlViewDrawing(const HtmlViewDrawing&) = delete;
  HtmlViewDrawing& operator=(const HtmlViewDrawing&) = delete;

  // The user's own text style (its flags are read from the registry at each drawing, see CHtmlView), and
  // making the drawing again for a change of it.
  void SetUserStyle(const HtmlDrawing::UserStyle& style) { user_ = style; }
  void Restyle();

  // Takes up the control's current document when it changed (a new page).
  void Sync();
  // Makes the drawing now when the page changed since (with `page`), or lays it out when the zoom did.
  void Current(bool page = true);
  void Resize(int width, int height);
  // Paints the view's client area (or the part of it in `area`).
  void Paint(QPainter* painter, const QRect& area);
  // How many times the drawing was made (tests, statistics).
  unsigned Builds() const { return builds_; }
  HtmlDrawing& Drawing() { return drawing_; }
  // The rectangles of the highlight's border in sight, in client co-ordinates.
  std::vector<QRect> HighlightRects() const;
  void ScrollTo(LONG x, LONG y);
  QPoint ScrollPosition() const { return scroll_; }
  // The page's geometry in view pixels.
  bool Box(html::ElementKey node, html::LayoutRect* box);
  bool PositionAtPoint(LONG x, LONG y, uint32_t* pos);
  html::ElementKey ElementAtPoint(LONG x, LONG y);
  void Viewport(LONG* width, LONG* height) const;
  void ContentSize(LONG* width, LONG* height);

 private:
  class Geometry;
  class Observer;
  friend class Observer;
  void Detach();
  void Render();
  void Schedule(bool render);
  void Turn();
  void UpdateOverlay(bool scroll);
  void OverlayInSight();
  void MeasureSome();
  template <class F>
  void Anchored(F&& work);
  void Invalidate(const std::vector<QRectF>& pageRects);
  void KeepInSight(const QRectF& rect, bool alignTop);
  double ZoomFactor() const;
  void Clamp();

  HWND view_;
  IWebBrowser2* browser_;
  HtmlDrawing::UserStyle user_;
  com::ComPtr<IHTMLDocument2> doc_;
  HtmlDrawing drawing_;
  std::shared_ptr<Geometry> geometry_;
  std::shared_ptr<Observer> observer_;
  std::unique_ptr<QTimer> timer_;
  std::unique_ptr<QTimer> measure_;  // measures the drawing's sections while the view is idle
  bool renderPending_ = false;
  bool overlayPending_ = false;
  bool built_ = false;
  uint64_t lastBuild_ = 0;  // tick of the last drawing made for a change
  uint64_t renderGap_ = 0;  // the least time between two drawings made for changes
  unsigned builds_ = 0;
  int width_ = 0, height_ = 0;
  QPoint scroll_;
  html::ElementKey highlight_ = html::kNoElement;
  std::vector<html::ElementKey> flagged_;  // elements whose unknown attributes changed since the last turn
  bool flagsLost_ = false;
  html::ElementKey scrolled_ = html::kNoElement;
  std::vector<QRectF> highlightRects_;  // page co-ordinates, those in sight
  std::vector<QRectF> selectionRects_;
  uint32_t selStart_ = 0, selEnd_ = 0;
};

}  // namespace zelora::mfc
