#include "HtmlDrawing.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <algorithm>
#include <cstring>

#include "com/ptr.h"

namespace zelora::mfc {

namespace {

constexpr int kObjectFormat = QTextFormat::UserObject + 1;
constexpr int kLabelProperty = QTextFormat::UserProperty + 1;
constexpr int kFieldProperty = QTextFormat::UserProperty + 2;

QString Q(std::u16string_view s) {
  return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

// A CSS colour: "#rgb", "#rrggbb", a name, or rgb(r, g, b); invalid when it is none of these.
QColor CssColor(std::u16string_view v) {
  if (v.empty()) return {};
  if (v.substr(0, 4) == u"rgb(" || v.substr(0, 5) == u"rgba(") {
    int parts[3] = {0, 0, 0};
    size_t i = v.find(u'(') + 1;
    for (int k = 0; k < 3; ++k) {
      while (i < v.size() && (v[i] == u' ' || v[i] == u',')) ++i;
      int n = 0;
      bool any = false;
      while (i < v.size() && v[i] >= u'0' && v[i] <= u'9') {
        n = std::min(n * 10 + (v[i++] - u'0'), 100000);
        any = true;
      }
      if (!any) return {};
      if (i < v.size() && v[i] == u'%') {
        n = n * 255 / 100;
        ++i;
      }
      parts[k] = std::clamp(n, 0, 255);
    }
    return QColor(parts[0], parts[1], parts[2]);
  }
  QColor c(Q(v));
  return c;
}

QTextCharFormat CharFormat(const html::DrawStyle& s) {
  QTextCharFormat f;
  QFont font;
  if (s.fixed) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  else if (!s.family.empty()) font.setFamilies({Q(s.family)});
  font.setPixelSize(std::max(1, static_cast<int>(s.sizePx + 0.5f)));
  font.setBold(s.bold);
  font.setItalic(s.italic);
  font.setUnderline(s.underline);
  font.setStrikeOut(s.strike);
  f.setFont(font, QTextCharFormat::FontPropertiesAll);
  QColor color = CssColor(s.color);
  f.setForeground(color.isValid() ? color : QColor(Qt::black));
  QColor back = CssColor(s.background);
  if (back.isValid()) f.setBackground(back);
  if (s.link) f.setAnchor(true);
  return f;
}

// Page text as the QTextDocument keeps it: a line break inside a text is a line separator (a place of its
// own, as in the rendered text), and the characters the QTextDocument gives meanings of its own are plain
// replacement characters.
QString DrawnText(std::u16string_view text) {
  QString out = Q(text);
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if (u == u'\n' || u == u'\r' || u == 0x2029 || u == 0x000B || u == 0x000C) c = QChar(QChar::LineSeparator);
    else if (u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC) c = QChar(QChar::ReplacementCharacter);
  }
  return out;
}

constexpr qreal kObjectPadding = 3;

}  // namespace

// Draws an object unit as a box with its label: a field white with a dark frame, an image or frame grey.
class HtmlDrawing::ObjectHandler final : public QObject, public QTextObjectInterface {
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

HtmlDrawing::HtmlDrawing() : objects_(std::make_unique<ObjectHandler>()) {
  doc_.setUndoRedoEnabled(false);
  doc_.setDocumentMargin(8);
  doc_.documentLayout()->registerHandler(kObjectFormat, objects_.get());
}

HtmlDrawing::~HtmlDrawing() {
  // The layout goes with the document, after the handler it knows: take the handler away first.
  doc_.documentLayout()->unregisterHandler(kObjectFormat, objects_.get());
}

void HtmlDrawing::Build(IHTMLDocument2* document, int width, double zoom, size_t maxUnits) {
  desc_ = html::PageDrawing{};
  body_ = html::kNoElement;
  if (document) {
    html::DescribePage(document, maxUnits, &desc_);
    com::ComPtr<IHTMLElement> body;
    document->get_body(body.Out());
    body_ = html::KeyOf(document, body.Get());
  }
  if (desc_.blocks.empty()) desc_.blocks.push_back(html::DrawBlock{});
  for (html::DrawStyle& style : desc_.styles) {
    if (user_.face) {
      style.family = user_.family;
      style.fixed = false;
    }
    if (user_.size) style.sizePx = user_.sizePx;
    if (user_.colors) {
      style.color = user_.color;
      style.background.clear();
    }
  }
  if (user_.colors) desc_.background = user_.background;
  Fill();
  width_ = -1;
  Layout(width, zoom);
}

void HtmlDrawing::Fill() {
  doc_.clear();
  breaks_.clear();
  docBreaks_.clear();
  const std::u16string& text = desc_.text;
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == u'\r' && text[i + 1] == u'\n') {
      // Only the breaks between blocks: a CR LF inside a text run is page text (drawn as a line separator).
      breaks_.push_back(static_cast<uint32_t>(i));
      ++i;
    }
  // Runs never hold a break; a CR LF inside a run is the page's own text and no block break.
  {
    std::vector<uint32_t> kept;
    size_t r = 0;
    for (uint32_t b : breaks_) {
      while (r < desc_.runs.size() && desc_.runs[r].end <= b) ++r;
      if (r < desc_.runs.size() && desc_.runs[r].start <= b) continue;
      kept.push_back(b);
    }
    breaks_.swap(kept);
  }
  docBreaks_.reserve(breaks_.size());
  for (size_t i = 0; i < breaks_.size(); ++i) docBreaks_.push_back(static_cast<int>(breaks_[i] - i));

  std::vector<QTextCharFormat> formats;
  formats.reserve(desc_.styles.size());
  for (const html::DrawStyle& s : desc_.styles) formats.push_back(CharFormat(s));
  html::DrawStyle unstyled;
  if (user_.face) unstyled.family = user_.family;
  if (user_.size) unstyled.sizePx = user_.sizePx;
  if (user_.colors) unstyled.color = user_.color;
  QTextCharFormat plain = CharFormat(unstyled);

  QTextCursor cursor(&doc_);
  cursor.beginEditBlock();
  size_t block = 0, run = 0, object = 0, nextBreak = 0;
  auto blockFormat = [&](const html::DrawBlock& b) {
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
  };
  cursor.setBlockFormat(blockFormat(desc_.blocks[0]));
  const uint32_t length = static_cast<uint32_t>(text.size());
  uint32_t pos = 0;
  while (pos < length) {
    if (nextBreak < breaks_.size() && breaks_[nextBreak] == pos) {
      ++nextBreak;
      pos += 2;
      while (block + 1 < desc_.blocks.size() && desc_.blocks[block + 1].start <= pos) ++block;
      cursor.insertBlock(blockFormat(desc_.blocks[block]), plain);
      continue;
    }
    while (run < desc_.runs.size() && desc_.runs[run].end <= pos) ++run;
    uint32_t end = nextBreak < breaks_.size() ? breaks_[nextBreak] : length;
    const QTextCharFormat* format = &plain;
    if (run < desc_.runs.size() && desc_.runs[run].start <= pos) {
      end = std::min(end, desc_.runs[run].end);
      format = &formats[desc_.runs[run].style];
    } else if (run < desc_.runs.size()) {
      end = std::min(end, desc_.runs[run].start);
    }
    while (object < desc_.objects.size() && desc_.objects[object].pos < pos) ++object;
    if (object < desc_.objects.size() && desc_.objects[object].pos == pos) {
      QTextCharFormat f = *format;
      f.setObjectType(kObjectFormat);
      f.setProperty(kLabelProperty, Q(desc_.objects[object].label));
      f.setProperty(kFieldProperty, desc_.objects[object].field);
      cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
      ++pos;
      continue;
    }
    if (object < desc_.objects.size()) end = std::min(end, desc_.objects[object].pos);
    end = std::max(end, pos + 1);
    cursor.insertText(DrawnText(std::u16string_view(text).substr(pos, end - pos)), *format);
    pos = end;
  }
  if (desc_.cut) {
    QTextBlockFormat f;
    f.setTopMargin(12);
    QTextCharFormat c = plain;
    c.setFontItalic(true);
    cursor.insertBlock(f, c);
    cursor.insertText(QStringLiteral("The rest of this page is not drawn; speech reads all of it."), c);
  }
  cursor.endEditBlock();
}

void HtmlDrawing::Layout(int width, double zoom) {
  zoom = zoom > 0 ? zoom : 1;
  const double scale = zoom * (desc_.bodyZoom > 0 ? desc_.bodyZoom : 1);
  if (width == width_ && scale == scale_ && zoom == zoom_) return;
  width_ = width;
  zoom_ = zoom;
  scale_ = scale;
  doc_.setTextWidth(std::max(1.0, width / scale_));
}

int HtmlDrawing::DocPos(uint32_t textPos) const {
  textPos = std::min(textPos, TextLength());
  auto before = std::lower_bound(breaks_.begin(), breaks_.end(), textPos) - breaks_.begin();
  return static_cast<int>(textPos - before);
}

uint32_t HtmlDrawing::TextPos(int docPos) const {
  if (docPos <= 0) return 0;
  auto before = std::lower_bound(docBreaks_.begin(), docBreaks_.end(), docPos) - docBreaks_.begin();
  return std::min<uint32_t>(static_cast<uint32_t>(docPos + before), TextLength());
}

QSizeF HtmlDrawing::Size() const { return doc_.size() * scale_; }

std::vector<QRectF> HtmlDrawing::SpanRects(uint32_t start, uint32_t end) const {
  std::vector<QRectF> out;
  const int from = DocPos(start);
  const int to = std::max(from, DocPos(end));
  const QAbstractTextDocumentLayout* layout = doc_.documentLayout();
  for (QTextBlock b = doc_.findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
    const QTextLayout* tl = b.layout();
    if (!tl) continue;
    const QPointF origin = layout->blockBoundingRect(b).topLeft();
    for (int i = 0; i < tl->lineCount(); ++i) {
      const QTextLine line = tl->lineAt(i);
      const int ls = b.position() + line.textStart();
      const int le = ls + line.textLength();
      if (le < from || ls > to || (from != to && (le <= from || ls >= to))) continue;
      const qreal x1 = line.cursorToX(std::max(from, ls) - b.position());
      const qreal x2 = line.cursorToX(std::min(to, le) - b.position());
      QRectF r(QPointF(origin.x() + std::min(x1, x2), origin.y() + line.y()),
               QSizeF(std::max<qreal>(std::abs(x2 - x1), from == to ? 1 : 0), line.height()));
      out.push_back(QRectF(r.topLeft() * scale_, r.size() * scale_));
      if (from == to) return out;
    }
    if (b.position() + b.length() > to) break;
  }
  return out;
}

bool HtmlDrawing::PositionAt(QPointF point, uint32_t* pos) const {
  if (TextLength() == 0) return false;
  const QPointF p = point / scale_;
  const int hit = doc_.documentLayout()->hitTest(p, Qt::FuzzyHit);
  if (hit < 0) return false;
  QTextBlock b = doc_.findBlock(hit);
  int at = hit;
  if (b.isValid() && b.layout()) {
    const QPointF origin = doc_.documentLayout()->blockBoundingRect(b).topLeft();
    const QTextLine line = b.layout()->lineForTextPosition(hit - b.position());
    if (line.isValid()) at = b.position() + line.xToCursor(p.x() - origin.x(), QTextLine::CursorOnCharacter);
  }
  // The character after the line's end is its break: the last unit of the line is nearer.
  *pos = std::min(TextPos(at), TextLength() - 1);
  return true;
}

html::ElementKey HtmlDrawing::ElementOfUnit(uint32_t pos) const {
  const auto& runs = desc_.runs;
  auto it = std::upper_bound(runs.begin(), runs.end(), pos,
                             [](uint32_t p, const html::DrawRun& r) { return p < r.start; });
  if (it == runs.begin()) return html::kNoElement;
  --it;
  return pos < it->end ? it->element : html::kNoElement;
}

html::ElementKey HtmlDrawing::ElementAt(QPointF point) const {
  const QPointF p = point / scale_;
  const int hit = doc_.documentLayout()->hitTest(p, Qt::ExactHit);
  if (hit >= 0) {
    QTextBlock b = doc_.findBlock(hit);
    int at = hit;
    if (b.isValid() && b.layout()) {
      const QPointF origin = doc_.documentLayout()->blockBoundingRect(b).topLeft();
      const QTextLine line = b.layout()->lineForTextPosition(hit - b.position());
      if (line.isValid()) {
        at = b.position() + line.xToCursor(p.x() - origin.x(), QTextLine::CursorOnCharacter);
        const qreal right = line.cursorToX(line.textStart() + line.textLength());
        if (p.x() - origin.x() > right) at = -1;  // beyond the line's text
      }
    }
    if (at >= 0) {
      html::ElementKey e = ElementOfUnit(TextPos(at));
      if (e != html::kNoElement) return e;
    }
  }
  return body_;
}

void HtmlDrawing::Paint(QPainter* painter, const QRectF& area, uint32_t selectionStart, uint32_t selectionEnd) {
  painter->save();
  painter->scale(scale_, scale_);
  const QRectF clip(area.topLeft() / scale_, area.size() / scale_);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = clip;
  context.palette.setColor(QPalette::Text, Qt::black);
  if (selectionStart < selectionEnd) {
    QTextCursor c(&doc_);
    c.setPosition(DocPos(selectionStart));
    c.setPosition(DocPos(selectionEnd), QTextCursor::KeepAnchor);
    QAbstractTextDocumentLayout::Selection s;
    s.cursor = c;
    s.format.setBackground(QColor(0, 0, 160));
    s.format.setForeground(QColor(Qt::white));
    context.selections.push_back(s);
  }
  doc_.documentLayout()->draw(painter, context);
  // List markers in the margin, and frames around table cells.
  const QAbstractTextDocumentLayout* layout = doc_.documentLayout();
  size_t bi = 0;
  for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) {
    const QRectF r = layout->blockBoundingRect(b);
    if (r.top() > clip.bottom()) break;
    const uint32_t start = TextPos(b.position());
    while (bi + 1 < desc_.blocks.size() && desc_.blocks[bi + 1].start <= start) ++bi;
    if (r.bottom() < clip.top() || bi >= desc_.blocks.size() || desc_.blocks[bi].start != start) continue;
    const html::DrawBlock& d = desc_.blocks[bi];
    if (!d.marker.empty() && b.layout() && b.layout()->lineCount() > 0) {
      const QTextLine line = b.layout()->lineAt(0);
      QFont font = b.charFormat().font();
      QTextCursor at(b);
      at.movePosition(QTextCursor::NextCharacter);
      font = at.charFormat().font();
      painter->setFont(font);
      painter->setPen(Qt::black);
      const QString marker = Q(d.marker);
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
  painter->restore();
}

void HtmlDrawing::Print(QPagedPaintDevice* device) const {
  std::unique_ptr<QTextDocument> copy(doc_.clone());
  copy->documentLayout()->registerHandler(kObjectFormat, objects_.get());
  copy->print(device);
  copy->documentLayout()->unregisterHandler(kObjectFormat, objects_.get());
}

}  // namespace zelora::mfc
