// One stretch of a drawn page, laid out on its own: a QTextDocument made from the stretch's description (a run
// of whole blocks, or a piece of a block too long to lay out at once), at the drawing's text width. A page is
// drawn as such stretches one under another, so what laying out costs grows with what is shown, and no
// paragraph, however long, is handed to the text layout whole.
//
// The QTextDocument keeps the rendered text's places one to one, but for the block breaks: CR LF there is one
// block separator here. Its root frame has the page's margin at the sides only: the drawing puts the page's
// top and bottom margin around all stretches, and the room between two stretches is the larger of the margins
// that meet there, as between two blocks of one document. Geometry here is in layout units (view pixels over
// the scale), with the stretch's top at 0.
#pragma once

#include <QRectF>
#include <QTextDocument>
#include <QTextFormat>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "html/view.h"

class QObject;
class QPainter;
class QTextCursor;

namespace zelora::mfc {

class DrawnSection {
 public:
  // The page's margin around its text.
  static constexpr qreal kPageMargin = 8;

  // What the stretches of one drawing share.
  struct Page {
    const std::u16string* text = nullptr;
    const std::vector<uint32_t>* breaks = nullptr;  // the places of the breaks between blocks
    std::function<const QTextCharFormat&(uint32_t style)> format;
    QTextCharFormat plain;                          // text without a run (and the notice)
    QObject* objects = nullptr;                     // draws object units (MakeObjectHandler)
    bool cut = false;                               // the page's text was cut: the last stretch says so
  };

  // Lays out [start, end) of the page's text, described by `part`; `continued`: the stretch begins inside a
  // block; `last`: the page's last stretch.
  DrawnSection(const Page& page, uint32_t start, uint32_t end, html::DrawPart part, bool continued, bool last,
               qreal textWidth);
  ~DrawnSection();
  DrawnSection(const DrawnSection&) = delete;
  DrawnSection& operator=(const DrawnSection&) = delete;

  // Fills a cursor's document with a stretch, after what it holds (the print of a whole page); `firstBlock`:
  // the stretch begins in the cursor's block (the document's first, or the block a piece before it began).
  static void Fill(QTextCursor* cursor, const Page& page, uint32_t start, uint32_t end, const html::DrawPart& part,
                   bool firstBlock, bool last);
  // The handler that draws object units as a box with their label, for a document's layout.
  static std::unique_ptr<QObject> MakeObjectHandler();
  static void RegisterObjects(QTextDocument* document, QObject* handler);
  static void UnregisterObjects(QTextDocument* document, QObject* handler);

  uint32_t Start() const { return start_; }
  uint32_t End() const { return end_; }
  QTextDocument& Document() { return doc_; }
  const html::DrawPart& Part() const { return part_; }
  // The stretch's height and width, and the margins of its first and last blocks.
  qreal Height() const;
  qreal Width() const;
  qreal TopMargin() const { return topMargin_; }
  qreal BottomMargin() const { return bottomMargin_; }

  // Places of the page's text and of the QTextDocument.
  int DocPos(uint32_t textPos) const;
  uint32_t TextPos(int docPos) const;
  // The rectangles of the lines [from, to) covers (one per line), an empty span a caret's; only lines whose
  // vertical extent meets [top, bottom].
  std::vector<QRectF> LineRects(uint32_t from, uint32_t to, qreal top, qreal bottom) const;
  // The place under a point (the nearest on its line), and the place whose text is exactly there (-1: none).
  uint32_t PositionAt(QPointF point) const;
  int64_t ExactPositionAt(QPointF point) const;
  html::ElementKey ElementOfUnit(uint32_t pos) const;
  // List markers in the margin and frames around table cells, for the blocks that meet the clip.
  void PaintMarks(QPainter* painter, const QRectF& clip) const;

 private:
  uint32_t start_;
  uint32_t end_;
  html::DrawPart part_;
  QObject* objects_;
  std::vector<uint32_t> breaks_;  // the page's breaks inside the stretch
  std::vector<int> docBreaks_;    // the same breaks as places of the QTextDocument
  qreal topMargin_ = 0;
  qreal bottomMargin_ = 0;
  QTextDocument doc_;
};

}  // namespace zelora::mfc
