// The geometry of a page: boxes of elements, places of the rendered text's units, what lies under a point,
// the viewport and the scroll position. The drawing of the HTML view gives its own; until it does, a
// document uses the line model of LineLayout.
//
// Coordinates are pixels. Boxes are in page coordinates (0,0 is the top left of the page, not scrolled);
// points given to the hit tests are in the page window (client coordinates, scrolled).
#pragma once

#include <cstdint>

#include "Tree.h"
#include "win/types.h"

namespace zelora::html {

struct LayoutRect {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

class PageLayout {
 public:
  virtual ~PageLayout() = default;
  // The box of a node of the BODY; false when it is not laid out (hidden, outside the BODY).
  virtual bool Box(NodeId node, LayoutRect* box) = 0;
  // The place in the BODY's rendered text of the unit under a point (the nearest one on that line).
  virtual bool PositionAtPoint(LONG x, LONG y, uint32_t* pos) = 0;
  // The element under a point: the element of the text or object there, else the BODY.
  virtual NodeId ElementAtPoint(LONG x, LONG y) = 0;
  virtual void Viewport(LONG* width, LONG* height) = 0;
  virtual void ContentSize(LONG* width, LONG* height) = 0;
  // The page's point at the window's top left, and moving it (kept inside the page).
  virtual void ScrollPosition(LONG* x, LONG* y) = 0;
  virtual void ScrollTo(LONG x, LONG y) = 0;
};

}  // namespace zelora::html
