#include "DrawnSection.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <algorithm>
#include <cstring>

namespace zelora::mfc {

namespace {

constexpr int kObjectFormat = QTextFormat::UserObject + 1;
constexpr int kLabelProperty = QTextFormat::UserProperty + 1;
constexpr int kFieldProperty = QTextFormat::UserProperty + 2;
constexpr qreal kObjectPadding = 3;

QString SectionText(std::u16string_view s) {
  return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

// Page text as the QTextDocument keeps it: a line break inside a text is a line separator (a place of its
// own, as in the rendered text), and the characters the QTextDocument gives meanings of its own are plain
// replacement characters.
QString DrawnText(std::u16string_view text) {
  QString out = SectionText(text);
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if (u == u'\n' || u == u'\r' || u == 0x2029 || u == 0x000B || u == 0x000C) c = QChar(QChar::LineSeparator);
    else if (u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC) c = QChar(QChar::ReplacementCharacter);
  }
  return out;
}

QTextBlockFormat BlockFormat(const html::DrawBlock& b) {
  QTextBlockFormat f;
  qreal indent = 0;
  switch (b.kind) {
    case html::DrawBlockKind::kHeading: f.setTopMargin(10); f.setBottomMargin(4); break;
    case html::DrawBlockKind::kListItem: indent = 28.0 * std::max<int>(1, b.level); break;
    case html::DrawBlockKind::kQuote: indent = 32.0 * std::max<int>(1, b.level); break;
    case html::DrawBlockKind::kTableCell: indent = 6; f.setTopMargin(2); f.setBottomMargin(2); break;
    case html::DrawBlockKind::kPreformatted: f.setNonBreakableLines(true); break;
    default: break;
  }
  if (b.kind != html::DrawBlockKind::kListItem && b.kind != html::DrawBlockKind::kQuote)
    indent = b.level > 0 && b.kind != html::DrawBlockKind::kHeading ? 28.0 * b.level : indent;
  f.setLeftMargin(indent);
  f.setAlignment(b.align == 1 ? Qt::AlignHCenter : b.align == 2 ? Qt::AlignRight : Qt::AlignLeft);
  return f;
}

// Draws an object unit as a box with its label: a field white with a dark frame, an image or frame grey.
class ObjectHandler final : public QObject, public QTextObjectInterface {
 public:
  void* qt_metacast(const char* name) override {
    if (name && std::strcmp(name, qobject_interface_iid<QTextObjectInterface*>()) == 0)
      return static_cast<QTextObjectInterface*>(this);
    return QObject::qt_metacast(name);
  }
  QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override {
    QFontMetricsF m(format.toCharFormat().font());
    const QString label = format.stringProperty(kLabelProperty);
    qreal w = label.isEmpty() ? m.height() : m.horizontalAdvance(label);
    return QSizeF(w + 2 * kObjectPadding, m.height() + 2 * kObjectPadding);
  }
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) override {
    const QTextCharFormat f = format.toCharFormat();
    const bool field = format.boolProperty(kFieldProperty);
    painter->save();
    QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(QPen(field ? QColor(64, 64, 64) : QColor(128, 128, 128), 1));
    painter->setBrush(field ? QColor(Qt::white) : QColor(232, 232, 232));
    painter->drawRect(box);
    painter->setFont(f.font());
    painter->setPen(f.foreground().color());
    painter->drawText(rect.adjusted(kObjectPadding, kObjectPadding, -kObjectPadding, -kObjectPadding),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, format.stringProperty(kLabelProperty));
    painter->restore();
  }
};

}  // namespace

std::unique_ptr<QObject> DrawnSection::MakeObjectHandler() { return std::make_unique<ObjectHandler>(); }

void DrawnSection::RegisterObjects(QTextDocument* document, QObject* handler) {
  document->documentLayout()->registerHandler(kObjectFormat, handler);
}

void DrawnSection::UnregisterObjects(QTextDocument* document, QObject* handler) {
  document->documentLayout()->unregisterHandler(kObjectFormat, handler);
}

DrawnSection::DrawnSection(const Page& page, uint32_t start, uint32_t end, html::DrawPart part, bool continued, bool last,
                           qreal textWidth)
    : start_(start), end_(end), part_(std::move(part)), objects_(page.objects) {
  const auto& all = *page.breaks;
  for (auto b = std::lower_bound(all.begin(), all.end(), start); b != all.end() && *b < end; ++b)
    breaks_.push_back(*b);
  docBreaks_.reserve(breaks_.size());
  for (size_t i = 0; i < breaks_.size(); ++i) docBreaks_.push_back(static_cast<int>(breaks_[i] - start - i));
  doc_.setUndoRedoEnabled(false);
  doc_.setDocumentMargin(kPageMargin);
  QTextFrameFormat frame = doc_.rootFrame()->frameFormat();
  frame.setTopMargin(0);
  frame.setBottomMargin(0);
  doc_.rootFrame()->setFrameFormat(frame);
  RegisterObjects(&doc_, objects_);
  // The width first: the text is laid out once, as it goes in.
  doc_.setTextWidth(std::max<qreal>(1, textWidth));
  QTextCursor cursor(&doc_);
  Fill(&cursor, page, start, end, part_, /*firstBlock=*/true, last);
  // A piece of a block goes on from the one before without room between them.
  if (!continued && !part_.blocks.empty()) topMargin_ = BlockFormat(part_.blocks.front()).topMargin();
  bottomMargin_ = doc_.lastBlock().blockFormat().bottomMargin();
}

DrawnSection::~DrawnSection() {
  // The layout goes with the document, after the handler it knows: take the handler away first.
  UnregisterObjects(&doc_, objects_);
}

void DrawnSection::Fill(QTextCursor* cursor, const Page& page, uint32_t start, uint32_t end, const html::DrawPart& part,
                        bool firstBlock, bool last) {
  const std::u16string& text = *page.text;
  const auto& runs = part.runs;
  const auto& blocks = part.blocks;
  const auto& objects = part.objects;
  const auto& all = *page.breaks;
  auto nextBreak = std::lower_bound(all.begin(), all.end(), start);
  size_t block = 0, run = 0, object = 0;
  const html::DrawBlock none;
  const html::DrawBlock& head = blocks.empty() ? none : blocks[0];
  if (firstBlock) cursor->setBlockFormat(BlockFormat(head));
  else cursor->insertBlock(BlockFormat(head), page.plain);
  cursor->beginEditBlock();
  uint32_t pos = start;
  while (pos < end) {
    if (nextBreak != all.end() && *nextBreak == pos) {
      ++nextBreak;
      pos += 2;
      while (block + 1 < blocks.size() && blocks[block + 1].start <= pos) ++block;
      cursor->insertBlock(BlockFormat(blocks.empty() ? none : blocks[block]), page.plain);
      continue;
    }
    while (run < runs.size() && runs[run].end <= pos) ++run;
    uint32_t stop = nextBreak != all.end() ? std::min(*nextBreak, end) : end;
    const QTextCharFormat* format = &page.plain;
    if (run < runs.size() && runs[run].start <= pos) {
      stop = std::min(stop, runs[run].end);
      format = &page.format(runs[run].style);
    } else if (run < runs.size()) {
      stop = std::min(stop, runs[run].start);
    }
    while (object < objects.size() && objects[object].pos < pos) ++object;
    if (object < objects.size() && objects[object].pos == pos) {
      QTextCharFormat f = *format;
      f.setObjectType(kObjectFormat);
      f.setProperty(kLabelProperty, SectionText(objects[object].label));
      f.setProperty(kFieldProperty, objects[object].field);
      cursor->insertText(QString(QChar::ObjectReplacementCharacter), f);
      ++pos;
      continue;
    }
    if (object < objects.size()) stop = std::min(stop, objects[object].pos);
    stop = std::max(stop, pos + 1);
    cursor->insertText(DrawnText(std::u16string_view(text).substr(pos, stop - pos)), *format);
    pos = stop;
  }
  if (last && page.cut) {
    QTextBlockFormat f;
    f.setTopMargin(12);
    QTextCharFormat c = page.plain;
    c.setFontItalic(true);
    cursor->insertBlock(f, c);
    cursor->insertText(QStringLiteral("The rest of this page is not drawn; speech reads all of it."), c);
  }
  cursor->endEditBlock();
}

qreal DrawnSection::Height() const { return doc_.size().height(); }
qreal DrawnSection::Width() const { return doc_.size().width(); }

int DrawnSection::DocPos(uint32_t textPos) const {
  textPos = std::clamp(textPos, start_, end_);
  auto before = std::lower_bound(breaks_.begin(), breaks_.end(), textPos) - breaks_.begin();
  return static_cast<int>(textPos - start_ - before);
}

uint32_t DrawnSection::TextPos(int docPos) const {
  if (docPos <= 0) return start_;
  auto before = std::lower_bound(docBreaks_.begin(), docBreaks_.end(), docPos) - docBreaks_.begin();
  return std::min<uint32_t>(start_ + static_cast<uint32_t>(docPos + before), end_);
}

std::vector<QRectF> DrawnSection::LineRects(uint32_t start, uint32_t end, qreal top, qreal bottom) const {
  std::vector<QRectF> out;
  const int from = DocPos(start);
  const int to = std::max(from, DocPos(end));
  const QAbstractTextDocumentLayout* layout = doc_.documentLayout();
  for (QTextBlock b = doc_.findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
    const QTextLayout* tl = b.layout();
    if (!tl) continue;
    const QRectF box = layout->blockBoundingRect(b);
    if (box.top() > bottom) break;
    if (box.bottom() >= top) {
      for (int i = 0; i < tl->lineCount(); ++i) {
        const QTextLine line = tl->lineAt(i);
        const int ls = b.position() + line.textStart();
        const int le = ls + line.textLength();
        if (le < from || ls > to || (from != to && (le <= from || ls >= to))) continue;
        const qreal y = box.top() + line.y();
        if (y > bottom || y + line.height() < top) continue;
        const qreal x1 = line.cursorToX(std::max(from, ls) - b.position());
        const qreal x2 = line.cursorToX(std::min(to, le) - b.position());
        out.emplace_back(QPointF(box.left() + std::min(x1, x2), y),
                         QSizeF(std::max<qreal>(std::abs(x2 - x1), from == to ? 1 : 0), line.height()));
        if (from == to) return out;
      }
    }
    if (b.position() + b.length() > to) break;
  }
  return out;
}

uint32_t DrawnSection::PositionAt(QPointF p) const {
  const int hit = doc_.documentLayout()->hitTest(p, Qt::FuzzyHit);
  if (hit < 0) return start_;
  QTextBlock b = doc_.findBlock(hit);
  int at = hit;
  if (b.isValid() && b.layout()) {
    const QPointF origin = doc_.documentLayout()->blockBoundingRect(b).topLeft();
    const QTextLine line = b.layout()->lineForTextPosition(hit - b.position());
    if (line.isValid()) at = b.position() + line.xToCursor(p.x() - origin.x(), QTextLine::CursorOnCharacter);
  }
  return TextPos(at);
}

int64_t DrawnSection::ExactPositionAt(QPointF p) const {
  const int hit = doc_.documentLayout()->hitTest(p, Qt::ExactHit);
  if (hit < 0) return -1;
  QTextBlock b = doc_.findBlock(hit);
  int at = hit;
  if (b.isValid() && b.layout()) {
    const QPointF origin = doc_.documentLayout()->blockBoundingRect(b).topLeft();
    const QTextLine line = b.layout()->lineForTextPosition(hit - b.position());
    if (line.isValid()) {
      at = b.position() + line.xToCursor(p.x() - origin.x(), QTextLine::CursorOnCharacter);
      const qreal right = line.cursorToX(line.textStart() + line.textLength());
      if (p.x() - origin.x() > right) return -1;  // beyond the line's text
    }
  }
  return TextPos(at);
}

html::ElementKey DrawnSection::ElementOfUnit(uint32_t pos) const {
  const auto& runs = part_.runs;
  auto it = std::upper_bound(runs.begin(), runs.end(), pos,
                             [](uint32_t p, const html::DrawRun& r) { return p < r.start; });
  if (it == runs.begin()) return html::kNoElement;
  --it;
  return pos < it->end ? it->element : html::kNoElement;
}

void DrawnSection::PaintMarks(QPainter* painter, const QRectF& clip) const {
  const QAbstractTextDocumentLayout* layout = doc_.documentLayout();
  const auto& blocks = part_.blocks;
  size_t bi = 0;
  const int first = std::max(0, layout->hitTest(QPointF(0, clip.top()), Qt::FuzzyHit));
  for (QTextBlock b = doc_.findBlock(first); b.isValid(); b = b.next()) {
    const QRectF r = layout->blockBoundingRect(b);
    if (r.top() > clip.bottom()) break;
    const uint32_t start = TextPos(b.position());
    while (bi + 1 < blocks.size() && blocks[bi + 1].start <= start) ++bi;
    if (r.bottom() < clip.top() || bi >= blocks.size() || blocks[bi].start != start) continue;
    const html::DrawBlock& d = blocks[bi];
    if (!d.marker.empty() && b.layout() && b.layout()->lineCount() > 0) {
      const QTextLine line = b.layout()->lineAt(0);
      QTextCursor at(b);
      at.movePosition(QTextCursor::NextCharacter);
      const QFont font = at.charFormat().font();
      painter->setFont(font);
      painter->setPen(Qt::black);
      const QString marker = SectionText(d.marker);
      const qreal w = QFontMetricsF(font).horizontalAdvance(marker);
      painter->drawText(QPointF(r.left() + b.blockFormat().leftMargin() - w - 6, r.top() + line.y() + line.ascent()),
                        marker);
    }
    if (d.kind == html::DrawBlockKind::kTableCell) {
      painter->setPen(QPen(QColor(160, 160, 160), 0));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(QRectF(r.left() + 2, r.top(), r.width() - 4, r.height()));
    }
  }
}

}  // namespace zelora::mfc
