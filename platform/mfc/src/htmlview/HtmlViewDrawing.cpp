#include "HtmlViewDrawing.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "html/page.h"
#include "win/display.h"
#include "win/registry.h"
#include "win/time.h"

namespace zelora::mfc {

namespace {

constexpr uint64_t kMinRenderGapMs = 100;  // a page that keeps changing is drawn at most ten times a second
constexpr uint64_t kRenderShare = 10;       // and takes at most a tenth of the window thread's time
// The rest of the page is measured while the view is idle, in slices with a pause between them, so that keys,
// speech and painting always come first.
constexpr uint64_t kMeasureSliceMs = 8;
constexpr int kMeasureGapMs = 2;
constexpr std::u16string_view kHighlightAttribute = u"highlight";

QRect Outer(const QRectF& r) { return r.toAlignedRect().adjusted(-3, -3, 3, 3); }

}  // namespace

// The document's geometry while the view shows it.
class HtmlViewDrawing::Geometry final : public html::PageGeometry {
 public:
  explicit Geometry(HtmlViewDrawing* owner) : owner_(owner) {}
  void Drop() { owner_ = nullptr; }
  bool Box(html::ElementKey node, html::LayoutRect* box) override { return owner_ && owner_->Box(node, box); }
  bool PositionAtPoint(LONG x, LONG y, uint32_t* pos) override {
    return owner_ && owner_->PositionAtPoint(x, y, pos);
  }
  html::ElementKey ElementAtPoint(LONG x, LONG y) override {
    return owner_ ? owner_->ElementAtPoint(x, y) : html::kNoElement;
  }
  void Viewport(LONG* width, LONG* height) override {
    *width = *height = 0;
    if (owner_) owner_->Viewport(width, height);
  }
  void ContentSize(LONG* width, LONG* height) override {
    *width = *height = 0;
    if (owner_) owner_->ContentSize(width, height);
  }
  void ScrollPosition(LONG* x, LONG* y) override {
    *x = *y = 0;
    if (owner_) {
      *x = owner_->scroll_.x();
      *y = owner_->scroll_.y();
    }
  }
  void ScrollTo(LONG x, LONG y) override {
    if (owner_) owner_->ScrollTo(x, y);
  }

 private:
  HtmlViewDrawing* owner_;
};

// News of the page: only recorded here; the work is done on the next turn of the event loop.
class HtmlViewDrawing::Observer final : public html::PageObserver {
 public:
  explicit Observer(HtmlViewDrawing* owner) : owner_(owner) {}
  void Drop() { owner_ = nullptr; }
  void PageChanged(bool) override {
    if (owner_) owner_->Schedule(true);
  }
  void AttributeChanged(html::ElementKey element) override {
    if (!owner_) return;
    if (owner_->flagged_.size() < 64) owner_->flagged_.push_back(element);
    else owner_->flagsLost_ = true;  // too many to follow one by one: look the highlight up again
    owner_->Schedule(false);
  }
  void SelectionChanged() override {
    if (owner_) owner_->Schedule(false);
  }
  void ScrolledIntoView(html::ElementKey element) override {
    if (!owner_) return;
    owner_->scrolled_ = element;
    owner_->Schedule(false);
  }

 private:
  HtmlViewDrawing* owner_;
};

HtmlViewDrawing::HtmlViewDrawing(HWND view, IWebBrowser2* browser)
    : view_(view), browser_(browser), timer_(std::make_unique<QTimer>()), measure_(std::make_unique<QTimer>()),
      renderGap_(kMinRenderGapMs) {
  timer_->setSingleShot(true);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { Turn(); });
  measure_->setSingleShot(true);
  QObject::connect(measure_.get(), &QTimer::timeout, [this] { MeasureSome(); });
  RECT r{};
  if (::GetClientRect(view_, &r)) {
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
  }
}

HtmlViewDrawing::~HtmlViewDrawing() { Detach(); }

void HtmlViewDrawing::Detach() {
  if (geometry_) geometry_->Drop();
  if (observer_) observer_->Drop();
  if (doc_) {
    html::SetPageGeometry(doc_.Get(), nullptr);
    html::SetPageObserver(doc_.Get(), nullptr);
  }
  geometry_.reset();
  observer_.reset();
  doc_ = nullptr;
}

void HtmlViewDrawing::Sync() {
  com::ComPtr<IDispatch> d;
  if (browser_) browser_->get_Document(d.Out());
  com::ComPtr<IHTMLDocument2> doc = d.As<IHTMLDocument2>();
  if (doc.Get() == doc_.Get() && built_) return;
  if (doc.Get() != doc_.Get()) {
    Detach();
    doc_ = doc;
    scroll_ = QPoint();
    highlight_ = scrolled_ = html::kNoElement;
    highlightRects_.clear();
    selectionRects_.clear();
    selStart_ = selEnd_ = 0;
    if (doc_) {
      geometry_ = std::make_shared<Geometry>(this);
      observer_ = std::make_shared<Observer>(this);
      html::SetPageGeometry(doc_.Get(), geometry_);
      html::SetPageObserver(doc_.Get(), observer_);
    }
  }
  Render();
  highlight_ = doc_ ? html::ElementWithFlag(doc_.Get(), kHighlightAttribute) : html::kNoElement;
  UpdateOverlay(false);
  ::InvalidateRect(view_, nullptr, FALSE);
}

double HtmlViewDrawing::ZoomFactor() const {
  static constexpr double kFactor[] = {0.8, 0.9, 1.0, 1.3, 1.6};
  com::ComVariant level;
  if (!browser_ || FAILED(browser_->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, &level)) ||
      level.vt != VT_I4 || level.lVal < 0 || level.lVal > 4)
    return 1.0;
  return kFactor[level.lVal];
}

namespace {

// Whether one of the user's "Always Use My ..." choices is on.
bool AlwaysUseMy(HKEY key, const char* name) {
  DWORD value = 0, size = sizeof value, type = 0;
  return key && RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
         type == REG_DWORD && value == 1;
}

}  // namespace

void HtmlViewDrawing::Restyle() {
  if (!built_) return;
  Render();
  overlayPending_ = true;
  Schedule(false);
  ::InvalidateRect(view_, nullptr, FALSE);
}

void HtmlViewDrawing::Render() {
  HtmlDrawing::UserStyle style = user_;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\Settings", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    key = nullptr;
  style.colors = AlwaysUseMy(key, "Always Use My Colors");
  style.face = AlwaysUseMy(key, "Always Use My Font Face") && !style.family.empty();
  style.size = AlwaysUseMy(key, "Always Use My Font Size");
  if (key) RegCloseKey(key);
  drawing_.SetUserStyle(style);
  const uint64_t began = ::GetTickCount64();
  drawing_.Build(doc_.Get(), width_, ZoomFactor());
  renderGap_ = std::max(kMinRenderGapMs, kRenderShare * (::GetTickCount64() - began));
  ++builds_;
  built_ = true;
  renderPending_ = false;
  Clamp();
  if (!drawing_.Measured()) measure_->start(kMeasureGapMs);
}

template <class F>
void HtmlViewDrawing::Anchored(F&& work) {
  const HtmlDrawing::Anchor anchor = drawing_.AnchorAt(scroll_.y());
  const bool settled = drawing_.SectionMeasured(anchor.section);
  work();
  const QPoint before = scroll_;
  scroll_.setY(static_cast<int>(std::lround(drawing_.YOf(anchor))));
  Clamp();
  if (scroll_ == before) return;
  // What is in sight stays in sight; it is drawn again only when its own place was a guess.
  if (!settled) ::InvalidateRect(view_, nullptr, FALSE);
  OverlayInSight();
}

void HtmlViewDrawing::MeasureSome() {
  const uint64_t began = ::GetTickCount64();
  Anchored([&] {
    while (drawing_.Measure() && ::GetTickCount64() - began < kMeasureSliceMs) {
    }
  });
  if (!drawing_.Measured()) measure_->start(kMeasureGapMs);
}

void HtmlViewDrawing::Current(bool page) {
  if (!built_ || (page && doc_ && html::RenderGeneration(doc_.Get()) != drawing_.Version())) {
    Render();
    overlayPending_ = true;
    Schedule(false);
    // The page's change that made this drawing no longer schedules one of its own: show the new drawing whole.
    ::InvalidateRect(view_, nullptr, FALSE);
    return;
  }
  const double zoom = ZoomFactor();
  if (zoom != drawing_.Zoom()) {
    Anchored([&] { drawing_.Layout(width_, zoom); });
    if (!drawing_.Measured()) measure_->start(kMeasureGapMs);
    overlayPending_ = true;
    Schedule(false);
    ::InvalidateRect(view_, nullptr, FALSE);
  }
}

void HtmlViewDrawing::Schedule(bool render) {
  if (render) renderPending_ = true;
  else overlayPending_ = true;
  if (timer_->isActive() && !render) return;
  int delay = 0;
  if (renderPending_) {
    const uint64_t now = ::GetTickCount64();
    if (lastBuild_ != 0 && now < lastBuild_ + renderGap_) delay = static_cast<int>(lastBuild_ + renderGap_ - now);
  }
  if (timer_->isActive() && timer_->remainingTime() <= delay) return;
  timer_->start(delay);
}

void HtmlViewDrawing::Turn() {
  if (renderPending_) {
    const uint64_t now = ::GetTickCount64();
    if (lastBuild_ != 0 && now < lastBuild_ + renderGap_) {
      timer_->start(static_cast<int>(lastBuild_ + renderGap_ - now));
      return;
    }
    lastBuild_ = now;
    if (doc_ && html::RenderGeneration(doc_.Get()) != drawing_.Version()) Render();
    renderPending_ = false;
    overlayPending_ = false;
    flagged_.clear();
    flagsLost_ = false;
    highlight_ = doc_ ? html::ElementWithFlag(doc_.Get(), kHighlightAttribute) : html::kNoElement;
    UpdateOverlay(true);
    ::InvalidateRect(view_, nullptr, FALSE);
    return;
  }
  if (overlayPending_) {
    overlayPending_ = false;
    // The highlight moves by its attribute: another element got it, or the element lost it.
    if (flagsLost_ && doc_) highlight_ = html::ElementWithFlag(doc_.Get(), kHighlightAttribute);
    flagsLost_ = false;
    for (html::ElementKey e : flagged_) {
      if (!doc_) break;
      if (html::AttributeText(doc_.Get(), e, kHighlightAttribute) == u"1") highlight_ = e;
      else if (e == highlight_) highlight_ = html::kNoElement;
    }
    flagged_.clear();
    UpdateOverlay(true);
  }
}

void HtmlViewDrawing::UpdateOverlay(bool scroll) {
  std::vector<QRectF> oldRects = highlightRects_;
  oldRects.insert(oldRects.end(), selectionRects_.begin(), selectionRects_.end());
  const QPoint before = scroll_;
  if (scroll && doc_) {
    // Where the page was scrolled to, the selection and the highlight: the first line of each is kept in sight.
    uint32_t s = 0, e = 0;
    if (scrolled_ != html::kNoElement) {
      html::LayoutRect box;
      if (Box(scrolled_, &box)) {
        html::ScrollRecord record;
        html::GetScrollRecord(doc_.Get(), &record);
        KeepInSight(QRectF(QPointF(box.left, box.top), QPointF(box.right, box.bottom)), record.alignToTop);
      }
      scrolled_ = html::kNoElement;
    }
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    if (html::SelectionSpan(doc_.Get(), &s, &e)) spans.emplace_back(s, e);
    if (highlight_ != html::kNoElement && html::ElementSpan(doc_.Get(), highlight_, &s, &e)) spans.emplace_back(s, e);
    for (const auto& span : spans) {
      QRectF first;
      Anchored([&] { first = drawing_.FirstRect(span.first, span.second); });
      if (first.isValid()) KeepInSight(first, false);
    }
  }
  OverlayInSight();
  if (scroll_ != before) {
    ::InvalidateRect(view_, nullptr, FALSE);
    return;
  }
  Invalidate(oldRects);
  Invalidate(highlightRects_);
  Invalidate(selectionRects_);
}

// The highlight's and the selection's rectangles in sight (with a little room around the client area).
void HtmlViewDrawing::OverlayInSight() {
  highlightRects_.clear();
  selectionRects_.clear();
  selStart_ = selEnd_ = 0;
  if (!doc_) return;
  const double top = scroll_.y() - 8, bottom = scroll_.y() + height_ + 8;
  uint32_t s = 0, e = 0;
  if (highlight_ != html::kNoElement && html::ElementSpan(doc_.Get(), highlight_, &s, &e))
    highlightRects_ = drawing_.SpanRects(s, e, top, bottom);
  if (html::SelectionSpan(doc_.Get(), &s, &e)) {
    selStart_ = s;
    selEnd_ = e;
    selectionRects_ = drawing_.SpanRects(s, e, top, bottom);
  }
}

void HtmlViewDrawing::Invalidate(const std::vector<QRectF>& pageRects) {
  for (const QRectF& r : pageRects) {
    QRect c = Outer(r).translated(-scroll_);
    RECT rc{c.left(), c.top(), c.right() + 1, c.bottom() + 1};
    ::InvalidateRect(view_, &rc, FALSE);
  }
}

void HtmlViewDrawing::KeepInSight(const QRectF& rect, bool alignTop) {
  LONG x = scroll_.x(), y = scroll_.y();
  if (alignTop) {
    y = static_cast<LONG>(rect.top());
  } else if (rect.top() < y || rect.bottom() > y + height_) {
    y = rect.height() > height_ ? static_cast<LONG>(rect.top()) : static_cast<LONG>(rect.bottom() - height_ + 1);
    if (rect.top() < scroll_.y()) y = static_cast<LONG>(rect.top());
  }
  if (rect.left() < x || rect.right() > x + width_) x = static_cast<LONG>(std::max(0.0, rect.right() - width_ + 1));
  if (rect.left() < x) x = static_cast<LONG>(rect.left());
  ScrollTo(x, y);
}

void HtmlViewDrawing::Clamp() {
  const QSizeF size = drawing_.Size();
  const int maxX = std::max(0, static_cast<int>(std::ceil(size.width())) - width_);
  const int maxY = std::max(0, static_cast<int>(std::ceil(size.height())) - height_);
  scroll_ = QPoint(std::clamp(scroll_.x(), 0, maxX), std::clamp(scroll_.y(), 0, maxY));
}

void HtmlViewDrawing::ScrollTo(LONG x, LONG y) {
  const QPoint before = scroll_;
  scroll_ = QPoint(static_cast<int>(std::clamp<LONG>(x, 0, 1 << 30)), static_cast<int>(std::clamp<LONG>(y, 0, 1 << 30)));
  Clamp();
  if (scroll_ == before) return;
  ::InvalidateRect(view_, nullptr, FALSE);
  OverlayInSight();
}

void HtmlViewDrawing::Resize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  if (built_) {
    Anchored([&] { drawing_.Layout(width_, drawing_.Zoom()); });
    if (!drawing_.Measured()) measure_->start(kMeasureGapMs);
    UpdateOverlay(false);
  }
}

std::vector<QRect> HtmlViewDrawing::HighlightRects() const {
  std::vector<QRect> out;
  for (const QRectF& r : highlightRects_) out.push_back(r.toAlignedRect().translated(-scroll_));
  return out;
}

void HtmlViewDrawing::Paint(QPainter* painter, const QRect& area) {
  Sync();
  // A page that changed is drawn again on its own schedule; until then the last drawing shows.
  Current(false);
  const QRect client(0, 0, width_, height_);
  const QRect clip = area.isValid() ? area & client : client;
  QColor back(Qt::white);
  if (const std::u16string background = drawing_.Background(); !background.empty()) {
    QColor c(QString(reinterpret_cast<const QChar*>(background.data()), static_cast<qsizetype>(background.size())));
    if (c.isValid()) back = c;
  }
  painter->fillRect(clip, back);
  OverlayInSight();
  painter->save();
  painter->translate(-scroll_);
  const QRectF page = QRectF(clip).translated(scroll_);
  drawing_.Paint(painter, page, selStart_, selEnd_);
  // The component's highlight: a dashed frame around each line of the element, in its border colour.
  if (!highlightRects_.empty()) {
    QColor color(Qt::red);
    std::u16string css = html::StyleValue(doc_.Get(), highlight_, u"border-top-color");
    QColor c(QString(reinterpret_cast<const QChar*>(css.data()), static_cast<qsizetype>(css.size())));
    if (c.isValid()) color = c;
    QPen pen(color, 2, Qt::DashLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    for (const QRectF& r : highlightRects_)
      if (r.intersects(page.adjusted(-4, -4, 4, 4))) painter->drawRect(r.adjusted(-1, -1, 1, 1));
  }
  painter->restore();
}

bool HtmlViewDrawing::Box(html::ElementKey node, html::LayoutRect* box) {
  Current();
  uint32_t s = 0, e = 0;
  if (!doc_ || !html::ElementSpan(doc_.Get(), node, &s, &e) || s > drawing_.TextLength()) return false;
  QRectF all;
  Anchored([&] { all = drawing_.SpanBox(s, e); });
  if (all.isNull()) return false;
  const QRect r = all.toAlignedRect();
  *box = html::LayoutRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  return true;
}

bool HtmlViewDrawing::PositionAtPoint(LONG x, LONG y, uint32_t* pos) {
  Current();
  // The point is taken where the page is now; sections measured on the way keep what is in sight in place.
  const QPointF at(x + scroll_.x(), y + scroll_.y());
  bool found = false;
  Anchored([&] { found = drawing_.PositionAt(at, pos); });
  return found;
}

html::ElementKey HtmlViewDrawing::ElementAtPoint(LONG x, LONG y) {
  Current();
  const QPointF at(x + scroll_.x(), y + scroll_.y());
  html::ElementKey element = html::kNoElement;
  Anchored([&] { element = drawing_.ElementAt(at); });
  return element;
}

void HtmlViewDrawing::Viewport(LONG* width, LONG* height) const {
  *width = width_;
  *height = height_;
}

void HtmlViewDrawing::ContentSize(LONG* width, LONG* height) {
  Current();
  const QSizeF size = drawing_.Size();
  *width = std::max<LONG>(width_, static_cast<LONG>(std::ceil(size.width())));
  *height = std::max<LONG>(height_, static_cast<LONG>(std::ceil(size.height())));
}

}  // namespace zelora::mfc
