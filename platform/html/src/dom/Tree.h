// The node store of one document: compact node records linked by index, one text pool for every text and
// attribute value of the markup, per-document names beyond the known ones, and the state that only some
// elements have (written attributes, inline style, form control state, an attached frame).
//
// Nodes are never freed before the document: a removed node keeps its subtree and can be inserted again.
// Every change of the structure moves structureVersion on; every change at all (structure, attributes, text,
// style) moves version on, so caches (collections, source indexes, computed style) know when to rebuild.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Names.h"
#include "PodVector.h"
#include "com/com.h"

struct IHTMLDocument2;

namespace zelora::html {

using NodeId = uint32_t;
inline constexpr NodeId kNoNode = 0xFFFFFFFFu;

enum class NodeKind : uint8_t { kElement = 1, kText = 3, kComment = 8 };

// A node's links. The last child has no link of its own: the first child's prevOrLast names it, so a parent
// finds its last child in one step. Read the siblings and children through Tree (PrevSibling, LastChild), which
// tell the two meanings apart.
//
// A page holds a record per node, so the record is kept at 24 bytes: a text's length and an element's number of
// markup attributes have no field of their own. A text or comment keeps its length in `name` (the low 16 bits)
// and `flags` (the next 8), an element its count in the bits of `flags` above its flag bits; a length or a count
// too large for its bits is kept apart, by node (Tree::SizeOf reads both forms).
struct Node {
  NodeId parent = kNoNode;
  NodeId first = kNoNode;
  NodeId next = kNoNode;
  NodeId prevOrLast = kNoNode;  // the previous sibling; the first child: its parent's last child
  uint32_t data = 0;  // text, comment: pool offset; element: index of the first markup attribute
  uint16_t name = 0;  // element: tag id; text, comment: the low bits of its length
  NodeKind kind = NodeKind::kElement;
  uint8_t flags = 0;  // element: kNode... flags and its number of markup attributes; text, comment: length
};
static_assert(sizeof(Node) == 24);

inline constexpr uint8_t kNodeDynamicAttrs = 1;  // the element's attributes are in its state
inline constexpr uint8_t kNodeHasState = 2;
// The element's markup attributes stand as parsed, and attributes the markup did not have, written since,
// follow them in its state (writing only new names, such as expandos, copies nothing of the markup's).
inline constexpr uint8_t kNodeAddedAttrs = 4;
inline constexpr uint8_t kNodeFlagBits = 7;
inline constexpr unsigned kNodeCountShift = 3;  // an element's count of markup attributes, above its flags
inline constexpr uint32_t kNodeCountKeptApart = 0xFF >> kNodeCountShift;  // the count is in Tree's side table
inline constexpr uint32_t kNodeLengthKeptApart = 0xFFFFFF;  // a text's length is in Tree's side table

// An attribute as parsed, in 8 bytes (a long page holds hundreds of thousands): its value's place in the pool,
// and its name's id and its value's length in 16 bits each; an id or a length too large for them is kept apart,
// by the attribute's index (read both through Tree::NameOf and Tree::LengthOf).
struct MarkupAttr {
  uint32_t offset;
  uint16_t name;    // attribute id (lower-case name)
  uint16_t length;
};
static_assert(sizeof(MarkupAttr) == 8);
inline constexpr uint32_t kAttrFieldKeptApart = 0xFFFF;

// An attribute after the element's attributes were first written.
struct DynAttr {
  uint32_t name;          // id of the lower-case name
  uint32_t written;       // id of the name as written (for case-sensitive lookups and markup): see WrittenId
  com::ComVariant value;  // VT_BSTR for text
};

struct StyleDeclarations;

// Told of each change of a tree as it happens: the element whose attribute changed (kNoNode for other
// changes), whether the structure changed, and whether the rendered text can have changed.
class TreeObserver {
 public:
  virtual ~TreeObserver() = default;
  virtual void TreeChanged(NodeId element, bool structure, bool render) = 0;
};

// What only a few elements have beside their written attributes.
struct ElementExtras {
  ElementExtras();
  ~ElementExtras();
  std::unique_ptr<StyleDeclarations> inlineStyle;  // parsed style attribute, once the style object is used
  std::unique_ptr<std::u16string> value;           // INPUT, TEXTAREA: the value once written
  com::ComPtr<IHTMLDocument2> frameDocument;       // FRAME, IFRAME: the attached document
  com::ComPtr<IUnknown> frameBrowser;              // and the frame's browser object
  int8_t checked = -1;                             // INPUT: the check state once written
  int8_t selected = -1;                            // OPTION: the selection once written
};

// Kept small: a reader that writes an answer on every element of a long page gives each one a state, so
// what only a few elements have (a form control's value, an attached frame) is held apart, made when written.
struct ElementState {
  ElementState();
  ~ElementState();
  ElementState(ElementState&&) noexcept;
  std::vector<DynAttr> attrs;
  std::unique_ptr<ElementExtras> extras;
  ElementExtras& Extras();
  // The extras, or an empty set (nothing written) for reading.
  const ElementExtras& ExtrasOrNone() const;
};

// An attribute value as it is read: text (from markup or written as text) or a typed VARIANT.
struct AttrValue {
  std::u16string_view text;      // valid when variant is null
  const VARIANT* variant = nullptr;
};

class Tree {
 public:
  Tree();
  ~Tree();
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  // ---- Nodes ----
  void Reserve(size_t nodes, size_t attrs, size_t poolChars);
  NodeId NewElement(uint16_t tag);
  NodeId NewText(std::u16string_view text, NodeKind kind = NodeKind::kText);
  const Node& operator[](NodeId id) const { return nodes_[id]; }
  size_t NodeCount() const { return nodes_.size(); }
  bool Valid(NodeId id) const { return id < nodes_.size(); }
  bool IsElement(NodeId id) const { return nodes_[id].kind == NodeKind::kElement; }
  // The tag of an element; 0 for text and comments.
  uint16_t Tag(NodeId id) const { return IsElement(id) ? nodes_[id].name : 0; }
  // The tag of an element, or kTagListed-style "no tag" (0xFFFF) for text and comments.
  uint16_t TagOf(NodeId id) const { return IsElement(id) ? nodes_[id].name : 0xFFFF; }

  // The sibling before id, or kNoNode for a first child and a detached node.
  NodeId PrevSibling(NodeId id) const {
    const Node& n = nodes_[id];
    return n.prevOrLast != kNoNode && nodes_[n.parent].first != id ? n.prevOrLast : kNoNode;
  }
  NodeId LastChild(NodeId id) const {
    const NodeId first = nodes_[id].first;
    return first != kNoNode ? nodes_[first].prevOrLast : kNoNode;
  }

  NodeId Root() const { return root_; }
  void SetRoot(NodeId id) { root_ = id; }

  // ---- Structure ----
  void Append(NodeId parent, NodeId child);               // child must be detached
  void InsertBefore(NodeId parent, NodeId child, NodeId ref);  // ref kNoNode: at the end
  // While a new document is built from its markup, before anything reads, lists or watches its tree: appends
  // a detached child by its links alone, and BuiltFromMarkup then counts the whole build as one change.
  void AppendWhileBuilding(NodeId parent, NodeId child);
  void BuiltFromMarkup() { Changed(Change::kStructure); }
  void Detach(NodeId child);
  // a is b or one of b's ancestors.
  bool Contains(NodeId a, NodeId b) const;
  // The node after id in document order, staying inside scope (id must be scope or inside it).
  NodeId Next(NodeId id, NodeId scope) const;
  // The next node in document order that is not inside id.
  NodeId NextSkipping(NodeId id, NodeId scope) const;
  // Is the node in the document (the root or inside it)?
  bool InDocument(NodeId id) const;
  // Ancestors of id (not counting id) with this tag: the nearest, or kNoNode.
  NodeId Ancestor(NodeId id, uint16_t tag) const;
  NodeId FirstChildElement(NodeId id, uint16_t tag) const;

  // ---- Text ----
  std::u16string_view Text(NodeId id) const {
    return std::u16string_view(pool_.data() + nodes_[id].data, SizeOf(id));
  }
  // A text's or comment's length; an element's number of markup attributes.
  uint32_t SizeOf(NodeId id) const {
    const Node& n = nodes_[id];
    if (n.kind == NodeKind::kElement) {
      const uint32_t count = n.flags >> kNodeCountShift;
      return count != kNodeCountKeptApart ? count : sizesApart_.at(id);
    }
    const uint32_t length = n.name | uint32_t{n.flags} << 16;
    return length != kNodeLengthKeptApart ? length : sizesApart_.at(id);
  }
  void SetText(NodeId id, std::u16string_view text);
  // Adds text to the pool; returns its offset.
  uint32_t AddToPool(std::u16string_view text);
  // For the tree builder, which writes text straight into the pool: the pool, and nodes and attributes over
  // text already there.
  PodVector<char16_t>& PoolBuffer() { return pool_; }
  NodeId NewTextAt(uint32_t offset, uint32_t length, NodeKind kind = NodeKind::kText);
  void AddMarkupAttrAt(NodeId element, uint32_t name, uint32_t offset, uint32_t length);
  // Gives back the room the builder reserved and did not use.
  void Trim();
  // Back to a new tree, for a build thrown away before anything has read or watched the tree.
  void Reset();
  std::u16string_view Pool(uint32_t offset, uint32_t length) const {
    return std::u16string_view(pool_.data() + offset, length);
  }
  // An element's attributes as parsed, SizeOf of them: all it has while its flags say its attributes are
  // neither dynamic nor added to.
  const MarkupAttr* MarkupAttrsOf(NodeId element) const { return attrs_.data() + nodes_[element].data; }
  // An attribute's name id and value length (of one of MarkupAttrsOf, or a written one).
  uint32_t NameOf(const MarkupAttr& a) const {
    return a.name != kAttrFieldKeptApart ? a.name : attrsApart_.at(static_cast<uint32_t>(&a - attrs_.data())).name;
  }
  uint32_t LengthOf(const MarkupAttr& a) const {
    return a.length != kAttrFieldKeptApart ? a.length
                                           : attrsApart_.at(static_cast<uint32_t>(&a - attrs_.data())).length;
  }
  static uint32_t NameOf(const DynAttr& a) { return a.name; }

  // ---- Names ----
  std::u16string_view TagName(uint16_t tag) const;
  // The id of a tag name in any case, made for this document when it is not known.
  uint16_t TagIdFor(std::u16string_view name);
  int FindTagId(std::u16string_view name) const;
  std::u16string_view AttrName(uint32_t id) const;
  // The id of an attribute name (lower-cased here), made when it is not known.
  uint32_t AttrIdFor(std::u16string_view name);
  int FindAttrId(std::u16string_view name) const;  // any case

  // ---- Attributes ----
  // Markup attributes added while building (the element's attributes must be added in one run).
  void AddMarkupAttr(NodeId element, uint32_t name, std::u16string_view value);
  // The attribute by id (names compared without case).
  std::optional<AttrValue> Attr(NodeId element, uint32_t name) const;
  // The attribute by name as written, compared with case.
  std::optional<AttrValue> AttrExact(NodeId element, std::u16string_view name) const;
  // Text of an attribute: the text, or a typed value converted to text; nullopt when absent.
  std::optional<std::u16string> AttrText(NodeId element, uint32_t name) const;
  std::u16string_view AttrView(NodeId element, uint32_t name) const;  // text attributes only, else empty
  bool HasAttr(NodeId element, uint32_t name) const { return Attr(element, name).has_value(); }
  // render false: the change cannot change the rendered text (a style attribute's borders).
  void SetAttr(NodeId element, uint32_t name, std::u16string_view written, const VARIANT& value, bool render = true);
  void SetAttrText(NodeId element, uint32_t name, std::u16string_view text);
  // Removes by id (any case) or, with exact, by the name as written; true when there was one.
  bool RemoveAttr(NodeId element, uint32_t name, std::u16string_view written, bool exact, bool render = true);
  // Calls f(nameAsWritten, value) for every attribute in order.
  template <class F>
  void ForEachAttr(NodeId element, F&& f) const {
    VisitAttrs(element, [&](const auto& a) {
      f(WrittenName(a), ValueOf(a));
      return false;
    });
  }

  // ---- State ----
  ElementState& State(NodeId element);
  ElementState* FindState(NodeId element) const;

  // Whether a BASE element was ever made in this tree (in it or not): until one is, the page's own address is
  // its base, with no element to look for.
  bool MadeBase() const { return madeBase_; }

  // ---- Versions and caches ----
  uint64_t StructureVersion() const { return structureVersion_; }
  uint64_t Version() const { return version_; }
  // Moves on with every change that can change the page's rendered text: all but writes of attributes
  // the layer does not know (expandos).
  uint64_t RenderVersion() const { return renderVersion_; }
  // Moves on with every change that can change an element's style: all but writes of unknown attributes
  // (OtherAttrVersion) and nodes put in without children (LeafInserts).
  uint64_t StyleVersion() const { return styleVersion_; }
  // Moves on with every write of an attribute the layer does not know.
  uint64_t OtherAttrVersion() const { return otherAttrVersion_; }
  // Moves on with every change a reader of the page can see: all but writes of the attributes the layer does
  // not know, in which readers such as the web-access component keep their own answers, and of event handlers
  // set as objects, which such a reader hooks on the elements it reads (the component's on a list box), and of
  // the attributes and text of nodes outside the document (an address resolved on an element of its own). An
  // unknown attribute that names an event handler (on...) counts, and so does an expando of an inline style:
  // readers ask for both.
  uint64_t ReaderVersion() const { return readerVersion_; }
  // Nodes put into the tree without children: such a node is no element's ancestor, so it has a style of its
  // own and changes no other element's but, through selectors on siblings, those of the elements after it
  // under the same parent and of their descendants. LeafInsertCount counts them all; LeafInserts holds the
  // last few, in order, since the style version last moved on.
  uint64_t LeafInsertCount() const { return leafInsertCount_; }
  const std::vector<NodeId>& LeafInserts() const { return leafInserts_; }
  void Touch() { Changed(Change::kContent); }
  // A value kept for an element outside its attributes (an expando of its inline style) was written: it can
  // change neither the rendered text nor a style, but it is a change of what the element holds.
  void ExpandoWritten(NodeId element) {
    ++readerVersion_;
    styleExpandos_ = true;
    Changed(Change::kContent, /*render=*/false, element, /*styled=*/false);
  }
  // Whether an inline style's expando was ever written in this document: until one is, none can be read.
  bool StyleExpandosWritten() const { return styleExpandos_; }
  void SetObserver(TreeObserver* observer) { observer_ = observer; }
  // The document's elements in document order (cached until the structure changes).
  const std::vector<NodeId>& AllElements();
  // The document's elements with a tag, in document order (kept, like AllElements, until the structure changes:
  // a page's preparation asks for the same few tags many times).
  const std::vector<NodeId>& ElementsWithTag(uint16_t tag);
  // The element's index in AllElements, -1 when it is not in the document.
  int32_t SourceIndex(NodeId element);

  // Bytes held by the store (for statistics).
  size_t MemoryBytes() const;

 private:
  // Calls visit(attribute) for an element's attributes in order, on the form the element keeps them in
  // (MarkupAttr as parsed, DynAttr once changed), until it returns true; whether it did.
  template <class Visit>
  bool VisitAttrs(NodeId element, Visit&& visit) const {
    const Node& n = nodes_[element];
    if (n.kind != NodeKind::kElement) return false;
    if (n.flags & kNodeDynamicAttrs) {
      for (const DynAttr& a : states_.at(element).attrs)
        if (visit(a)) return true;
    } else {
      const uint32_t count = SizeOf(element);
      for (uint32_t i = 0; i < count; ++i)
        if (visit(attrs_[n.data + i])) return true;
      if (n.flags & kNodeAddedAttrs)
        for (const DynAttr& a : states_.at(element).attrs)
          if (visit(a)) return true;
    }
    return false;
  }
  std::u16string_view WrittenName(const DynAttr& a) const { return writtenNames_[a.written]; }
  std::u16string_view WrittenName(const MarkupAttr& a) const { return AttrName(NameOf(a)); }
  static AttrValue ValueOf(const DynAttr& a) {
    AttrValue v;
    if (a.value.vt == VT_BSTR)
      v.text = com::BstrView(a.value.bstrVal);
    else
      v.variant = &a.value;
    return v;
  }
  AttrValue ValueOf(const MarkupAttr& a) const {
    AttrValue v;
    v.text = Pool(a.offset, LengthOf(a));
    return v;
  }
  // The value of the first attribute of an element that `match` picks; nullopt for a node that is no element.
  template <class Match>
  std::optional<AttrValue> FindAttrValue(NodeId element, Match&& match) const {
    if (nodes_[element].kind != NodeKind::kElement) return std::nullopt;
    std::optional<AttrValue> found;
    VisitAttrs(element, [&](const auto& a) {
      if (!match(a)) return false;
      found = ValueOf(a);
      return true;
    });
    return found;
  }

  // Sets SizeOf: in the node's own bits when it fits them, else apart.
  void SetSize(NodeId id, uint32_t size);
  // Links a detached child in before ref (kNoNode: at the end), nothing more.
  void Link(NodeId parent, NodeId child, NodeId ref);
  // Puts a childless node just inserted into the element list, which was current before it went in.
  void ListInsertedLeaf(NodeId leaf);
  // Moves the element's attributes into its state (the markup's, then those added after them).
  void MakeDynamic(NodeId element);
  // The id of a spelling of an attribute name in writtenNames_, added when new.
  uint32_t WrittenId(std::u16string_view written);
  // Whether one of the element's markup attributes has the id (or, with exact, the name as written).
  bool InMarkup(NodeId element, uint32_t name, std::u16string_view written, bool exact) const;
  // An attribute of an element was written (to `value`) or removed (null); render false as for SetAttr.
  void AttrChanged(NodeId element, uint32_t name, bool render, const VARIANT* value);
  // What a change touched: the tree's structure (which nodes, where) or only what nodes hold; `render` when it
  // can change the rendered text.
  enum class Change { kContent, kStructure };
  // `styled` when it can change an element's style (all but writes of attributes the layer does not know).
  // `leaf`: a node put in without children (see LeafInserts). `seen` false: a change no reader sees (see
  // ReaderVersion).
  void Changed(Change change, bool render = true, NodeId element = kNoNode, bool styled = true,
               NodeId leaf = kNoNode, bool seen = true) {
    ++version_;
    if (seen && (render || styled || leaf != kNoNode)) ++readerVersion_;
    if (change == Change::kStructure) ++structureVersion_;
    if (render) ++renderVersion_;
    if (leaf != kNoNode) {
      if (leafInserts_.size() == kLeafInsertsKept) leafInserts_.clear();
      leafInserts_.push_back(leaf);
      ++leafInsertCount_;
    } else if (styled || render) {
      ++styleVersion_;
      leafInserts_.clear();
    } else {
      ++otherAttrVersion_;
    }
    if (observer_) observer_->TreeChanged(element, change == Change::kStructure, render);
  }

  PodVector<Node> nodes_;
  // The lengths of texts of 16 M characters or more and the counts of elements with 31 markup attributes or more.
  std::unordered_map<NodeId, uint32_t> sizesApart_;
  PodVector<MarkupAttr> attrs_;
  // The names and lengths of the attributes whose id or value length does not fit their 16 bits, by index.
  struct AttrApart {
    uint32_t name;
    uint32_t length;
  };
  std::unordered_map<uint32_t, AttrApart> attrsApart_;
  PodVector<char16_t> pool_;
  NodeId root_ = kNoNode;
  std::vector<std::u16string> localTags_;
  std::unordered_map<std::u16string, uint16_t> localTagIds_;
  std::vector<std::u16string> localAttrs_;
  NameMap<uint32_t> localAttrIds_;
  // The name AttrIdFor was last asked for, as it was spelt, and its id.
  std::u16string lastAttrName_;
  uint32_t lastAttrId_ = 0;
  // The spellings attributes were written with, each kept once however many elements carry it (a reader
  // that keeps an answer on every element of a long page writes one name thousands of times).
  std::vector<std::u16string> writtenNames_;
  NameMap<uint32_t> writtenIds_;
  uint32_t lastWritten_ = 0;  // the spelling WrittenId answered last
  std::unordered_map<NodeId, ElementState> states_;  // a state stays where it is made while the tree lives
  bool madeBase_ = false;
  uint64_t structureVersion_ = 1;
  uint64_t version_ = 1;
  uint64_t renderVersion_ = 1;
  uint64_t styleVersion_ = 1;
  static constexpr size_t kLeafInsertsKept = 64;
  uint64_t leafInsertCount_ = 0;
  uint64_t otherAttrVersion_ = 1;
  uint64_t readerVersion_ = 1;
  bool styleExpandos_ = false;
  std::vector<NodeId> leafInserts_;
  TreeObserver* observer_ = nullptr;
  uint64_t allVersion_ = 0;
  std::vector<NodeId> all_;
  uint64_t sourceIndexVersion_ = 0;
  std::vector<int32_t> sourceIndex_;  // by node, made only when asked (most pages never are)
  uint64_t byTagVersion_ = 0;
  std::unordered_map<uint16_t, std::vector<NodeId>> byTag_;  // the tags asked for since the structure changed
};

// ASCII lower case of a name.
std::u16string LowerAscii(std::u16string_view s);
std::u16string UpperAscii(std::u16string_view s);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

}  // namespace zelora::html
