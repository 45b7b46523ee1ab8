// The rendered text of a container (the BODY, a BUTTON's content, or a control's value): the one definition
// behind text ranges, innerText and the body's text (the rules are in html/dom.h, IHTMLTxtRange).
//
// Objects without text (IMG, INPUT ...) and the unit after a TEXTAREA are kept in the text as U+FFFC, so that
// moves count them; Text leaves them out. Every node of the container has a span [start, end) in the text;
// a node that gives nothing has an empty span where it stands. Places in the page are points (node, offset):
// the offset is into a text node's data, into a TEXTAREA's or a control container's value, and for other
// elements 0 (the element's start) or kEnd (its end).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Tree.h"

namespace zelora::html {

class Document;

struct TextPoint {
  static constexpr uint32_t kEnd = 0xFFFFFFFFu;
  NodeId node = kNoNode;
  uint32_t offset = 0;
};

// The two ends of a text range and the container they lie in.
struct RangeEnds {
  NodeId container = kNoNode;
  TextPoint start;
  TextPoint end;
};

class RenderedText {
 public:
  RenderedText();
  ~RenderedText();

  // The text of root's content (root is the BODY or a BUTTON). dense keeps spans in a table over all nodes of
  // the document (fast for the document's own text); otherwise in a map of the container's nodes.
  void Build(Document* document, NodeId root, bool dense);
  // The same text, built only as far as Reach asks: the text, its pieces and the spans of the nodes met so far
  // are those of the whole text, while Length stops where the walk stopped (inside a long text node, whose span
  // and piece then stop there too). Nothing may change the page in between (the owner starts again when it
  // does).
  void Start(Document* document, NodeId root, bool dense);
  // Builds on until the text is longer than `length` or whole (kWhole: to its end).
  static constexpr uint32_t kWhole = 0xFFFFFFFFu;
  void Reach(uint32_t length);
  bool Whole() const { return builder_ == nullptr; }
  // Whether a point's place in the text built so far is the one it has in the whole text: the container's
  // start, and places in the nodes met so far that are no element (an element's span can still grow), in a text
  // node the walk stopped inside only up to where it stopped.
  bool Settled(TextPoint point) const;
  // The text of a control container: its value.
  void BuildValue(NodeId control, std::u16string value);
  // The value of an INPUT or TEXTAREA.
  static std::u16string ValueOf(Document* document, NodeId control);

  NodeId Root() const { return root_; }
  // The text with the object units (U+FFFC), and the places of those units.
  const std::u16string& Raw() const { return raw_; }
  const std::vector<uint32_t>& Objects() const { return objects_; }
  uint32_t Length() const { return static_cast<uint32_t>(raw_.size()); }
  // The text from..to without the object units.
  std::u16string Text(uint32_t from, uint32_t to) const;
  std::u16string Text() const { return Text(0, Length()); }

  // Whether the node lies in the container (the root included).
  bool Covers(NodeId node) const {
    NodeSpan span;
    return Span(node, &span);
  }
  // The span of a node; false when it is not in the container.
  bool SpanOf(NodeId node, uint32_t* start, uint32_t* end) const;
  // Whether the node is an object unit (IMG, INPUT ...) or inside one.
  bool InsideObject(NodeId node) const;
  // A point's place in the text; a point outside the container is at 0.
  uint32_t Resolve(TextPoint point) const;
  // The point that stands for a place in the text.
  TextPoint PointAt(uint32_t pos) const;
  // Moves a place by count units (CR LF is one), stopping at the ends; *moved gets the units moved.
  uint32_t Step(uint32_t pos, long count, long* moved) const;
  // The node whose text or unit holds the place (the container's root when none).
  NodeId NodeAt(uint32_t pos) const;
  // Calls f(pos, length, node, piece) for each piece of the text in order: the text of a text node, the
  // value of a control, an object unit, or a break (node: its BR, or kNoNode between blocks).
  enum class Piece : uint8_t { kText, kValue, kObject, kBreak };
  template <class F>
  void ForEachPiece(F&& f) const {
    for (size_t i = 0; i < segments_.size(); ++i) {
      const Segment& s = segments_[i];
      f(s.pos, SegmentEnd(i) - s.pos, s.node,
        s.kind == Kind::kText ? Piece::kText
        : s.kind == Kind::kValue ? Piece::kValue
        : s.kind == Kind::kBreak ? Piece::kBreak
                                 : Piece::kObject);
    }
  }

 private:
  enum class Kind : uint8_t { kText, kValue, kObject, kUnit, kBreak };
  // The segments lie one after another over the whole text: each ends where the next starts.
  struct Segment {
    uint32_t pos;
    NodeId node;
    Kind kind;
  };
  uint32_t SegmentEnd(size_t i) const { return i + 1 < segments_.size() ? segments_[i + 1].pos : Length(); }
  struct NodeSpan {
    uint32_t start = kUnset;
    uint32_t end = kUnset;
  };
  static constexpr uint32_t kUnset = 0xFFFFFFFFu;
  // In the dense table a span's length, or one of these: no end set yet, or the end kept in longEnds_ (a span
  // of 64K units or more, such as the body's).
  static constexpr uint16_t kNoEnd = 0xFFFF;
  static constexpr uint16_t kLongSpan = 0xFFFE;
  // And a span's start from the first start set in its group of nodes (kGroupNodes ids in a row), or one of
  // these: no start (the node is not in the container), or the start kept in farStarts_.
  static constexpr uint16_t kNoStart = 0xFFFF;
  static constexpr uint16_t kFarStart = 0xFFFE;
  static constexpr unsigned kGroupShift = 6;

  class Builder;
  // The span of a node; false when it is not in the container.
  bool Span(NodeId node, NodeSpan* span) const;
  // A span's start is set before its end: setting the start drops the end.
  void SetStart(NodeId node, uint32_t start);
  void SetEnd(NodeId node, uint32_t end);
  void SetSpan(NodeId node, uint32_t start, uint32_t end) {
    SetStart(node, start);
    SetEnd(node, end);
  }
  void ClearDense();
  // The dense table's entries for a run of kPageNodes node ids, all of whose starts and lengths read kNoStart and
  // kNoEnd until set.
  static constexpr unsigned kPageShift = 12;
  static constexpr NodeId kPageMask = (NodeId{1} << kPageShift) - 1;
  struct DensePage {
    uint16_t starts[size_t{1} << kPageShift];
    uint16_t lengths[size_t{1} << kPageShift];
  };
  const DensePage* PageOf(NodeId node) const {
    const size_t at = node >> kPageShift;
    return at < densePages_.size() ? densePages_[at].get() : nullptr;
  }
  DensePage& MadePage(NodeId node);
  uint32_t DenseStart(NodeId node) const {
    const uint16_t offset = PageOf(node)->starts[node & kPageMask];
    return offset == kFarStart ? farStarts_.at(node) : groupBases_[node >> kGroupShift] + offset;
  }
  TextPoint StartPoint(size_t segment) const;
  TextPoint EndPoint(size_t segment) const;

  const Tree* tree_ = nullptr;
  NodeId root_ = kNoNode;
  bool value_ = false;  // a control container
  std::u16string raw_;
  std::vector<Segment> segments_;
  std::vector<uint32_t> objects_;  // places of the object units, ascending
  bool dense_ = false;
  // The dense table, by node: the start and the length in 16 bits each (a page holds a span for every node;
  // nearly all are short, and a group of nodes made one after another lies close together in the text), in
  // pages made as the walk meets their nodes.
  std::vector<uint32_t> groupBases_;  // by group: the first start set in it
  std::vector<std::unique_ptr<DensePage>> densePages_;
  std::unordered_map<NodeId, uint32_t> farStarts_;
  std::unordered_map<NodeId, uint32_t> longEnds_;
  std::unordered_map<NodeId, NodeSpan> sparseSpans_;
  std::unique_ptr<Builder> builder_;  // the walk that builds on, until the text is whole
};

}  // namespace zelora::html
