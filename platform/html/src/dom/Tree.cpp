#include "Tree.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "StyleSheet.h"
#include "html/document.h"
#include "zelora/verify.h"

namespace zelora::html {

ElementState::ElementState() = default;
ElementState::~ElementState() = default;
ElementState::ElementState(ElementState&&) noexcept = default;
ElementExtras::ElementExtras() = default;
ElementExtras::~ElementExtras() = default;

ElementExtras& ElementState::Extras() {
  if (!extras) extras = std::make_unique<ElementExtras>();
  return *extras;
}

const ElementExtras& ElementState::ExtrasOrNone() const {
  static const ElementExtras none;
  return extras ? *extras : none;
}

std::u16string LowerAscii(std::u16string_view s) {
  std::u16string r(s);
  for (char16_t& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return r;
}

std::u16string UpperAscii(std::u16string_view s) {
  std::u16string r(s);
  for (char16_t& c : r)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return r;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

Tree::Tree() = default;
Tree::~Tree() = default;

void Tree::Reserve(size_t nodes, size_t attrs, size_t poolChars) {
  nodes_.reserve(nodes);
  attrs_.reserve(attrs);
  pool_.reserve(poolChars);
}

NodeId Tree::NewElement(uint16_t tag) {
  ZELORA_VERIFY(nodes_.size() < kNoNode);  // every id fits, and none is kNoNode
  Node n;
  n.kind = NodeKind::kElement;
  n.name = tag;
  n.data = static_cast<uint32_t>(attrs_.size());
  if (tag == kTagBASE) madeBase_ = true;
  nodes_.push_back(n);
  return static_cast<NodeId>(nodes_.size() - 1);
}

NodeId Tree::NewText(std::u16string_view text, NodeKind kind) {
  ZELORA_VERIFY(nodes_.size() < kNoNode);  // every id fits, and none is kNoNode
  Node n;
  n.kind = kind;
  n.data = AddToPool(text);
  nodes_.push_back(n);
  const NodeId id = static_cast<NodeId>(nodes_.size() - 1);
  SetSize(id, static_cast<uint32_t>(text.size()));
  return id;
}

uint32_t Tree::AddToPool(std::u16string_view text) {
  // Offsets are 32-bit: text that would not fit is cut (no page comes near this size).
  size_t room = 0xFFFFFFF0u - pool_.size();
  if (text.size() > room) text = text.substr(0, room);
  uint32_t at = static_cast<uint32_t>(pool_.size());
  // The text may be in the pool itself, which can move when it grows.
  const char16_t* base = pool_.data();
  bool inside = base && text.data() >= base && text.data() < base + pool_.size();
  size_t from = inside ? static_cast<size_t>(text.data() - base) : 0;
  char16_t* to = pool_.extend(text.size());
  if (!text.empty()) std::memcpy(to, inside ? pool_.data() + from : text.data(), text.size() * sizeof(char16_t));
  return at;
}

NodeId Tree::NewTextAt(uint32_t offset, uint32_t length, NodeKind kind) {
  ZELORA_VERIFY(nodes_.size() < kNoNode);  // every id fits, and none is kNoNode
  Node n;
  n.kind = kind;
  n.data = offset;
  nodes_.push_back(n);
  const NodeId id = static_cast<NodeId>(nodes_.size() - 1);
  SetSize(id, length);
  return id;
}

void Tree::AddMarkupAttrAt(NodeId element, uint32_t name, uint32_t offset, uint32_t length) {
  ZELORA_VERIFY(IsElement(element));
  Node& n = nodes_[element];
  const uint32_t count = SizeOf(element);
  // An element's markup attributes are added in one run: they follow each other in attrs_.
  ZELORA_VERIFY(count == 0 || n.data + count == attrs_.size());
  if (count == 0) n.data = static_cast<uint32_t>(attrs_.size());
  MarkupAttr a{offset, static_cast<uint16_t>(std::min<uint32_t>(name, kAttrFieldKeptApart)),
               static_cast<uint16_t>(std::min<uint32_t>(length, kAttrFieldKeptApart))};
  if (a.name == kAttrFieldKeptApart || a.length == kAttrFieldKeptApart)
    attrsApart_[static_cast<uint32_t>(attrs_.size())] = AttrApart{name, length};
  attrs_.push_back(a);
  SetSize(element, count + 1);
}

void Tree::SetSize(NodeId id, uint32_t size) {
  Node& n = nodes_[id];
  const uint32_t apart = n.kind == NodeKind::kElement ? kNodeCountKeptApart : kNodeLengthKeptApart;
  const uint32_t packed = std::min(size, apart);
  if (n.kind == NodeKind::kElement) {
    n.flags = static_cast<uint8_t>((n.flags & kNodeFlagBits) | packed << kNodeCountShift);
  } else {
    n.name = static_cast<uint16_t>(packed);
    n.flags = static_cast<uint8_t>(packed >> 16);
  }
  // The side table holds only the sizes the bits cannot: a page with no such text or element leaves it empty.
  if (packed != apart) {
    if (!sizesApart_.empty()) sizesApart_.erase(id);
  } else {
    sizesApart_[id] = size;
  }
}

void Tree::Trim() {
  nodes_.shrink_to_fit();
  attrs_.shrink_to_fit();
  pool_.shrink_to_fit();
}

void Tree::Reset() {
  ZELORA_VERIFY(observer_ == nullptr);
  std::destroy_at(this);
  std::construct_at(this);
}

void Tree::SetText(NodeId id, std::u16string_view text) {
  if (Text(id) == text) return;
  nodes_[id].data = AddToPool(text);
  SetSize(id, static_cast<uint32_t>(text.size()));
  Changed(Change::kContent, /*render=*/true, kNoNode, /*styled=*/true, kNoNode, /*seen=*/InDocument(id));
}

// ---- Structure ----

void Tree::Append(NodeId parent, NodeId child) { InsertBefore(parent, child, kNoNode); }

void Tree::InsertBefore(NodeId parent, NodeId child, NodeId ref) {
  ZELORA_VERIFY(Valid(parent) && Valid(child) && child != parent);
  ZELORA_VERIFY(nodes_[child].parent == kNoNode);  // the child is detached
  ZELORA_VERIFY(ref == kNoNode || (Valid(ref) && nodes_[ref].parent == parent));
  Link(parent, child, ref);
  const bool leaf = nodes_[child].first == kNoNode;
  // A childless node needs no new walk of the document for the element list: it goes in beside the element
  // before it (a page reader inserting its own elements one at a time asks for indexes after each).
  const bool listed = leaf && allVersion_ == structureVersion_;
  if (listed) ListInsertedLeaf(child);
  Changed(Change::kStructure, true, kNoNode, true, leaf ? child : kNoNode);
  if (listed && allVersion_ + 1 == structureVersion_) {
    if (sourceIndexVersion_ == allVersion_) sourceIndexVersion_ = structureVersion_;
    allVersion_ = structureVersion_;
  }
}

void Tree::AppendWhileBuilding(NodeId parent, NodeId child) {
  ZELORA_VERIFY(Valid(parent) && Valid(child) && child != parent);
  ZELORA_VERIFY(nodes_[child].parent == kNoNode);
  Link(parent, child, kNoNode);
}

void Tree::Link(NodeId parent, NodeId child, NodeId ref) {
  Node& p = nodes_[parent];
  Node& c = nodes_[child];
  c.parent = parent;
  c.next = ref;
  if (p.first == kNoNode) {
    p.first = child;
    c.prevOrLast = child;
  } else if (ref == kNoNode) {
    Node& first = nodes_[p.first];
    c.prevOrLast = first.prevOrLast;
    nodes_[first.prevOrLast].next = child;
    first.prevOrLast = child;
  } else {
    Node& r = nodes_[ref];
    c.prevOrLast = r.prevOrLast;  // the previous sibling, or for a new first child the last one
    if (p.first == ref)
      p.first = child;
    else
      nodes_[r.prevOrLast].next = child;
    r.prevOrLast = child;
  }
}

void Tree::ListInsertedLeaf(NodeId leaf) {
  if (nodes_[leaf].kind != NodeKind::kElement || !InDocument(leaf)) return;
  // The element before it in document order: the last node inside the previous sibling, else the parent,
  // stepping back over text and comments.
  NodeId before = leaf;
  do {
    const NodeId prev = PrevSibling(before);
    if (prev != kNoNode) {
      before = prev;
      while (nodes_[before].first != kNoNode) before = LastChild(before);
    } else {
      before = nodes_[before].parent;
    }
  } while (before != kNoNode && nodes_[before].kind != NodeKind::kElement);
  // Its place is found in the index of places when one is kept, else by looking (the insertion moves every
  // element after it anyway).
  const bool indexed = sourceIndexVersion_ == allVersion_;
  size_t at = 0;
  if (before != kNoNode)
    at = 1 + (indexed ? static_cast<size_t>(sourceIndex_[before])
                      : static_cast<size_t>(std::find(all_.begin(), all_.end(), before) - all_.begin()));
  // The lists grow by a little at a time: a page that adds an element now and then to a long document would
  // otherwise double them.
  if (all_.size() == all_.capacity()) all_.reserve(all_.size() + all_.size() / 8 + 16);
  all_.insert(all_.begin() + static_cast<std::ptrdiff_t>(at), leaf);
  if (!indexed) return;
  if (sourceIndex_.size() < nodes_.size()) {
    if (sourceIndex_.capacity() < nodes_.size()) sourceIndex_.reserve(nodes_.size() + nodes_.size() / 8);
    sourceIndex_.resize(nodes_.size(), -1);
  }
  for (size_t i = at; i < all_.size(); ++i) sourceIndex_[all_[i]] = static_cast<int32_t>(i);
}

void Tree::Detach(NodeId child) {
  ZELORA_VERIFY(Valid(child));
  Node& c = nodes_[child];
  if (c.parent == kNoNode) return;
  Node& p = nodes_[c.parent];
  if (p.first == child) {
    p.first = c.next;
    if (c.next != kNoNode) nodes_[c.next].prevOrLast = c.prevOrLast;  // the last child
  } else {
    nodes_[c.prevOrLast].next = c.next;
    nodes_[c.next != kNoNode ? c.next : p.first].prevOrLast = c.prevOrLast;
  }
  c.parent = c.prevOrLast = c.next = kNoNode;
  Changed(Change::kStructure);
}

bool Tree::Contains(NodeId a, NodeId b) const {
  for (NodeId x = b; x != kNoNode; x = nodes_[x].parent)
    if (x == a) return true;
  return false;
}

NodeId Tree::Next(NodeId id, NodeId scope) const {
  ZELORA_VERIFY(Valid(id));
  const Node& n = nodes_[id];
  if (n.first != kNoNode) return n.first;
  return NextSkipping(id, scope);
}

NodeId Tree::NextSkipping(NodeId id, NodeId scope) const {
  for (NodeId x = id; x != kNoNode && x != scope; x = nodes_[x].parent)
    if (nodes_[x].next != kNoNode) return nodes_[x].next;
  return kNoNode;
}

bool Tree::InDocument(NodeId id) const { return root_ != kNoNode && Contains(root_, id); }

NodeId Tree::Ancestor(NodeId id, uint16_t tag) const {
  for (NodeId x = nodes_[id].parent; x != kNoNode; x = nodes_[x].parent)
    if (nodes_[x].kind == NodeKind::kElement && nodes_[x].name == tag) return x;
  return kNoNode;
}

NodeId Tree::FirstChildElement(NodeId id, uint16_t tag) const {
  for (NodeId c = nodes_[id].first; c != kNoNode; c = nodes_[c].next)
    if (nodes_[c].kind == NodeKind::kElement && nodes_[c].name == tag) return c;
  return kNoNode;
}

// ---- Names ----

std::u16string_view Tree::TagName(uint16_t tag) const {
  uint16_t known = Names::TagCount();
  if (tag < known) return Names::Tag(tag).name;
  size_t i = tag - known;
  return i < localTags_.size() ? std::u16string_view(localTags_[i]) : std::u16string_view(u"UNKNOWN");
}

int Tree::FindTagId(std::u16string_view name) const {
  int id = Names::FindTag(name);
  if (id >= 0) return id;
  auto it = localTagIds_.find(UpperAscii(name));
  return it == localTagIds_.end() ? -1 : it->second;
}

uint16_t Tree::TagIdFor(std::u16string_view name) {
  int id = FindTagId(name);
  if (id >= 0) return static_cast<uint16_t>(id);
  size_t next = Names::TagCount() + localTags_.size();
  if (next >= 0xFFF0) return kTagSPAN;  // a page with tens of thousands of invented tags: the rest read as SPAN
  std::u16string upper = UpperAscii(name);
  localTags_.push_back(upper);
  localTagIds_.emplace(std::move(upper), static_cast<uint16_t>(next));
  return static_cast<uint16_t>(next);
}

std::u16string_view Tree::AttrName(uint32_t id) const {
  uint16_t known = Names::AttrCount();
  if (id < known) return Names::Attr(static_cast<uint16_t>(id));
  size_t i = id - known;
  return i < localAttrs_.size() ? std::u16string_view(localAttrs_[i]) : std::u16string_view();
}

int Tree::FindAttrId(std::u16string_view name) const {
  // Usual names are lowered on the stack.
  char16_t small[32];
  std::u16string large;
  std::u16string_view lower;
  if (name.size() <= std::size(small)) {
    for (size_t i = 0; i < name.size(); ++i)
      small[i] = name[i] >= u'A' && name[i] <= u'Z' ? static_cast<char16_t>(name[i] + 32) : name[i];
    lower = std::u16string_view(small, name.size());
  } else {
    large = LowerAscii(name);
    lower = large;
  }
  int id = Names::FindAttr(lower);
  if (id >= 0) return id;
  auto it = localAttrIds_.find(lower);
  return it == localAttrIds_.end() ? -1 : static_cast<int>(it->second);
}

uint32_t Tree::AttrIdFor(std::u16string_view name) {
  // A reader writes one name on element after element: the name asked for last is answered first, and a name
  // the tree has seen is found without a copy.
  if (!lastAttrName_.empty() && name == lastAttrName_) return lastAttrId_;
  const int found = FindAttrId(name);
  uint32_t id = static_cast<uint32_t>(found);
  if (found < 0) {
    std::u16string lower = LowerAscii(name);
    id = static_cast<uint32_t>(Names::AttrCount() + localAttrs_.size());
    localAttrs_.push_back(lower);
    localAttrIds_.emplace(std::move(lower), id);
  }
  lastAttrName_.assign(name);
  lastAttrId_ = id;
  return id;
}

// ---- Attributes ----

void Tree::AddMarkupAttr(NodeId element, uint32_t name, std::u16string_view value) {
  const uint32_t offset = AddToPool(value);
  AddMarkupAttrAt(element, name, offset, static_cast<uint32_t>(value.size()));
}

std::optional<AttrValue> Tree::Attr(NodeId element, uint32_t name) const {
  return FindAttrValue(element, [&](const auto& a) { return NameOf(a) == name; });
}

std::optional<AttrValue> Tree::AttrExact(NodeId element, std::u16string_view name) const {
  return FindAttrValue(element, [&](const auto& a) { return WrittenName(a) == name; });
}

std::optional<std::u16string> Tree::AttrText(NodeId element, uint32_t name) const {
  auto v = Attr(element, name);
  if (!v) return std::nullopt;
  if (!v->variant) return std::u16string(v->text);
  com::ComVariant s;
  if (FAILED(VariantChangeType(&s, v->variant, VARIANT_ALPHABOOL, VT_BSTR))) return std::u16string();
  return std::u16string(com::BstrView(s.bstrVal));
}

std::u16string_view Tree::AttrView(NodeId element, uint32_t name) const {
  auto v = Attr(element, name);
  return v && !v->variant ? v->text : std::u16string_view();
}

void Tree::MakeDynamic(NodeId element) {
  Node& n = nodes_[element];
  if (n.flags & kNodeDynamicAttrs) return;
  ElementState& s = State(element);
  const uint32_t count = SizeOf(element);
  std::vector<DynAttr> all;
  all.reserve(count + s.attrs.size() + 1);
  for (uint32_t i = 0; i < count; ++i) {
    const MarkupAttr& a = attrs_[n.data + i];
    DynAttr d;
    d.name = NameOf(a);
    d.written = WrittenId(AttrName(d.name));
    d.value = com::ComVariant(Pool(a.offset, LengthOf(a)));
    all.push_back(std::move(d));
  }
  for (DynAttr& added : s.attrs) all.push_back(std::move(added));
  s.attrs = std::move(all);
  n.flags = static_cast<uint8_t>((n.flags & ~kNodeAddedAttrs) | kNodeDynamicAttrs);
}

uint32_t Tree::WrittenId(std::u16string_view written) {
  if (lastWritten_ < writtenNames_.size() && writtenNames_[lastWritten_] == written) return lastWritten_;
  auto it = writtenIds_.find(written);
  if (it != writtenIds_.end()) return lastWritten_ = it->second;
  const uint32_t id = static_cast<uint32_t>(writtenNames_.size());
  writtenNames_.emplace_back(written);
  writtenIds_.emplace(std::u16string(written), id);
  return lastWritten_ = id;
}

bool Tree::InMarkup(NodeId element, uint32_t name, std::u16string_view written, bool exact) const {
  const Node& n = nodes_[element];
  const uint32_t count = SizeOf(element);
  for (uint32_t i = 0; i < count; ++i) {
    const MarkupAttr& a = attrs_[n.data + i];
    if (exact ? AttrName(NameOf(a)) == written : NameOf(a) == name) return true;
  }
  return false;
}

void Tree::SetAttr(NodeId element, uint32_t name, std::u16string_view written, const VARIANT& value, bool render) {
  ElementState* state = nullptr;
  if (!(nodes_[element].flags & kNodeDynamicAttrs)) {
    // A markup attribute changes in the copy of them all; a new one goes after them.
    if (InMarkup(element, name, written, /*exact=*/false)) {
      MakeDynamic(element);
    } else {
      state = &State(element);
      nodes_[element].flags |= kNodeAddedAttrs;
    }
  }
  auto& attrs = (state ? *state : states_.at(element)).attrs;
  for (DynAttr& a : attrs) {
    if (a.name == name) {
      a.value = value;
      AttrChanged(element, name, render, &value);
      return;
    }
  }
  DynAttr d;
  d.name = name;
  d.written = WrittenId(written);
  d.value = value;
  attrs.push_back(std::move(d));
  AttrChanged(element, name, render, &value);
}

void Tree::AttrChanged(NodeId element, uint32_t name, bool render, const VARIANT* value) {
  const bool known = name < Names::AttrCount();
  const bool handler = Names::IsEventHandler(AttrName(name));
  // A handler object is a reader's own hook; a handler the page writes, even one the layer has no name of its
  // own for, changes what a reader finds on the element, when the element is in the page.
  const bool hook = handler && value && value->vt == VT_DISPATCH;
  const bool seen = (known || handler) && !hook && InDocument(element);
  if (!known && seen) ++readerVersion_;
  Changed(Change::kContent, render && known, element, known, kNoNode, seen);
}

void Tree::SetAttrText(NodeId element, uint32_t name, std::u16string_view text) {
  com::ComVariant v(text);
  SetAttr(element, name, AttrName(name), v);
}

bool Tree::RemoveAttr(NodeId element, uint32_t name, std::u16string_view written, bool exact, bool render) {
  if (nodes_[element].kind != NodeKind::kElement) return false;
  if (exact ? !AttrExact(element, written) : !Attr(element, name)) return false;
  // One of the markup's goes from the copy of them all; an added one from those added.
  if (!(nodes_[element].flags & kNodeDynamicAttrs) && InMarkup(element, name, written, exact)) MakeDynamic(element);
  auto& attrs = states_.at(element).attrs;
  for (size_t i = 0; i < attrs.size(); ++i) {
    if (exact ? WrittenName(attrs[i]) == written : attrs[i].name == name) {
      attrs.erase(attrs.begin() + static_cast<std::ptrdiff_t>(i));
      AttrChanged(element, name, render, nullptr);
      return true;
    }
  }
  return false;
}

// ---- State ----

ElementState& Tree::State(NodeId element) {
  if (IsElement(element)) nodes_[element].flags |= kNodeHasState;
  return states_[element];
}

ElementState* Tree::FindState(NodeId element) const {
  if (IsElement(element) && !(nodes_[element].flags & kNodeHasState)) return nullptr;
  auto it = states_.find(element);
  return it == states_.end() ? nullptr : const_cast<ElementState*>(&it->second);
}

// ---- Caches ----

const std::vector<NodeId>& Tree::AllElements() {
  if (allVersion_ == structureVersion_) return all_;
  all_.clear();
  if (root_ != kNoNode)
    for (NodeId x = root_; x != kNoNode; x = Next(x, root_))
      if (nodes_[x].kind == NodeKind::kElement) all_.push_back(x);
  allVersion_ = structureVersion_;
  return all_;
}

const std::vector<NodeId>& Tree::ElementsWithTag(uint16_t tag) {
  const std::vector<NodeId>& all = AllElements();
  if (byTagVersion_ != structureVersion_) {
    byTag_.clear();
    byTagVersion_ = structureVersion_;
  }
  auto [it, added] = byTag_.try_emplace(tag);
  if (added)
    for (NodeId e : all)
      if (nodes_[e].name == tag) it->second.push_back(e);
  return it->second;
}

int32_t Tree::SourceIndex(NodeId element) {
  const std::vector<NodeId>& all = AllElements();
  if (sourceIndexVersion_ != structureVersion_) {
    sourceIndex_.assign(nodes_.size(), -1);
    for (size_t i = 0; i < all.size(); ++i) sourceIndex_[all[i]] = static_cast<int32_t>(i);
    sourceIndexVersion_ = structureVersion_;
  }
  return element < sourceIndex_.size() ? sourceIndex_[element] : -1;
}

size_t Tree::MemoryBytes() const {
  return nodes_.capacity() * sizeof(Node) + sizesApart_.size() * 2 * sizeof(uint32_t) +
         attrs_.capacity() * sizeof(MarkupAttr) + attrsApart_.size() * 3 * sizeof(uint32_t) +
         pool_.capacity() * sizeof(char16_t);
}

}  // namespace zelora::html
