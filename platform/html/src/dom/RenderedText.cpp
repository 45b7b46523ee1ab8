#include "RenderedText.h"

#include <algorithm>
#include <cstring>

#include "Document.h"
#include "zelora/verify.h"

namespace zelora::html {

namespace {

constexpr char16_t kObjectChar = 0xFFFC;

bool IsBlock(const Tree& t, NodeId e) {
  uint16_t tag = t.Tag(e);
  if (tag >= Names::TagCount()) return false;
  return Names::Tag(tag).whitespaceBoundary && tag != kTagBR;
}

bool IsObject(const Tree& t, NodeId e) {
  switch (t.Tag(e)) {
    case kTagIMG:
    case kTagSELECT:
    case kTagBUTTON:
    case kTagOBJECT:
    case kTagAPPLET:
    case kTagEMBED:
    case kTagIFRAME:
      return true;
    case kTagINPUT:
      return !EqualsNoCase(t.AttrView(e, kAttrType), u"hidden");
    default:
      return false;
  }
}

}  // namespace

class RenderedText::Builder {
 public:
  Builder(RenderedText* out, Document* document, NodeId root)
      : out_(out), doc_(document), t_(document->tree()), root_(root), next_(t_[root].first) {
    out_->SetStart(root, 0);
  }

  // Walks on until the text is longer than `length`; true once the walk has reached the container's end.
  bool Run(uint32_t length) {
    const NodeId root = root_;
    NodeId n = next_;
    while (n != kNoNode && Pos() <= length) {
      bool descend = false;
      if (t_[n].kind == NodeKind::kText && t_.SizeOf(n) != 0 && !doc_->styles().FoldedAway(n)) {
        // A long text is taken only as far as asked, and a little beyond: the start of a page of one endless
        // paragraph is read without a copy of all of it. The walk goes on in the same text when asked for more.
        const std::u16string_view text = t_.Text(n);
        const uint32_t from = n == cutNode_ ? cutAt_ : 0;
        const uint64_t want = uint64_t{length} - Pos() + 1 + kCutSlack;
        const size_t take = static_cast<size_t>(std::min<uint64_t>(text.size() - from, want));
        if (from == 0) {
          Flush();
          Add(Kind::kText, n, text.substr(0, take));
        } else {
          out_->raw_.append(text.substr(from, take));
          out_->SetEnd(n, Pos());
        }
        if (from + take < text.size()) {
          cutNode_ = n;
          cutAt_ = static_cast<uint32_t>(from + take);
          break;
        }
        cutNode_ = kNoNode;
      } else if (t_[n].kind != NodeKind::kElement) {
        Here(n);
      } else if (Hidden(n)) {
        HereAll(n);
      } else if (t_.Tag(n) == kTagBR) {
        Here(n);
        pending_.push_back(n);
      } else if (t_.Tag(n) == kTagTEXTAREA) {
        Flush();
        HereAll(n);
        std::u16string value = ControlValue(doc_, n);
        const uint32_t start = Pos();
        if (!value.empty()) Add(Kind::kValue, n, value);
        out_->SetSpan(n, start, Pos());
        AddObject(Kind::kUnit, n);
      } else if (IsObject(t_, n)) {
        Flush();
        HereAll(n);
        out_->SetSpan(n, Pos(), Pos() + 1);
        AddObject(Kind::kObject, n);
      } else {
        if (IsBlock(t_, n)) Soft();
        awaiting_.push_back(n);
        descend = t_[n].first != kNoNode;
        if (!descend) Leave(n);
      }
      if (descend) {
        n = t_[n].first;
        continue;
      }
      while (n != root && t_[n].next == kNoNode) {
        n = t_[n].parent;
        if (n != root) Leave(n);
      }
      n = n == root ? kNoNode : t_[n].next;
    }
    next_ = n;
    if (n != kNoNode) return false;
    // No break at the end; elements still waiting for text start and end there.
    for (NodeId p : pending_)
      if (p != kNoNode) Here(p);
    for (NodeId a : awaiting_) Here(a);
    out_->SetEnd(root, Pos());
    return true;
  }

  // The text node the walk stopped inside, and how much of its text it took (a place in it up to there is
  // settled).
  bool TakenAt(TextPoint point) const {
    return point.node == cutNode_ && point.offset != TextPoint::kEnd && point.offset <= cutAt_;
  }
  bool InsideCut(NodeId node) const { return node != kNoNode && node == cutNode_; }

  static std::u16string ControlValue(Document* document, NodeId element) {
    com::ComPtr<IDispatch> d;
    document->Out(element, d.Out());
    com::ComBstr value;
    if (auto in = d.As<IHTMLInputElement>()) in->get_value(value.Out());
    else if (auto ta = d.As<IHTMLTextAreaElement>()) ta->get_value(value.Out());
    return std::u16string(value.View());
  }

 private:
  uint32_t Pos() const { return static_cast<uint32_t>(out_->raw_.size()); }

  bool Hidden(NodeId e) {
    uint16_t tag = t_.Tag(e);
    if (tag == kTagSCRIPT || tag == kTagSTYLE || tag == kTagHEAD || tag == kTagTITLE || tag == kTagNOSCRIPT)
      return true;
    if (tag >= Names::TagCount() && EqualsNoCase(t_.TagName(tag), u"ORVZELBR")) return true;
    return doc_->styles().Value(e, u"display") == u"none";
  }

  void Here(NodeId n) { out_->SetSpan(n, Pos(), Pos()); }
  void HereAll(NodeId n) {
    for (NodeId x = n; x != kNoNode; x = t_.Next(x, n)) Here(x);
  }

  void Soft() {
    if (pending_.empty()) pending_.push_back(kNoNode);
  }

  // Before text: the breaks asked for since the last text (none at the start), and the start of the
  // elements entered since.
  void Flush() {
    if (!out_->raw_.empty()) {
      for (NodeId br : pending_) {
        if (br != kNoNode) out_->SetSpan(br, Pos(), Pos() + 2);
        Add(Kind::kBreak, br, u"\r\n");
      }
    }
    pending_.clear();
    for (NodeId a : awaiting_) out_->SetStart(a, Pos());
    awaiting_.clear();
  }

  void Leave(NodeId n) {
    if (!awaiting_.empty() && awaiting_.back() == n) {
      awaiting_.pop_back();
      Here(n);
    } else {
      out_->SetEnd(n, Pos());
    }
    if (IsBlock(t_, n)) Soft();
  }

  void Add(Kind kind, NodeId node, std::u16string_view text) {
    const uint32_t start = Pos();
    out_->segments_.push_back(Segment{start, node, kind});
    out_->raw_.append(text);
    if (kind == Kind::kText) out_->SetSpan(node, start, Pos());
  }

  void AddObject(Kind kind, NodeId node) {
    out_->objects_.push_back(Pos());
    out_->segments_.push_back(Segment{Pos(), node, kind});
    out_->raw_.push_back(kObjectChar);
  }

  RenderedText* out_;
  Document* doc_;
  Tree& t_;
  NodeId root_;
  NodeId next_;                   // the next node the walk visits
  // The text the walk stopped inside (kNoNode: none), and the length of the part of it taken.
  NodeId cutNode_ = kNoNode;
  uint32_t cutAt_ = 0;
  // How far beyond the length asked a long text is taken, so that reading on takes it a few pieces at a time.
  static constexpr uint64_t kCutSlack = 4096;
  std::vector<NodeId> pending_;   // breaks asked for: a BR, or kNoNode for a block boundary
  std::vector<NodeId> awaiting_;  // elements entered with no text since
};

RenderedText::RenderedText() = default;
RenderedText::~RenderedText() = default;

void RenderedText::Build(Document* document, NodeId root, bool dense) {
  Start(document, root, dense);
  Reach(kWhole);
}

void RenderedText::Start(Document* document, NodeId root, bool dense) {
  builder_.reset();
  tree_ = &document->tree();
  root_ = root;
  value_ = false;
  raw_.clear();
  segments_.clear();
  objects_.clear();
  dense_ = dense;
  sparseSpans_.clear();
  ClearDense();
  if (dense) {
    // A page of the table is made when the walk first meets one of its nodes: a long page read from its start
    // needs only the pages of its first nodes (and of the few made out of order, such as the BODY).
    const size_t nodes = tree_->NodeCount();
    groupBases_.assign((nodes >> kGroupShift) + 1, kUnset);
    densePages_.resize((nodes >> kPageShift) + 1);
  }
  if (root != kNoNode) builder_ = std::make_unique<Builder>(this, document, root);
}

void RenderedText::Reach(uint32_t length) {
  if (!builder_ || !builder_->Run(length)) return;
  builder_.reset();
  // The text is kept until the page changes: it holds no room for growth.
  raw_.shrink_to_fit();
  segments_.shrink_to_fit();
  objects_.shrink_to_fit();
}

bool RenderedText::Settled(TextPoint point) const {
  if (!builder_) return true;
  if (point.node == root_) return point.offset == 0;
  // A node other than an element gets its span once, when the walk meets it, but for a text the walk stopped
  // inside, whose span grows up to the end of its text.
  if (builder_->InsideCut(point.node)) return builder_->TakenAt(point);
  NodeSpan span;
  return Span(point.node, &span) && !tree_->IsElement(point.node);
}

void RenderedText::BuildValue(NodeId control, std::u16string value) {
  builder_.reset();
  root_ = control;
  value_ = true;
  raw_ = std::move(value);
  segments_.clear();
  objects_.clear();
  dense_ = false;
  ClearDense();
  sparseSpans_.clear();
  sparseSpans_[control] = NodeSpan{0, Length()};
}

std::u16string RenderedText::ValueOf(Document* document, NodeId control) {
  return Builder::ControlValue(document, control);
}

bool RenderedText::Span(NodeId node, NodeSpan* span) const {
  if (!dense_) {
    auto it = sparseSpans_.find(node);
    if (it == sparseSpans_.end()) return false;
    *span = it->second;
    return true;
  }
  const DensePage* page = PageOf(node);
  if (!page || page->starts[node & kPageMask] == kNoStart) return false;
  span->start = DenseStart(node);
  const uint16_t length = page->lengths[node & kPageMask];
  span->end = length == kNoEnd ? kUnset : length == kLongSpan ? longEnds_.at(node) : span->start + length;
  return true;
}

void RenderedText::SetStart(NodeId node, uint32_t start) {
  if (!dense_) {
    sparseSpans_[node] = NodeSpan{start, kUnset};
    return;
  }
  DensePage& page = MadePage(node);
  uint16_t& length = page.lengths[node & kPageMask];
  if (length == kLongSpan) longEnds_.erase(node);
  length = kNoEnd;
  if ((node >> kGroupShift) >= groupBases_.size()) groupBases_.resize((node >> kGroupShift) + 1, kUnset);
  uint32_t& base = groupBases_[node >> kGroupShift];
  if (base == kUnset) base = start;
  uint16_t& offset = page.starts[node & kPageMask];
  if (start >= base && start - base < kFarStart) {
    if (offset == kFarStart) farStarts_.erase(node);
    offset = static_cast<uint16_t>(start - base);
  } else {
    offset = kFarStart;
    farStarts_[node] = start;
  }
}

void RenderedText::SetEnd(NodeId node, uint32_t end) {
  if (!dense_) {
    sparseSpans_[node].end = end;
    return;
  }
  const uint32_t length = end - DenseStart(node);
  if (length < kLongSpan) {
    uint16_t& kept = MadePage(node).lengths[node & kPageMask];
    if (kept == kLongSpan) longEnds_.erase(node);
    kept = static_cast<uint16_t>(length);
  } else {
    MadePage(node).lengths[node & kPageMask] = kLongSpan;
    longEnds_[node] = end;
  }
}

RenderedText::DensePage& RenderedText::MadePage(NodeId node) {
  const size_t at = node >> kPageShift;
  if (at >= densePages_.size()) densePages_.resize(at + 1);
  if (!densePages_[at]) {
    densePages_[at].reset(new DensePage);
    // No start and no end (kNoStart and kNoEnd) for every node of the page.
    std::memset(densePages_[at].get(), 0xFF, sizeof(DensePage));
  }
  return *densePages_[at];
}

void RenderedText::ClearDense() {
  groupBases_.clear();
  densePages_.clear();
  farStarts_.clear();
  longEnds_.clear();
}

bool RenderedText::SpanOf(NodeId node, uint32_t* start, uint32_t* end) const {
  NodeSpan s;
  if (!Span(node, &s)) return false;
  *start = s.start;
  *end = s.end;
  return true;
}

std::u16string RenderedText::Text(uint32_t from, uint32_t to) const {
  to = std::min(to, Length());
  if (from >= to) return {};
  std::u16string out;
  out.reserve(to - from);
  auto it = std::lower_bound(objects_.begin(), objects_.end(), from);
  uint32_t at = from;
  for (; it != objects_.end() && *it < to; ++it) {
    out.append(raw_, at, *it - at);
    at = *it + 1;
  }
  out.append(raw_, at, to - at);
  return out;
}

bool RenderedText::InsideObject(NodeId node) const {
  for (NodeId n = node; n != kNoNode && n != root_; n = (*tree_)[n].parent)
    if (tree_->IsElement(n) && IsObject(*tree_, n)) return true;
  return false;
}

uint32_t RenderedText::Resolve(TextPoint point) const {
  if (value_) return point.node == root_ ? std::min(point.offset, Length()) : 0;
  NodeSpan s;
  if (!Span(point.node, &s)) return 0;
  bool inside = !tree_->IsElement(point.node) || (tree_->Tag(point.node) == kTagTEXTAREA && point.node != root_);
  if (inside && point.offset != TextPoint::kEnd) return s.start + std::min(point.offset, s.end - s.start);
  return point.offset == 0 ? s.start : s.end;
}

TextPoint RenderedText::StartPoint(size_t i) const {
  const Segment& s = segments_[i];
  switch (s.kind) {
    case Kind::kUnit: return TextPoint{s.node, TextPoint::kEnd};
    case Kind::kBreak: return s.node != kNoNode ? TextPoint{s.node, 0} : EndPoint(i - 1);
    default: return TextPoint{s.node, 0};
  }
}

TextPoint RenderedText::EndPoint(size_t i) const {
  const Segment& s = segments_[i];
  switch (s.kind) {
    case Kind::kText:
    case Kind::kValue: return TextPoint{s.node, SegmentEnd(i) - s.pos};
    case Kind::kObject: return TextPoint{s.node, TextPoint::kEnd};
    case Kind::kBreak:
      if (s.node != kNoNode) return TextPoint{s.node, TextPoint::kEnd};
      [[fallthrough]];
    case Kind::kUnit:
      if (i + 1 < segments_.size()) return StartPoint(i + 1);
      return TextPoint{root_, TextPoint::kEnd};
  }
  ZELORA_UNREACHABLE();
}

TextPoint RenderedText::PointAt(uint32_t pos) const {
  pos = std::min(pos, Length());
  if (value_) return TextPoint{root_, pos};
  auto it = std::upper_bound(segments_.begin(), segments_.end(), pos,
                             [](uint32_t p, const Segment& s) { return p < s.pos; });
  if (it == segments_.begin()) return TextPoint{root_, 0};
  size_t i = static_cast<size_t>(it - segments_.begin()) - 1;
  const Segment& s = segments_[i];
  if (pos == s.pos) return StartPoint(i);
  if (s.kind == Kind::kText || s.kind == Kind::kValue) return TextPoint{s.node, pos - s.pos};
  return EndPoint(i);
}

uint32_t RenderedText::Step(uint32_t pos, long count, long* moved) const {
  long done = 0;
  uint32_t len = Length();
  pos = std::min(pos, len);
  while (count > 0 && pos < len) {
    pos += (raw_[pos] == u'\r' && pos + 1 < len && raw_[pos + 1] == u'\n') ? 2 : 1;
    --count;
    ++done;
  }
  while (count < 0 && pos > 0) {
    pos -= (pos >= 2 && raw_[pos - 1] == u'\n' && raw_[pos - 2] == u'\r') ? 2 : 1;
    ++count;
    --done;
  }
  if (moved) *moved = done;
  return pos;
}

NodeId RenderedText::NodeAt(uint32_t pos) const {
  if (value_) return root_;
  auto it = std::upper_bound(segments_.begin(), segments_.end(), pos,
                             [](uint32_t p, const Segment& s) { return p < s.pos; });
  if (it == segments_.begin()) return root_;
  const size_t i = static_cast<size_t>(it - segments_.begin()) - 1;
  const Segment& s = segments_[i];
  if (pos >= SegmentEnd(i) || s.node == kNoNode || s.kind == Kind::kBreak) return root_;
  return s.node;
}

}  // namespace zelora::html
