// The drawing of a page for low-vision users: a QTextDocument made from the page's description (html/view.h),
// never from its markup, laid out at the view's width and scaled by the zoom.
//
// The QTextDocument keeps the rendered text's places one to one, but for the block breaks: CR LF there is one
// block separator here. Places convert both ways by the breaks alone. Objects (images, fields, frames) are one
// character each, drawn as a box with their label. Geometry is given in view pixels (the layout's
// co-ordinates times the scale), page co-ordinates, not scrolled.
#pragma once

#include <QRectF>
#include <QTextDocument>
#include <cstdint>
#include <memory>
#include <vector>

#include "html/view.h"

class QPagedPaintDevice;
class QPainter;

namespace zelora::mfc {

class HtmlDrawing {
 public:
  // At most this much of the page's text is drawn: 16 MB of UTF-16.
  static constexpr size_t kMaxDrawnUnits = 8u * 1024 * 1024;

  HtmlDrawing();
  ~HtmlDrawing();

  // The user's own text style: where a flag is set, the page's faces, sizes or colours give way to it.
  struct UserStyle {
    bool face = false, size = false, colors = false;
    std::u16string family;
    float sizePx = 16;
    std::u16string color, background;  // CSS colours
    bool operator==(const UserStyle&) const = default;
  };
  void SetUserStyle(const UserStyle& style) { user_ = style; }
  const UserStyle& GetUserStyle() const { return user_; }

  // Makes the drawing of a document (null: an empty page) and lays it out at a width in view pixels.
  void Build(IHTMLDocument2* document, int width, double zoom, size_t maxUnits = kMaxDrawnUnits);
  // Lays out again for another width or zoom; nothing when both are as they were.
  void Layout(int width, double zoom);
  // The zoom times the BODY's zoom.
  double Scale() const { return scale_; }
  double Zoom() const { return zoom_; }
  uint64_t Version() const { return desc_.version; }
  bool Cut() const { return desc_.cut; }
  QTextDocument& Document() { return doc_; }
  html::ElementKey Body() const { return body_; }
  const html::PageDrawing& Description() const { return desc_; }

  // Places of the rendered text and of the QTextDocument.
  int DocPos(uint32_t textPos) const;
  uint32_t TextPos(int docPos) const;
  uint32_t TextLength() const { return static_cast<uint32_t>(desc_.text.size()); }

  // The page's size in view pixels.
  QSizeF Size() const;
  // The rectangles of the lines a span of the rendered text covers (one per line), in view pixels; an empty
  // span gives a caret's rectangle at its place.
  std::vector<QRectF> SpanRects(uint32_t start, uint32_t end) const;
  // The unit under a point of the page (the nearest on its line); false when the page has no text.
  bool PositionAt(QPointF point, uint32_t* pos) const;
  // The element under a point: of the text or object there, else the BODY.
  html::ElementKey ElementAt(QPointF point) const;
  // The element of a unit of the text (kNoElement when none).
  html::ElementKey ElementOfUnit(uint32_t pos) const;

  // Paints the part of the page in `area` (view pixels, page co-ordinates) with the painter set up for page
  // co-ordinates; `selection` (text places) is drawn as selected text when start < end.
  void Paint(QPainter* painter, const QRectF& area, uint32_t selectionStart, uint32_t selectionEnd);
  // Prints the drawing on pages of the device (at the page's own size, not zoomed).
  void Print(QPagedPaintDevice* device) const;

 private:
  class ObjectHandler;
  void Fill();

  QTextDocument doc_;
  std::unique_ptr<ObjectHandler> objects_;
  html::PageDrawing desc_;
  std::vector<uint32_t> breaks_;    // places of the rendered text's CR of each block break
  std::vector<int> docBreaks_;      // the same breaks as places of the QTextDocument
  html::ElementKey body_ = html::kNoElement;
  UserStyle user_;
  int width_ = 0;
  double zoom_ = 1;
  double scale_ = 1;
};

}  // namespace zelora::mfc
