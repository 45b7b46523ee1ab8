// The drawing of a page for low-vision users: made from the page's description (html/view.h), never from its
// markup, laid out at the view's width and scaled by the zoom.
//
// A page of any size costs in proportion to what is shown: the drawing cuts the page's text into sections (a
// few thousand units or a hundred blocks each, a paragraph longer than that in pieces), describes and lays
// out a section only when it is drawn, measured or asked about (DrawnSection), and keeps only the last few laid
// out. A section not laid out yet stands at a height estimated from its text, which the sections measured so
// far correct; Measure lays the sections out one by one from the top, so that the page's size settles while
// the view is idle. Geometry is given in view pixels (the layout's co-ordinates times the scale), page
// co-ordinates, not scrolled.
#pragma once

#include <QRectF>
#include <QTextFormat>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "DrawnSection.h"
#include "html/view.h"

class QObject;
class QPagedPaintDevice;
class QPainter;
class QTextDocument;

namespace zelora::mfc {

// The size of a drawing's sections, and how many of them stay laid out.
struct DrawingSections {
  uint32_t units = 4096;
  uint32_t blocks = 96;
  size_t kept = 48;
};

class HtmlDrawing {
 public:
  // At most this much of the page's text is drawn: 16 MB of UTF-16.
  static constexpr size_t kMaxDrawnUnits = 8u * 1024 * 1024;
  HtmlDrawing();
  ~HtmlDrawing();
  HtmlDrawing(const HtmlDrawing&) = delete;
  HtmlDrawing& operator=(const HtmlDrawing&) = delete;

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

  // Makes the drawing of a document (null: an empty page) for a width in view pixels: takes its text and cuts
  // it into sections, laying out none of them.
  void Build(IHTMLDocument2* document, int width, double zoom, size_t maxUnits = kMaxDrawnUnits,
             DrawingSections sections = {});
  // Lays out again for another width or zoom (every section afresh); nothing when both are as they were.
  void Layout(int width, double zoom);
  // The zoom times the BODY's zoom.
  double Scale() const { return scale_; }
  double Zoom() const { return zoom_; }
  uint64_t Version() const;
  bool Cut() const;
  html::ElementKey Body() const;
  // The BODY's background colour (CSS), empty when none or when the user's colours replace it.
  std::u16string Background() const;
  uint32_t TextLength() const;

  // The page's size in view pixels (with the estimated heights of the sections not measured yet).
  QSizeF Size();
  // Whether every section was measured, and laying out the next one not measured (false when none is left).
  bool Measured() const { return unmeasured_ == 0; }
  bool Measure();
  // How many units of text were laid out since the drawing was made (the work its layout did).
  uint64_t LaidOutUnits() const { return laidOutUnits_; }

  // A place of the page that stays where its text is while sections above it are measured: where a page
  // point lies, and that place's page point now.
  struct Anchor {
    size_t section = 0;
    double fraction = 0;  // of the section's height
  };
  Anchor AnchorAt(double y);
  double YOf(const Anchor& anchor);
  bool SectionMeasured(size_t section) const { return section < sections_.size() && sections_[section].height; }

  // The rectangles of the lines a span of the rendered text covers (one per line), in view pixels, of the
  // lines that meet the band [top, bottom] of the page; an empty span gives a caret's rectangle at its place.
  std::vector<QRectF> SpanRects(uint32_t start, uint32_t end, double top, double bottom);
  // The first of those rectangles wherever it is (invalid when the span lies outside the drawn text).
  QRectF FirstRect(uint32_t start, uint32_t end);
  // The rectangle around the whole span: its first and last sections laid out, those between taken whole.
  QRectF SpanBox(uint32_t start, uint32_t end);
  // The unit under a point of the page (the nearest on its line); false when the page has no text.
  bool PositionAt(QPointF point, uint32_t* pos);
  // The element under a point: of the text or object there, else the BODY.
  html::ElementKey ElementAt(QPointF point);
  // The element of a unit of the text (kNoElement when none).
  html::ElementKey ElementOfUnit(uint32_t pos);

  // Paints the part of the page in `area` (view pixels, page co-ordinates) with the painter set up for page
  // co-ordinates; `selection` (text places) is drawn as selected text when start < end.
  void Paint(QPainter* painter, const QRectF& area, uint32_t selectionStart, uint32_t selectionEnd);
  // Prints the drawing on pages of the device (at the page's own size, not zoomed): the whole page at once.
  void Print(QPagedPaintDevice* device);
  // Fills an empty document with the whole page, as it is printed.
  void FillWhole(QTextDocument* whole);

 private:
  struct Section {
    uint32_t start = 0;
    uint32_t end = 0;        // a break's place, or where the next piece of a long block begins
    bool continued = false;  // a piece after the first of a long block
    double estimate = 0;     // the height estimated from the text, in layout units
    std::optional<double> height;
    double topMargin = 0, bottomMargin = 0, width = 0;
    std::unique_ptr<DrawnSection> laid;
    uint64_t used = 0;
  };
  void MakeSections(uint32_t units, uint32_t blocks);
  uint32_t PieceEnd(uint32_t from, uint32_t limit) const;
  void Estimate();
  double Height(const Section& s) const;
  double Top(size_t i);
  void PlaceAll();
  size_t SectionAt(double y);
  size_t SectionOf(uint32_t pos) const;
  DrawnSection& Laid(size_t i);
  const QTextCharFormat& Format(uint32_t style);
  QTextCharFormat FormatOf(html::DrawStyle style) const;
  DrawnSection::Page PageInfo();

  std::unique_ptr<html::PageDescriber> describer_;
  std::unique_ptr<QObject> objects_;
  std::vector<Section> sections_;
  std::vector<double> tops_;    // layout units; valid up to placed_
  size_t placed_ = 0;
  size_t unmeasured_ = 0;
  size_t nextToMeasure_ = 0;
  double measuredHeight_ = 0, measuredEstimate_ = 0;  // of the sections measured: what corrects the estimates
  size_t kept_ = 48;
  std::vector<size_t> laidOut_;  // the sections laid out now
  uint64_t useTick_ = 0;
  double widest_ = 0;
  uint64_t laidOutUnits_ = 0;
  std::vector<std::optional<QTextCharFormat>> formats_;
  QTextCharFormat plain_;
  UserStyle user_;
  int width_ = 0;
  double zoom_ = 1;
  double scale_ = 1;
};

}  // namespace zelora::mfc
