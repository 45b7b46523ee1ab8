// The tree builder: the walk over the parser's tree (or over the blocks it has closed while it parses) that makes
// the document's nodes with the old DOM's text rules.
#include "TreeBuilder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "Decoder.h"
#include "GumboArena.h"
#include "ParserNodes.h"
#include "TextRunFolder.h"
#include "win/text.h"

namespace zelora::html {

namespace {

struct Frame {
  const GumboNode* node;  // the element whose children these are (null for a fragment's root)
  const GumboVector* children;
  unsigned index;
  NodeId attachTo;  // kNoNode: top level of a fragment
  uint32_t depth;   // depth of the element whose children these are
  bool endBoundary;
  bool leftState;   // is there a block boundary before the next child
  unsigned lookIndex;
  bool lookBoundary;
  uint16_t pre;
  bool raw;
};

class Builder {
 public:
  // document: a new document's tree is built, which nothing reads or watches until the build is over; else a
  // fragment's nodes for a live tree.
  Builder(Tree* tree, GumboArena* arena, bool document, TextRunFolder* runs = nullptr)
      : tree_(tree), arena_(arena), runs_(runs), tags_(ParserTags::Get()), document_(document) {}

  // The parser's node is read for the last time: it goes back to the parse's arena (when there is one to give
  // it to), with what it holds.
  void Release(const GumboNode* n) {
    if (!arena_) return;
    if (!arena_->Parsed() && StillNamedByParser(n)) return;
    if (IsElementNode(n)) {
      if (IsTableSection(n)) folds_.erase(n);  // its block may hold another section next
      ReleaseAttributes(n);
      if (!TakenFrom(n)) arena_->Release(n->v.element.children.data);  // a taken one's names its record
    } else if (IsTextNode(n) || n->type == GUMBO_NODE_COMMENT) {
      arena_->Release(n->v.text.text);
    }
    arena_->Release(n);
  }

  void ReleaseAttributes(const GumboNode* element) {
    const GumboVector& attrs = element->v.element.attributes;
    for (unsigned k = 0; k < attrs.length; ++k) {
      const auto* a = static_cast<const GumboAttribute*>(attrs.data[k]);
      arena_->Release(a->name);
      arena_->Release(a->value);
      arena_->Release(a);
    }
    arena_->Release(attrs.data);
  }

  // A first guess at the sizes, from the size of the markup; the stores grow in place when it is short.
  void Reserve(size_t markupBytes) { tree_->Reserve(markupBytes / 48 + 64, markupBytes / 128 + 16, markupBytes / 4 + 64); }

  uint16_t TagOf(const GumboNode* n) {
    const GumboElement& e = n->v.element;
    if (e.tag != GUMBO_TAG_UNKNOWN) {
      int id = tags_.IdOf(e.tag);
      if (id >= 0) return static_cast<uint16_t>(id);
    }
    GumboStringPiece piece = e.original_tag;
    if (piece.data && piece.length) {
      gumbo_tag_from_original_text(&piece);
      if (piece.data && piece.length) {
        text_.clear();
        AppendUtf8AsUtf16(std::string_view(piece.data, piece.length), &text_);
        // Names end at white space or '/' (the parser's rules); keep what a tag name can hold.
        size_t end = 0;
        while (end < text_.size() && text_[end] != u'/' && !IsWs(static_cast<unsigned char>(text_[end] < 0x80 ? text_[end] : 'x')))
          ++end;
        if (end > 0) return tree_->TagIdFor(std::u16string_view(text_).substr(0, end));
      }
    }
    return tree_->TagIdFor(u"UNKNOWN");
  }

  bool Boundary(uint16_t tag) const {
    const TagInfo* info = tags_.Info(tag);
    return info && info->whitespaceBoundary;
  }
  bool BoundaryOf(const GumboNode* n) { return Boundary(TagOf(n)); }

  // Whether a block boundary follows child j of the frame (the next significant sibling, else the end).
  bool NextBoundary(Frame& f, unsigned j) {
    if (f.lookIndex > j && f.lookIndex != 0) return f.lookBoundary;
    unsigned k = j + 1;
    for (; k < f.children->length; ++k) {
      const auto* n = static_cast<const GumboNode*>(f.children->data[k]);
      if (n->type == GUMBO_NODE_COMMENT) continue;
      if (IsTextNode(n)) {
        if (WhitespaceOnly(n)) continue;
        f.lookIndex = k;
        f.lookBoundary = false;
        return false;
      }
      if (IsElementNode(n)) {
        f.lookIndex = k;
        f.lookBoundary = BoundaryOf(n);
        return f.lookBoundary;
      }
    }
    f.lookIndex = k;
    f.lookBoundary = f.endBoundary;
    return f.endBoundary;
  }

  void Attach(Frame& f, NodeId id) {
    if (f.attachTo == kNoNode)
      topLevel_.push_back(id);
    else if (document_)
      tree_->AppendWhileBuilding(f.attachTo, id);
    else
      tree_->Append(f.attachTo, id);
  }

  NodeId MakeElement(const GumboNode* n, uint16_t tag) {
    NodeId id = tree_->NewElement(tag);
    const GumboVector& attrs = n->v.element.attributes;
    for (unsigned k = 0; k < attrs.length; ++k) {
      const auto* a = static_cast<const GumboAttribute*>(attrs.data[k]);
      size_t length;
      uint32_t hash;
      uint32_t name = attrIds_.Find(a->name, &length, &hash);
      if (name == AttrNameIds::kNone) {
        text_.clear();
        AppendUtf8AsUtf16(std::string_view(a->name, length), &text_);
        name = tree_->AttrIdFor(text_);
        attrIds_.Add(std::string_view(a->name, length), hash, name);
      }
      uint32_t at = static_cast<uint32_t>(tree_->PoolBuffer().size());
      length = Convert(a->value, std::strlen(a->value), Mode::kRaw);
      tree_->AddMarkupAttrAt(id, name, at, static_cast<uint32_t>(length));
    }
    return id;
  }

  enum class Mode { kRaw, kPre, kCollapse };

  // Appends the parser's NUL-terminated UTF-8 text to the tree's pool as UTF-16 (see Convert), with each run
  // of text the folder took out of the markup in place of its stand-in.
  size_t ConvertText(const char* s, Mode mode) {
    if (!runs_) return Convert(s, std::strlen(s), mode);
    const std::string_view text(s);
    size_t written = 0, copied = 0;
    for (size_t at = runs_->FindStandIn(text, 0); at != std::string_view::npos;) {
      const std::string_view run = runs_->Take(text, at);
      if (run.empty()) {  // no run of this page's: the characters stay as they are
        at = runs_->FindStandIn(text, at + 1);
        continue;
      }
      written += Convert(s + copied, at - copied, mode);
      written += Convert(run.data(), run.size(), mode);
      copied = at + TextRunFolder::kStandInBytes;
      at = runs_->FindStandIn(text, copied);
    }
    return written + Convert(s + copied, text.size() - copied, mode);
  }

  // Appends n bytes of UTF-8 text to the tree's pool as UTF-16: as it stands, with LF as CR LF, or with runs of
  // white space collapsed to one blank. Returns the number of characters appended.
  size_t Convert(const char* s, size_t n, Mode mode) {
    PodVector<char16_t>& pool = tree_->PoolBuffer();
    size_t start = pool.size();
    char16_t* out = pool.extend(mode == Mode::kPre ? 2 * n : n);
    char16_t* o = out;
    const auto* b = reinterpret_cast<const unsigned char*>(s);
    bool lastWasSpace = lastWasSpace_;
    size_t i = 0;
    while (i < n) {
      // Runs of ASCII: copied as they stand when the text is kept as written, else a character at a time.
      if (mode == Mode::kRaw) {
        const size_t run = WidenAscii(b + i, n - i, o);
        if (run) lastWasSpace = false;
        i += run;
        o += run;
      } else if (mode == Mode::kPre) {
        const size_t ascii = i + AsciiRun(b + i, n - i);
        for (; i < ascii; ++i) {
          if (b[i] == '\n') {
            *o++ = u'\r';
            *o++ = u'\n';
          } else {
            *o++ = b[i];
            lastWasSpace = false;
          }
        }
      } else {
        i = CollapseWords(b, i, n, &o, &lastWasSpace);
        const size_t ascii = i + AsciiRun(b + i, n - i);
        for (; i < ascii; ++i) {
          const unsigned char c = b[i];
          if (IsWs(c)) {
            if (!lastWasSpace) *o++ = u' ';
            lastWasSpace = true;
          } else {
            *o++ = c;
            lastWasSpace = false;
          }
        }
      }
      if (i >= n) break;
      const unsigned char c = b[i];
      uint32_t cp;
      if (c >= 0xF0 && i + 3 < n) {
        cp = ((c & 0x07u) << 18) | ((b[i + 1] & 0x3Fu) << 12) | ((b[i + 2] & 0x3Fu) << 6) | (b[i + 3] & 0x3Fu);
        i += 4;
      } else if (c >= 0xE0 && i + 2 < n) {
        cp = ((c & 0x0Fu) << 12) | ((b[i + 1] & 0x3Fu) << 6) | (b[i + 2] & 0x3Fu);
        i += 3;
      } else if (c >= 0xC0 && i + 1 < n) {
        cp = ((c & 0x1Fu) << 6) | (b[i + 1] & 0x3Fu);
        i += 2;
      } else {
        cp = 0xFFFD;
        i += 1;
      }
      o = win::PutUtf16(cp, o);
      lastWasSpace = false;
    }
    lastWasSpace_ = lastWasSpace;
    size_t written = static_cast<size_t>(o - out);
    pool.truncate(start + written);
    return written;
  }

  // Collapses the ASCII text of b from i, of its n, to *o sixteen bytes at a time, while at least sixteen are
  // left: words and the single blanks between them are copied as they stand, and every other run of white
  // space becomes one blank. Returns where it stopped (at a byte beyond ASCII, or where fewer than sixteen are
  // left). Never writes past where the input has got to plus sixteen characters, which the caller's room for n
  // characters holds.
  static size_t CollapseWords(const unsigned char* b, size_t i, size_t n, char16_t** out, bool* lastWasSpace) {
#if defined(__SSE2__)
    char16_t* o = *out;
    bool space = *lastWasSpace;
    const __m128i zero = _mm_setzero_si128();
    const __m128i bang = _mm_set1_epi8('!');
    const __m128i blank = _mm_set1_epi8(' ');
    while (i + 16 <= n) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
      // Bytes below '!' (white space and control characters) and beyond ASCII (negative as signed bytes) are
      // looked at one by one, but for a blank that follows no white space: it stays as it is.
      const unsigned special = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(bytes, bang)));
      const unsigned blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blank)));
      const unsigned closer = (special & ~blanks) | (blanks & ((blanks << 1) | (space ? 1u : 0u)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(bytes, zero));
      const unsigned plain = closer ? static_cast<unsigned>(__builtin_ctz(closer)) : 16;
      if (plain) {
        o += plain;
        i += plain;
        space = b[i - 1] == ' ';
        if (plain == 16) continue;
      }
      const unsigned char c = b[i];
      if (c >= 0x80) break;
      if (IsWs(c)) {
        if (!space) *o++ = u' ';
        space = true;
      } else {
        *o++ = c;
        space = false;
      }
      ++i;
    }
    *out = o;
    *lastWasSpace = space;
#else
    (void)b;
    (void)n;
    (void)out;
    (void)lastWasSpace;
#endif
    return i;
  }

  // The text of children [i, j] of the frame as one node, after the text rules; kNoNode when dropped.
  NodeId MakeText(Frame& f, unsigned i, unsigned j) {
    PodVector<char16_t>& pool = tree_->PoolBuffer();
    size_t start = pool.size();
    Mode mode = f.raw ? Mode::kRaw : (f.pre ? Mode::kPre : Mode::kCollapse);
    lastWasSpace_ = false;
    for (unsigned k = i; k <= j; ++k)
      ConvertText(static_cast<const GumboNode*>(f.children->data[k])->v.text.text, mode);
    size_t length = pool.size() - start;
    if (mode == Mode::kCollapse) {
      bool left = f.leftState;
      bool right = NextBoundary(f, j);
      if (length == 1 && pool[start] == u' ') {
        if (left || right) length = 0;
      } else {
        if (right && length && pool[start + length - 1] == u' ') --length;
        if (left && length && pool[start] == u' ') {
          ++start;
          --length;
        }
      }
      f.leftState = false;
    }
    pool.truncate(start + length);
    if (length == 0) return kNoNode;
    return tree_->NewTextAt(static_cast<uint32_t>(start), static_cast<uint32_t>(length));
  }

  void Push(const GumboNode* element, uint16_t tag, NodeId id, Frame& parent, unsigned indexInParent) {
    const TagInfo* info = tags_.Info(tag);
    bool boundary = info && info->whitespaceBoundary;
    Frame f{};
    f.node = element;
    f.children = &element->v.element.children;
    f.index = 0;
    f.depth = parent.depth + 1;
    f.attachTo = f.depth < TreeBuilder::kMaxDepth ? id : parent.attachTo;
    f.endBoundary = boundary || NextBoundary(parent, indexInParent);
    f.leftState = boundary || parent.leftState;
    f.lookIndex = 0;
    f.pre = static_cast<uint16_t>(parent.pre + (info && info->preformatted ? 1 : 0));
    f.raw = info && info->rawText;
    stack_.push_back(f);
  }

  void Run() {
    while (!stack_.empty()) {
      Frame& f = stack_.back();
      if (f.index >= f.children->length) {
        const GumboNode* done = f.node;
        stack_.pop_back();
        if (done) Release(done);
        continue;
      }
      unsigned i = f.index;
      const auto* n = static_cast<const GumboNode*>(f.children->data[i]);
      if (n == &folded_) {
        f.index = i + 1;
      } else if (IsTextNode(n)) {
        unsigned j = i;
        while (j + 1 < f.children->length && IsTextNode(static_cast<const GumboNode*>(f.children->data[j + 1]))) ++j;
        f.index = j + 1;
        NodeId t = MakeText(f, i, j);
        if (t != kNoNode) Attach(f, t);
        for (unsigned k = i; k <= j; ++k) Release(static_cast<const GumboNode*>(f.children->data[k]));
      } else if (n->type == GUMBO_NODE_COMMENT) {
        f.index = i + 1;
        uint32_t at = static_cast<uint32_t>(tree_->PoolBuffer().size());
        size_t length = ConvertText(n->v.text.text, Mode::kRaw);
        Attach(f, tree_->NewTextAt(at, static_cast<uint32_t>(length), NodeKind::kComment));
        Release(n);
      } else if (IsElementNode(n)) {
        f.index = i + 1;
        if (const Taken* t = TakenFrom(n)) {
          const uint32_t depth = f.depth + 1;
          for (; t; t = t->next) {  // a row and those folded into it
            Attach(f, t->id);
            if (depth != t->depth && depth + t->height >= TreeBuilder::kMaxDepth) LimitDepth(t->id, depth);
          }
          f.leftState = true;  // only block boundaries are taken early
          Release(n);
          continue;
        }
        uint16_t tag = TagOf(n);
        NodeId id = MakeElement(n, tag);
        Attach(f, id);
        bool boundary = Boundary(tag);
        if (n->v.element.children.length) {
          Frame& parent = f;
          Push(n, tag, id, parent, i);  // may move the stack: f is not used after this
          stack_[stack_.size() - 2].leftState = boundary;
        } else {
          f.leftState = boundary;
          Release(n);
        }
      } else {
        f.index = i + 1;
      }
    }
  }

  void BuildDocument(const GumboOutput* output, size_t markupBytes) {
    if (markupBytes) Reserve(markupBytes);
    const GumboNode* html = nullptr;
    const GumboVector& top = output->document->v.document.children;
    for (unsigned k = 0; k < top.length; ++k) {
      const auto* n = static_cast<const GumboNode*>(top.data[k]);
      if (IsElementNode(n)) {
        html = n;
        break;
      }
    }
    if (!html) {
      // The parser always makes an HTML element; a tree without one gets the bare skeleton.
      NodeId root = tree_->NewElement(kTagHTML);
      tree_->Append(root, tree_->NewElement(kTagHEAD));
      tree_->Append(root, tree_->NewElement(kTagBODY));
      tree_->SetRoot(root);
      return;
    }
    uint16_t tag = TagOf(html);
    NodeId root = MakeElement(html, tag);
    tree_->SetRoot(root);
    Frame f{};
    f.node = html;
    f.children = &html->v.element.children;
    f.attachTo = root;
    f.depth = 0;
    f.endBoundary = true;
    f.leftState = true;
    stack_.push_back(f);
    Run();
    tree_->BuiltFromMarkup();
  }

  // ---- Building while the parser runs ----
  //
  // The parser's tree grows at its open elements (those it has not closed yet) and nowhere else: an element it
  // has closed gets no more children, what lies inside it never changes again, and the parser reads none of
  // it afterwards but the few nodes its own lists and pointers still name (StillNamedByParser). So, each time
  // the parse's arena is about to grow, the children that the open elements have closed since are taken: when
  // one is a block boundary (what the text rules make of its content depends then on nothing outside it but
  // its depth and the preformatted elements around it), its element and all it holds are built into the tree,
  // detached, and all but its own node go back to the arena at once, for the parser's next nodes. Its own node
  // stays in the parser's tree, emptied, where the parser may still move it; once the parse is over, the walk
  // of what is left puts each taken element in place of its node.

  static void OnArenaGrowth(void* self) { static_cast<Builder*>(self)->TakeClosedBlocks(); }

  // Whether the parser may still read the node while it runs: a formatting element it may copy again (one
  // that its own end tag has not closed can still be on its list of active formatting elements), or a form
  // (its form element pointer may still name it).
  static bool StillNamedByParser(const GumboNode* n) {
    if (!IsElementNode(n) || n->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
    switch (n->v.element.tag) {
      case GUMBO_TAG_FORM:
        return true;
      case GUMBO_TAG_A: case GUMBO_TAG_B: case GUMBO_TAG_BIG: case GUMBO_TAG_CODE: case GUMBO_TAG_EM:
      case GUMBO_TAG_FONT: case GUMBO_TAG_I: case GUMBO_TAG_NOBR: case GUMBO_TAG_S: case GUMBO_TAG_SMALL:
      case GUMBO_TAG_STRIKE: case GUMBO_TAG_STRONG: case GUMBO_TAG_TT: case GUMBO_TAG_U:
        return !Closed(n) || (n->parse_flags & GUMBO_INSERTION_IMPLICIT_END_TAG);
      default:
        return false;
    }
  }

  // The parser records where an element ends when it closes it.
  static bool Closed(const GumboNode* n) { return n->v.element.end_pos.line != 0; }

  // While the parser runs: how far an open element's children have been looked at (how many, and the last).
  struct Seen {
    unsigned count = 0;
    const void* last = nullptr;
  };

  // An element of the parser's tree whose subtree is built already; the first of a run of rows folded into one
  // names the others in order (see FoldTakenRows).
  struct Taken {
    NodeId id;
    uint16_t depth;   // the depth it was built at
    uint16_t height;  // how many levels of elements lie below it
    Taken* next;      // the next row of its run
  };
  static_assert(TreeBuilder::kMaxDepth <= UINT16_MAX);

  // A taken element's node keeps an empty child list whose data names its record; the parser's own empty
  // lists have room for a child or no data.
  static const Taken* TakenFrom(const GumboNode* n) {
    const GumboVector& children = n->v.element.children;
    return children.capacity == 0 && children.data ? reinterpret_cast<const Taken*>(children.data) : nullptr;
  }

  // Whether a closed child can be taken: an element with children that is a block boundary and none of those
  // the parser may open again or add to (the root, HEAD, BODY), at a depth where it and all its elements keep
  // their children (so that what is built does not depend on the depth, which the parser may still change).
  bool Takeable(const GumboNode* n, uint32_t depth, uint32_t* height) {
    if (n->type != GUMBO_NODE_ELEMENT || !n->v.element.children.length || !Closed(n) ||
        depth >= TreeBuilder::kMaxDepth)
      return false;
    if (n->v.element.tag_namespace == GUMBO_NAMESPACE_HTML &&
        (n->v.element.tag == GUMBO_TAG_HTML || n->v.element.tag == GUMBO_TAG_HEAD ||
         n->v.element.tag == GUMBO_TAG_BODY))
      return false;
    if (StillNamedByParser(n) || !BoundaryOf(n)) return false;
    *height = HeightOf(n, TreeBuilder::kMaxDepth - depth);
    return depth + *height < TreeBuilder::kMaxDepth;
  }

  // How many levels below an element the deepest of its elements that have children lies, counting what was
  // taken below it already; the walk stops once it reaches `limit`.
  uint32_t HeightOf(const GumboNode* root, uint32_t limit) {
    uint32_t height = 0;
    heightWalk_.clear();
    heightWalk_.emplace_back(root, 0);
    while (!heightWalk_.empty() && height < limit) {
      const auto [e, h] = heightWalk_.back();
      heightWalk_.pop_back();
      if (const Taken* t = e != root ? TakenFrom(e) : nullptr) {
        for (; t; t = t->next) height = std::max<uint32_t>(height, h + t->height);
        continue;
      }
      const GumboVector& children = e->v.element.children;
      if (!children.length) continue;
      height = std::max(height, h);
      for (unsigned k = 0; k < children.length; ++k) {
        const auto* c = static_cast<const GumboNode*>(children.data[k]);
        if (IsElementNode(c)) heightWalk_.emplace_back(c, h + 1);
      }
    }
    return height;
  }

  uint16_t PreformattedOf(const GumboNode* n) {
    const uint16_t tag = TagOf(n);
    const TagInfo* info = tags_.Info(tag);
    return info && info->preformatted ? 1 : 0;
  }

  // Walks the open elements from the root and takes the closed blocks among their children. Children already
  // looked at, up to the first one still open, are not looked at again while the list keeps them in place.
  void TakeClosedBlocks() {
    const void* first = arena_->FirstBlock();
    if (!first || arena_->FirstBlockSize() != sizeof(GumboOutput)) return;  // not the parser's output record
    const GumboNode* html = static_cast<const GumboOutput*>(first)->root;
    if (!html || !IsElementNode(html)) return;
    struct Open {
      const GumboNode* node;
      uint32_t depth;
      uint16_t pre;
    };
    std::vector<Open> open{{html, 0, 0}};
    while (!open.empty()) {
      const Open o = open.back();
      open.pop_back();
      const GumboVector& children = o.node->v.element.children;
      // Only open elements are walked again; a closed one is looked at once, from its parent's list.
      Seen scratch;
      Seen& seen = Closed(o.node) && o.node != html ? scratch : seen_[o.node];
      unsigned k = seen.count <= children.length && seen.count && children.data[seen.count - 1] == seen.last
                       ? seen.count
                       : 0;
      bool settled = true;
      for (; k < children.length; ++k) {
        const auto* c = static_cast<const GumboNode*>(children.data[k]);
        bool done = true;
        if (IsElementNode(c) && !TakenFrom(c)) {
          const uint16_t pre = static_cast<uint16_t>(o.pre + PreformattedOf(c));
          uint32_t height = 0;
          if (Takeable(c, o.depth + 1, &height)) {
            Take(c, o.depth + 1, height, pre);
          } else if (c->v.element.children.length) {
            // Open, or closed but not a block (its closed blocks are taken all the same).
            open.push_back({c, o.depth + 1, pre});
            done = Closed(c);
          }
        }
        if (settled && done) {
          seen.count = k + 1;
          seen.last = c;
        } else {
          settled = false;
        }
      }
      if (IsTableSection(o.node)) FoldTakenRows(o.node, o.pre, seen);
    }
  }

  static bool IsTableSection(const GumboNode* n) {
    if (n->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
    const GumboTag tag = n->v.element.tag;
    return tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_THEAD || tag == GUMBO_TAG_TFOOT;
  }

  // A taken row stays in the parser's tree as an empty node, which is most of what a long table leaves there
  // while it is parsed. Yet the parser never moves a table section's closed rows nor reads them again: it only
  // appends to a section, a section is never where content is fostered to, and it is never the block that a
  // misnested formatting element's end takes children from (the table above it stops that search). So rows
  // taken one after another, with only white space between them (which gives no text between two blocks), are
  // folded into the first of them, whose record names the others in order; the others and that white space go
  // back to the arena, each leaving in its place in the section's list the one folded stand-in, which the
  // building skips. The list keeps its length: this runs while the parser asks for memory, maybe to grow that
  // very list for a child it has already numbered.
  void FoldTakenRows(const GumboNode* section, uint16_t pre, Seen& seen) {
    GumboVector& children = const_cast<GumboNode*>(section)->v.element.children;
    FoldCursor& cursor = folds_[section];
    if (cursor.at > children.length) cursor = FoldCursor{};  // never so: the parser only appends to a section
    for (; cursor.at < children.length; ++cursor.at) {
      auto* c = static_cast<GumboNode*>(children.data[cursor.at]);
      if (c == &folded_) continue;
      Taken* t = IsElementNode(c) ? const_cast<Taken*>(TakenFrom(c)) : nullptr;
      if (t && cursor.tail) {
        for (unsigned w = cursor.spaceFrom; w < cursor.at; ++w) {
          Release(static_cast<const GumboNode*>(children.data[w]));
          children.data[w] = &folded_;
        }
        cursor.tail->next = t;
        Release(c);
        children.data[cursor.at] = &folded_;
        cursor.tail = t;
      } else if (t) {
        cursor.tail = t;
      } else if (IsElementNode(c) && !Closed(c)) {
        break;  // the row the parser is in: looked at again next time
      } else if (!(pre == 0 && c->type == GUMBO_NODE_WHITESPACE)) {
        cursor.tail = nullptr;
        continue;
      } else {
        continue;
      }
      cursor.spaceFrom = cursor.at + 1;
    }
    if (seen.count && seen.count <= children.length) seen.last = children.data[seen.count - 1];
  }

  void Take(const GumboNode* n, uint32_t depth, uint32_t height, uint16_t pre) {
    const uint16_t tag = TagOf(n);
    const NodeId id = MakeElement(n, tag);
    if (n->v.element.children.length) {
      const TagInfo* info = tags_.Info(tag);
      Frame f{};
      f.node = nullptr;  // the node itself stays with the parser
      f.children = &n->v.element.children;
      f.attachTo = id;
      f.depth = depth;
      f.endBoundary = true;
      f.leftState = true;
      f.pre = pre;
      f.raw = info && info->rawText;
      stack_.push_back(f);
      Run();
    }
    Taken& record =
        taken_.emplace_back(Taken{id, static_cast<uint16_t>(depth), static_cast<uint16_t>(height), nullptr});
    // The node's attributes and child list go back; the node stays, empty, where the parser may move it.
    auto* node = const_cast<GumboNode*>(n);
    ReleaseAttributes(node);
    arena_->Release(node->v.element.children.data);
    node->v.element.attributes = GumboVector{nullptr, 0, 0};
    node->v.element.children = GumboVector{reinterpret_cast<void**>(&record), 0, 0};
  }

  // An element taken at another depth than it ends up at: past kMaxDepth levels, an element's children follow
  // it instead, as the walk would have placed them.
  void LimitDepth(NodeId root, uint32_t depth) {
    std::vector<std::pair<NodeId, uint32_t>> todo{{root, depth}};
    while (!todo.empty()) {
      const auto [e, d] = todo.back();
      todo.pop_back();
      if (!tree_->IsElement(e)) continue;
      if (d < TreeBuilder::kMaxDepth) {
        for (NodeId c = (*tree_)[e].first; c != kNoNode; c = (*tree_)[c].next) todo.emplace_back(c, d + 1);
        continue;
      }
      const NodeId parent = (*tree_)[e].parent;
      const NodeId after = (*tree_)[e].next;
      for (NodeId c = (*tree_)[e].first; c != kNoNode;) {
        const NodeId next = (*tree_)[c].next;
        tree_->Detach(c);
        tree_->InsertBefore(parent, c, after);
        todo.emplace_back(c, d + 1);
        c = next;
      }
    }
  }

  // Parses the markup, building the tree as the parse goes; false when the parser gave nothing.
  bool ParseDocument(const GumboOptions& options, std::string_view markup) {
    Reserve(runs_ ? runs_->MarkupBytes() : markup.size());
    arena_->SetGrowthHook(&Builder::OnArenaGrowth, this);
    GumboOutput* output = gumbo_parse_with_options(&options, markup.data(), markup.size());
    arena_->SetGrowthHook(nullptr, nullptr);
    seen_.clear();
    arena_->EndParse();
    if (!output) return false;
    BuildDocument(output, 0);
    return true;
  }

  std::vector<NodeId> BuildFragment(const GumboNode* root, bool left, bool right, bool pre) {
    Frame f{};
    f.children = &root->v.element.children;
    f.attachTo = kNoNode;
    f.depth = 0;
    f.endBoundary = right;
    f.leftState = left;
    f.pre = pre ? 1 : 0;
    stack_.push_back(f);
    Run();
    return std::move(topLevel_);
  }

 private:
  Tree* tree_;
  GumboArena* arena_;
  TextRunFolder* runs_;  // the runs folded out of the markup, or null
  std::u16string text_;
  const ParserTags& tags_;
  const bool document_;
  AttrNameIds attrIds_;
  std::vector<Frame> stack_;
  std::vector<NodeId> topLevel_;
  bool lastWasSpace_ = false;
  // While the parser runs: how far each open element's children have been looked at.
  std::unordered_map<const GumboNode*, Seen> seen_;
  std::deque<Taken> taken_;
  // How far each table section's list was folded: the next child to look at, from which white space was kept
  // since the last row (while that row may be followed by another), and that row.
  struct FoldCursor {
    unsigned at = 0;
    unsigned spaceFrom = 0;
    Taken* tail = nullptr;
  };
  std::unordered_map<const GumboNode*, FoldCursor> folds_;
  static GumboNode folded_;  // what stands in a section's list for a row or white space folded away
  std::vector<std::pair<const GumboNode*, uint32_t>> heightWalk_;
};

// A comment to whoever looks past it for the next significant sibling: nothing.
GumboNode Builder::folded_ = [] {
  GumboNode n{};
  n.type = GUMBO_NODE_COMMENT;
  n.v.text.text = "";
  return n;
}();

}  // namespace

void AppendCollapsed(std::string_view utf8, std::u16string* out, bool* lastWasSpace) {
  size_t i = 0, n = utf8.size();
  while (i < n) {
    size_t j = i;
    while (j < n && !IsWs(static_cast<unsigned char>(utf8[j]))) ++j;
    if (j > i) {
      AppendUtf8AsUtf16(utf8.substr(i, j - i), out);
      *lastWasSpace = false;
    }
    if (j < n) {
      if (!*lastWasSpace) out->push_back(u' ');
      *lastWasSpace = true;
      while (j < n && IsWs(static_cast<unsigned char>(utf8[j]))) ++j;
    }
    i = j;
  }
}

void TreeBuilder::BuildDocument(const GumboOutput* output, size_t markupBytes, Tree* tree, GumboArena* arena) {
  Builder b(tree, arena, /*document=*/true);
  b.BuildDocument(output, markupBytes);
}

bool TreeBuilder::ParseDocument(const GumboOptions& options, std::string_view markup, Tree* tree,
                                GumboArena* arena, TextRunFolder* runs) {
  Builder b(tree, arena, /*document=*/true, runs);
  return b.ParseDocument(options, markup);
}

std::vector<NodeId> TreeBuilder::BuildFragment(const GumboNode* root, Tree* tree, bool leftBoundary,
                                               bool rightBoundary, bool preformatted) {
  Builder b(tree, /*arena=*/nullptr, /*document=*/false);
  return b.BuildFragment(root, leftBoundary, rightBoundary, preformatted);
}

}  // namespace zelora::html
