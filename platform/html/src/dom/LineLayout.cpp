#include "LineLayout.h"

#include <algorithm>
#include <limits>

#include "Document.h"
#include "Out.h"

namespace zelora::html {

namespace {

constexpr LONG kDefaultWidth = 800;
constexpr LONG kDefaultHeight = 600;

bool IsLineSpace(char16_t c) { return c == u' ' || c == u'\t' || c == 0x00A0; }

bool IsBlockBox(const Tree& t, NodeId e) {
  if (!t.IsElement(e)) return false;
  uint16_t tag = t.Tag(e);
  return tag == kTagBODY || tag == kTagHTML ||
         (tag < Names::TagCount() && Names::Tag(tag).whitespaceBoundary && tag != kTagBR);
}

// Where the page's coordinates stop growing: a page of a great many tall objects or of one endless word lies
// further down or right than a LONG reaches, and its later lines all start here instead of at a wrapped,
// negative place. Half the range keeps a box's far edge (its start plus its size) in range too.
constexpr long long kFarthest = std::numeric_limits<LONG>::max() / 2;
LONG Capped(long long v) { return static_cast<LONG>(std::min(v, kFarthest)); }

LONG Scaled(LONG v, LONG zoom) { return std::max<LONG>(1, static_cast<LONG>(static_cast<long long>(v) * zoom / 100)); }

// A size attribute in pixels (scaled by the zoom), else the default.
LONG AttrSize(const Tree& t, NodeId e, int attr, LONG absent, LONG zoom) {
  if (attr < 0) return absent;
  auto v = ParseInteger(t.AttrView(e, static_cast<uint32_t>(attr)));
  if (!v || *v <= 0 || *v > 100000) return absent;
  return Scaled(static_cast<LONG>(*v), zoom);
}

}  // namespace

void LineLayout::Update() {
  LONG w = kDefaultWidth, h = kDefaultHeight, zoom = 100;
  if (PageHost* host = doc_->host()) {
    LONG hw = 0, hh = 0;
    if (host->ViewportSize(&hw, &hh) && hw > 0 && hh > 0) w = hw, h = hh;
    zoom = std::clamp<LONG>(host->ZoomPercent(), 10, 1000);
  }
  const RenderedText& rt = doc_->BodyText();
  uint64_t version = doc_->tree().RenderVersion();
  if (version == version_ && w == width_ && h == height_ && zoom == zoom_ && !x_.empty()) return;
  version_ = version;
  width_ = w;
  height_ = h;
  zoom_ = zoom;
  cellWidth_ = Scaled(8, zoom);
  cellHeight_ = Scaled(16, zoom);

  const std::u16string& raw = rt.Raw();
  const std::vector<uint32_t>& objects = rt.Objects();
  Tree& t = doc_->tree();
  uint32_t n = rt.Length();
  lines_.clear();
  x_.assign(n + 1, 0);
  unitWidth_.assign(n, 0);
  long long x = 0, top = 0;
  LONG lineHeight = cellHeight_;
  lines_.push_back(Line{0, 0, cellHeight_});
  auto newLine = [&](uint32_t pos) {
    lines_.back().height = lineHeight;
    top += lineHeight;
    lineHeight = cellHeight_;
    x = 0;
    lines_.push_back(Line{pos, Capped(top), cellHeight_});
  };
  int widthAttr = t.FindAttrId(u"width"), heightAttr = t.FindAttrId(u"height");
  size_t nextObject = 0;
  bool inWord = false;
  for (uint32_t pos = 0; pos < n; ++pos) {
    char16_t c = raw[pos];
    bool object = nextObject < objects.size() && objects[nextObject] == pos;
    if (object) {
      ++nextObject;
      NodeId e = rt.NodeAt(pos);
      LONG ow = cellWidth_, oh = cellHeight_;
      if (t.Valid(e) && t.IsElement(e) && t.Tag(e) != kTagTEXTAREA) {
        ow = AttrSize(t, e, widthAttr, ow, zoom);
        oh = AttrSize(t, e, heightAttr, oh, zoom);
      }
      if (x > 0 && x + ow > width_) newLine(pos);
      x_[pos] = Capped(x);
      unitWidth_[pos] = ow;
      x += ow;
      lineHeight = std::max(lineHeight, oh);
      inWord = false;
      continue;
    }
    if (c == u'\r' && pos + 1 < n && raw[pos + 1] == u'\n') {
      x_[pos] = x_[pos + 1] = Capped(x);
      ++pos;
      newLine(pos + 1);
      inWord = false;
      continue;
    }
    if (c == u'\n' || c == u'\r') {
      x_[pos] = Capped(x);
      newLine(pos + 1);
      inWord = false;
      continue;
    }
    if (IsLineSpace(c)) {
      inWord = false;
    } else if (!inWord) {
      inWord = true;
      uint32_t end = pos;
      while (end < n && !IsLineSpace(raw[end]) && raw[end] != u'\r' && raw[end] != u'\n' &&
             !(nextObject < objects.size() && objects[nextObject] == end))
        ++end;
      if (x > 0 && x + static_cast<long long>(end - pos) * cellWidth_ > width_) newLine(pos);
    }
    x_[pos] = Capped(x);
    unitWidth_[pos] = cellWidth_;
    x += cellWidth_;
  }
  x_[n] = Capped(x);
  lines_.back().height = lineHeight;
  contentHeight_ = n == 0 ? 0 : lines_.back().top + lineHeight;
  Clamp();
}

size_t LineLayout::LineOf(uint32_t pos) const {
  auto it = std::upper_bound(lines_.begin(), lines_.end(), pos, [](uint32_t p, const Line& l) { return p < l.pos; });
  return it == lines_.begin() ? 0 : static_cast<size_t>(it - lines_.begin()) - 1;
}

bool LineLayout::Box(NodeId node, LayoutRect* box) {
  Update();
  const RenderedText& rt = doc_->BodyText();
  Tree& t = doc_->tree();
  if (node == doc_->Body() || (t.Valid(node) && t.IsElement(node) && t.Tag(node) == kTagHTML && t[node].parent == kNoNode)) {
    *box = LayoutRect{0, 0, width_, std::max(contentHeight_, height_)};
    return true;
  }
  uint32_t s = 0, e = 0;
  if (!rt.SpanOf(node, &s, &e)) return false;
  if (e <= s) {
    // Nothing of it shows: an empty box where it stands.
    if (!rt.Length()) return false;
    size_t l = LineOf(s);
    LONG x = x_[std::min<uint32_t>(s, rt.Length())];
    *box = LayoutRect{x, lines_[l].top, x, lines_[l].top};
    return true;
  }
  size_t first = LineOf(s), last = LineOf(e - 1);
  box->top = lines_[first].top;
  box->bottom = lines_[last].top + lines_[last].height;
  if (first == last && !IsBlockBox(t, node)) {
    box->left = x_[s];
    box->right = x_[e - 1] + unitWidth_[e - 1];
    if (e - s == 1 && rt.Objects().size() && std::binary_search(rt.Objects().begin(), rt.Objects().end(), s))
      box->bottom = box->top + std::max<LONG>(cellHeight_, lines_[first].height);
  } else {
    box->left = 0;
    box->right = width_;
  }
  return true;
}

bool LineLayout::UnitAt(LONG px, LONG py, uint32_t* pos, bool* inside) {
  const RenderedText& rt = doc_->BodyText();
  uint32_t n = rt.Length();
  if (n == 0) return false;
  auto it = std::upper_bound(lines_.begin(), lines_.end(), py, [](LONG y, const Line& l) { return y < l.top; });
  size_t l = it == lines_.begin() ? 0 : static_cast<size_t>(it - lines_.begin()) - 1;
  const Line& line = lines_[l];
  *inside = py >= line.top && py < line.top + line.height;
  uint32_t end = l + 1 < lines_.size() ? lines_[l + 1].pos : n;
  // The line's units without its closing line break.
  const std::u16string& raw = rt.Raw();
  while (end > line.pos && (raw[end - 1] == u'\n' || raw[end - 1] == u'\r')) --end;
  if (end == line.pos) {
    *pos = line.pos;
    *inside = false;
    return true;
  }
  uint32_t lo = line.pos, hi = end - 1;
  while (lo < hi) {  // the last unit that starts at or before px
    uint32_t mid = lo + (hi - lo + 1) / 2;
    if (x_[mid] <= px) lo = mid;
    else hi = mid - 1;
  }
  *pos = lo;
  *inside = *inside && px >= x_[lo] && px < x_[lo] + unitWidth_[lo];
  return true;
}

bool LineLayout::PositionAtPoint(LONG x, LONG y, uint32_t* pos) {
  Update();
  bool inside = false;
  if (UnitAt(x + scrollX_, y + scrollY_, pos, &inside)) return true;
  *pos = 0;
  return true;
}

NodeId LineLayout::ElementAtPoint(LONG x, LONG y) {
  Update();
  NodeId body = doc_->Body();
  LONG px = x + scrollX_, py = y + scrollY_;
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kNoNode;
  uint32_t pos = 0;
  bool inside = false;
  if (!UnitAt(px, py, &pos, &inside) || !inside) return body;
  Tree& t = doc_->tree();
  NodeId n = doc_->BodyText().NodeAt(pos);
  if (n == kNoNode) return body;
  if (!t.IsElement(n)) n = t[n].parent;
  return n == kNoNode ? body : n;
}

void LineLayout::Viewport(LONG* width, LONG* height) {
  Update();
  *width = width_;
  *height = height_;
}

void LineLayout::ContentSize(LONG* width, LONG* height) {
  Update();
  *width = width_;
  *height = contentHeight_;
}

void LineLayout::ScrollPosition(LONG* x, LONG* y) {
  Update();
  *x = scrollX_;
  *y = scrollY_;
}

void LineLayout::ScrollTo(LONG x, LONG y) {
  Update();
  scrollX_ = x;
  scrollY_ = y;
  Clamp();
}

void LineLayout::Clamp() {
  scrollX_ = 0;  // lines wrap: the page is never wider than the viewport
  scrollY_ = std::clamp<LONG>(scrollY_, 0, std::max<LONG>(0, contentHeight_ - height_));
}

}  // namespace zelora::html
