#include "HtmlDrawing.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace zelora::mfc {

namespace {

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

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

HtmlDrawing::HtmlDrawing() : objects_(DrawnSection::MakeObjectHandler()) {}

HtmlDrawing::~HtmlDrawing() {
  // Sections unregister the handler from their layouts as they go: before the handler.
  sections_.clear();
}

void HtmlDrawing::Build(IHTMLDocument2* document, int width, double zoom, size_t maxUnits, DrawingSections sections) {
  sections_.clear();
  describer_.reset();
  formats_.clear();
  laidOutUnits_ = 0;
  measuredHeight_ = measuredEstimate_ = 0;
  nextToMeasure_ = 0;
  kept_ = std::max<size_t>(1, sections.kept);
  if (document) describer_ = std::make_unique<html::PageDescriber>(document, maxUnits);
  plain_ = FormatOf(html::DrawStyle{});
  MakeSections(std::max<uint32_t>(16, sections.units), std::max<uint32_t>(1, sections.blocks));
  width_ = -1;
  Layout(width, zoom);
}

uint64_t HtmlDrawing::Version() const { return describer_ ? describer_->Page().version : 0; }
bool HtmlDrawing::Cut() const { return describer_ && describer_->Page().cut; }
html::ElementKey HtmlDrawing::Body() const { return describer_ ? describer_->Body() : html::kNoElement; }
uint32_t HtmlDrawing::TextLength() const {
  return describer_ ? static_cast<uint32_t>(describer_->Page().text.size()) : 0;
}

std::u16string HtmlDrawing::Background() const {
  if (user_.colors) return user_.background;
  return describer_ ? describer_->Page().background : std::u16string();
}

// Sections of whole blocks, each at most `units` long and `blocks` blocks, but for a block longer than that,
// which is cut into pieces of its own.
void HtmlDrawing::MakeSections(uint32_t units, uint32_t blocks) {
  static const std::vector<uint32_t> kNone;
  const std::vector<uint32_t>& breaks = describer_ ? describer_->Breaks() : kNone;
  const uint32_t length = TextLength();
  auto add = [&](uint32_t start, uint32_t end, bool continued) {
    Section s;
    s.start = start;
    s.end = end;
    s.continued = continued;
    sections_.push_back(std::move(s));
  };
  uint32_t sectionStart = 0, blockStart = 0, blocksIn = 0;
  bool continued = false;
  for (size_t next = 0;; ++next) {
    const uint32_t blockEnd = next < breaks.size() ? breaks[next] : length;
    if (blockEnd - blockStart > units) {
      if (blocksIn > 0 && sectionStart < blockStart) add(sectionStart, blockStart - 2, continued);
      uint32_t at = blockStart;
      while (blockEnd - at > units) {
        const uint32_t piece = PieceEnd(at, at + units);
        add(at, piece, at != blockStart);
        at = piece;
      }
      sectionStart = at;
      continued = at != blockStart;
      blocksIn = 1;
    } else {
      if (blocksIn > 0 && (blockEnd - sectionStart > units || blocksIn >= blocks)) {
        add(sectionStart, blockStart - 2, continued);
        sectionStart = blockStart;
        continued = false;
        blocksIn = 0;
      }
      ++blocksIn;
    }
    if (next >= breaks.size()) break;
    blockStart = breaks[next] + 2;
  }
  add(sectionStart, length, continued);
}

// Where a piece of a long block that starts at `from` ends, at most at `limit`: after a line break or a blank
// in its second half when there is one, else at the limit, never inside a character or a CR LF.
uint32_t HtmlDrawing::PieceEnd(uint32_t from, uint32_t limit) const {
  const std::u16string& text = describer_->Page().text;
  const uint32_t half = from + (limit - from) / 2;
  for (char16_t mark : {u'\n', u' '})
    for (uint32_t i = limit; i > half; --i)
      if (text[i - 1] == mark) return i;
  uint32_t end = limit;
  if (IsHighSurrogate(text[end - 1]) || (text[end - 1] == u'\r' && end < text.size() && text[end] == u'\n')) --end;
  return std::max(end, from + 1);
}

void HtmlDrawing::Layout(int width, double zoom) {
  zoom = zoom > 0 ? zoom : 1;
  const float bodyZoom = describer_ ? describer_->Page().bodyZoom : 1.0f;
  const double scale = zoom * (bodyZoom > 0 ? bodyZoom : 1);
  if (width == width_ && scale == scale_ && zoom == zoom_) return;
  width_ = width;
  zoom_ = zoom;
  scale_ = scale;
  for (Section& s : sections_) {
    s.laid.reset();
    s.height.reset();
    s.width = 0;
  }
  laidOut_.clear();
  widest_ = 0;
  unmeasured_ = sections_.size();
  nextToMeasure_ = 0;
  measuredHeight_ = measuredEstimate_ = 0;
  Estimate();
  placed_ = 0;
}

// A section's height from its text: each block as many lines of the plain text as its units fill.
void HtmlDrawing::Estimate() {
  const QFontMetricsF metrics(plain_.font());
  const double line = std::max(1.0, metrics.lineSpacing());
  const double unit = std::max(1.0, metrics.averageCharWidth());
  const double room = std::max(1.0, width_ / scale_ - 2 * DrawnSection::kPageMargin);
  static const std::vector<uint32_t> kNone;
  const std::vector<uint32_t>& breaks = describer_ ? describer_->Breaks() : kNone;
  auto lines = [&](uint32_t units) { return std::max(1.0, std::ceil(units * unit / room)); };
  size_t next = 0;
  for (Section& s : sections_) {
    double height = 0;
    uint32_t blockStart = s.start;
    next = std::lower_bound(breaks.begin() + static_cast<std::ptrdiff_t>(next), breaks.end(), s.start) -
           breaks.begin();
    for (; next < breaks.size() && breaks[next] < s.end; ++next) {
      height += lines(breaks[next] - blockStart) * line;
      blockStart = breaks[next] + 2;
    }
    height += lines(s.end > blockStart ? s.end - blockStart : 0) * line;
    s.estimate = height;
  }
}

double HtmlDrawing::Height(const Section& s) const {
  if (s.height) return *s.height;
  return measuredEstimate_ > 0 ? s.estimate * measuredHeight_ / measuredEstimate_ : s.estimate;
}

double HtmlDrawing::Top(size_t i) {
  if (tops_.size() != sections_.size()) {
    tops_.assign(sections_.size(), 0);
    placed_ = 0;
  }
  for (; placed_ <= i && placed_ < sections_.size(); ++placed_) {
    if (placed_ == 0) {
      tops_[0] = DrawnSection::kPageMargin;
      continue;
    }
    const Section& above = sections_[placed_ - 1];
    const Section& s = sections_[placed_];
    // The room between two blocks: the larger of the margins that meet; none inside a long block.
    const double gap = s.continued ? 0 : std::max(above.bottomMargin, s.topMargin);
    tops_[placed_] = tops_[placed_ - 1] + Height(above) + gap;
  }
  return tops_[i];
}

size_t HtmlDrawing::SectionAt(double y) {
  if (sections_.empty()) return 0;
  Top(sections_.size() - 1);
  const auto after = std::upper_bound(tops_.begin(), tops_.end(), y);
  return after == tops_.begin() ? 0 : static_cast<size_t>(after - tops_.begin() - 1);
}

size_t HtmlDrawing::SectionOf(uint32_t pos) const {
  const auto after = std::upper_bound(sections_.begin(), sections_.end(), pos,
                                      [](uint32_t p, const Section& s) { return p < s.start; });
  return after == sections_.begin() ? 0 : static_cast<size_t>(after - sections_.begin() - 1);
}

QTextCharFormat HtmlDrawing::FormatOf(html::DrawStyle style) const {
  if (user_.face) {
    style.family = user_.family;
    style.fixed = false;
  }
  if (user_.size) style.sizePx = user_.sizePx;
  if (user_.colors) {
    style.color = user_.color;
    style.background.clear();
  }
  return CharFormat(style);
}

const QTextCharFormat& HtmlDrawing::Format(uint32_t style) {
  if (style >= formats_.size()) formats_.resize(style + 1);
  if (!formats_[style]) formats_[style] = FormatOf(describer_->Styles()[style]);
  return *formats_[style];
}

DrawnSection::Page HtmlDrawing::PageInfo() {
  static const std::u16string kEmpty;
  static const std::vector<uint32_t> kNone;
  DrawnSection::Page page;
  page.text = describer_ ? &describer_->Page().text : &kEmpty;
  page.breaks = describer_ ? &describer_->Breaks() : &kNone;
  page.format = [this](uint32_t style) -> const QTextCharFormat& { return Format(style); };
  page.plain = plain_;
  page.objects = objects_.get();
  page.cut = Cut();
  return page;
}

DrawnSection& HtmlDrawing::Laid(size_t i) {
  Section& s = sections_[i];
  s.used = ++useTick_;
  if (s.laid) return *s.laid;
  html::DrawPart part;
  if (describer_) describer_->Describe(s.start, s.end, &part);
  s.laid = std::make_unique<DrawnSection>(PageInfo(), s.start, s.end, std::move(part), s.continued,
                                          i + 1 == sections_.size(), width_ / scale_);
  laidOutUnits_ += s.end - s.start;
  const double height = s.laid->Height();
  s.width = s.laid->Width();
  s.topMargin = s.laid->TopMargin();
  s.bottomMargin = s.laid->BottomMargin();
  if (!s.height) {
    --unmeasured_;
    // The first sections measured correct the estimates of all the others; later ones change them no more,
    // so that measuring one section moves only those below it.
    if (sections_.size() - unmeasured_ <= 32) {
      measuredHeight_ += height;
      measuredEstimate_ += s.estimate;
      placed_ = 0;
    }
  }
  s.height = height;
  // Its top moves too when the room above it was a guess (its first block's margin).
  placed_ = std::min(placed_, i);
  widest_ = std::max(widest_, s.width);
  // Only the sections used last stay laid out.
  laidOut_.push_back(i);
  if (laidOut_.size() > kept_) {
    auto oldest = std::min_element(laidOut_.begin(), laidOut_.end(),
                                   [&](size_t a, size_t b) { return sections_[a].used < sections_[b].used; });
    sections_[*oldest].laid.reset();
    laidOut_.erase(oldest);
  }
  return *s.laid;
}

bool HtmlDrawing::Measure() {
  while (nextToMeasure_ < sections_.size() && sections_[nextToMeasure_].height) ++nextToMeasure_;
  if (nextToMeasure_ >= sections_.size()) return false;
  Laid(nextToMeasure_);
  return true;
}

QSizeF HtmlDrawing::Size() {
  double width = width_ / scale_, height = 2 * DrawnSection::kPageMargin;
  if (!sections_.empty()) height = Top(sections_.size() - 1) + Height(sections_.back()) + DrawnSection::kPageMargin;
  width = std::max(width, widest_);
  return QSizeF(std::max(1.0, width), height) * scale_;
}

HtmlDrawing::Anchor HtmlDrawing::AnchorAt(double y) {
  Anchor a;
  if (sections_.empty()) return a;
  const double at = y / scale_;
  a.section = SectionAt(at);
  const double height = Height(sections_[a.section]);
  a.fraction = height > 0 ? (at - Top(a.section)) / height : 0;
  return a;
}

double HtmlDrawing::YOf(const Anchor& a) {
  if (a.section >= sections_.size()) return 0;
  return (Top(a.section) + a.fraction * Height(sections_[a.section])) * scale_;
}

std::vector<QRectF> HtmlDrawing::SpanRects(uint32_t start, uint32_t end, double top, double bottom) {
  std::vector<QRectF> out;
  if (sections_.empty()) return out;
  start = std::min(start, TextLength());
  end = std::clamp(end, start, TextLength());
  const double from = top / scale_, to = bottom / scale_;
  for (size_t i = SectionOf(start); i < sections_.size(); ++i) {
    const Section& s = sections_[i];
    if (s.start > end || (s.start == end && start != end && s.start != start)) break;
    if (Top(i) > to) break;
    if (Top(i) + Height(s) >= from) {
      DrawnSection& d = Laid(i);
      const double y = Top(i);
      for (const QRectF& r : d.LineRects(std::max(start, s.start), std::min(end, s.end), from - y, to - y))
        out.emplace_back(QPointF(r.left(), r.top() + y) * scale_, r.size() * scale_);
      if (start == end) break;
    }
    if (s.end >= end) break;
  }
  return out;
}

QRectF HtmlDrawing::FirstRect(uint32_t start, uint32_t end) {
  if (sections_.empty()) return {};
  start = std::min(start, TextLength());
  end = std::clamp(end, start, TextLength());
  // A span that begins where nothing is drawn (the break between two sections) is looked for a little on.
  for (size_t i = SectionOf(start), tries = 0; i < sections_.size() && tries < 3; ++i, ++tries) {
    const Section& s = sections_[i];
    if (s.start > end) break;
    const std::vector<QRectF> rects =
        Laid(i).LineRects(std::max(start, s.start), std::min(end, s.end), -1e9, 1e9);
    if (!rects.empty()) {
      const double y = Top(i);
      return QRectF(QPointF(rects.front().left(), rects.front().top() + y) * scale_, rects.front().size() * scale_);
    }
  }
  return {};
}

QRectF HtmlDrawing::SpanBox(uint32_t start, uint32_t end) {
  if (sections_.empty()) return {};
  start = std::min(start, TextLength());
  end = std::clamp(end, start, TextLength());
  const size_t first = SectionOf(start), last = SectionOf(end > start ? end - 1 : start);
  QRectF box;
  auto add = [&](size_t i) {
    const Section& s = sections_[i];
    const std::vector<QRectF> rects = Laid(i).LineRects(std::max(start, s.start), std::min(end, s.end), -1e9, 1e9);
    const double y = Top(i);
    for (const QRectF& r : rects)
      box |= QRectF(QPointF(r.left(), r.top() + y) * scale_, r.size() * scale_);
  };
  add(first);
  if (last != first) {
    add(last);
    // The sections between are taken whole, at the text's width.
    const double top = Top(first + 1), bottom = Top(last);
    if (bottom > top) {
      const double left = DrawnSection::kPageMargin, right = width_ / scale_ - DrawnSection::kPageMargin;
      box |= QRectF(QPointF(left, top) * scale_, QPointF(std::max(left, right), bottom) * scale_);
    }
  }
  return box;
}

bool HtmlDrawing::PositionAt(QPointF point, uint32_t* pos) {
  if (TextLength() == 0 || sections_.empty()) return false;
  const QPointF p = point / scale_;
  const size_t i = SectionAt(p.y());
  DrawnSection& d = Laid(i);
  // The character after the line's end is its break: the last unit of the line is nearer.
  *pos = std::min(d.PositionAt(QPointF(p.x(), p.y() - Top(i))), TextLength() - 1);
  return true;
}

html::ElementKey HtmlDrawing::ElementOfUnit(uint32_t pos) {
  if (sections_.empty()) return html::kNoElement;
  return Laid(SectionOf(pos)).ElementOfUnit(pos);
}

html::ElementKey HtmlDrawing::ElementAt(QPointF point) {
  if (!sections_.empty()) {
    const QPointF p = point / scale_;
    const size_t i = SectionAt(p.y());
    DrawnSection& d = Laid(i);
    const int64_t at = d.ExactPositionAt(QPointF(p.x(), p.y() - Top(i)));
    if (at >= 0) {
      const html::ElementKey e = d.ElementOfUnit(static_cast<uint32_t>(at));
      if (e != html::kNoElement) return e;
    }
  }
  return Body();
}

void HtmlDrawing::Paint(QPainter* painter, const QRectF& area, uint32_t selectionStart, uint32_t selectionEnd) {
  if (sections_.empty()) return;
  painter->save();
  painter->scale(scale_, scale_);
  const QRectF clip(area.topLeft() / scale_, area.size() / scale_);
  for (size_t i = SectionAt(clip.top()); i < sections_.size(); ++i) {
    if (Top(i) > clip.bottom()) break;
    DrawnSection& d = Laid(i);
    const double y = Top(i);
    if (y + d.Height() < clip.top()) continue;
    painter->save();
    painter->translate(0, y);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip.translated(0, -y);
    context.palette.setColor(QPalette::Text, Qt::black);
    if (selectionStart < selectionEnd && selectionStart < d.End() && selectionEnd > d.Start()) {
      QTextCursor c(&d.Document());
      c.setPosition(d.DocPos(std::max(selectionStart, d.Start())));
      c.setPosition(d.DocPos(std::min(selectionEnd, d.End())), QTextCursor::KeepAnchor);
      QAbstractTextDocumentLayout::Selection s;
      s.cursor = c;
      s.format.setBackground(QColor(0, 0, 160));
      s.format.setForeground(QColor(Qt::white));
      context.selections.push_back(s);
    }
    d.Document().documentLayout()->draw(painter, context);
    d.PaintMarks(painter, context.clip);
    painter->restore();
  }
  painter->restore();
}

void HtmlDrawing::FillWhole(QTextDocument* whole) {
  whole->setUndoRedoEnabled(false);
  whole->setDocumentMargin(DrawnSection::kPageMargin);
  const DrawnSection::Page page = PageInfo();
  QTextCursor cursor(whole);
  for (size_t i = 0; i < sections_.size(); ++i) {
    const Section& s = sections_[i];
    html::DrawPart part;
    if (s.laid) part = s.laid->Part();
    else if (describer_) describer_->Describe(s.start, s.end, &part);
    // A piece of a long block goes on in the block the piece before it began.
    DrawnSection::Fill(&cursor, page, s.start, s.end, part, /*firstBlock=*/i == 0 || s.continued,
                       i + 1 == sections_.size());
  }
}

void HtmlDrawing::Print(QPagedPaintDevice* device) {
  QTextDocument whole;
  DrawnSection::RegisterObjects(&whole, objects_.get());
  FillWhole(&whole);
  whole.print(device);
  DrawnSection::UnregisterObjects(&whole, objects_.get());
}

}  // namespace zelora::mfc
