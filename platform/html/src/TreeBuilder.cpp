#include "TreeBuilder.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "Decoder.h"

namespace zelora::html {

namespace {

bool IsWs(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool IsTextNode(const GumboNode* n) {
  return n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA;
}
bool IsElementNode(const GumboNode* n) {
  return n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE;
}

bool WhitespaceOnly(const GumboNode* n) {
  if (n->type == GUMBO_NODE_WHITESPACE) return true;
  for (const char* c = n->v.text.text; *c; ++c)
    if (!IsWs(static_cast<unsigned char>(*c))) return false;
  return true;
}

struct Frame {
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
  explicit Builder(Tree* tree) : tree_(tree) {}

  void Reserve(const GumboNode* top) {
    size_t nodes = 0, attrs = 0, chars = 0;
    std::vector<std::pair<const GumboVector*, unsigned>> stack;
    auto childrenOf = [](const GumboNode* n) -> const GumboVector* {
      if (n->type == GUMBO_NODE_DOCUMENT) return &n->v.document.children;
      if (IsElementNode(n)) return &n->v.element.children;
      return nullptr;
    };
    stack.push_back({childrenOf(top), 0});
    while (!stack.empty()) {
      auto& [v, i] = stack.back();
      if (!v || i >= v->length) {
        stack.pop_back();
        continue;
      }
      const auto* n = static_cast<const GumboNode*>(v->data[i++]);
      ++nodes;
      if (IsElementNode(n)) {
        const GumboVector& a = n->v.element.attributes;
        attrs += a.length;
        for (unsigned k = 0; k < a.length; ++k) chars += std::strlen(static_cast<GumboAttribute*>(a.data[k])->value);
        stack.push_back({&n->v.element.children, 0});
      } else if (n->type == GUMBO_NODE_WHITESPACE) {
        chars += 2;
      } else if (n->type != GUMBO_NODE_DOCUMENT) {
        chars += std::strlen(n->v.text.text);
      }
    }
    tree_->Reserve(nodes + 8, attrs, chars + 16);
  }

  uint16_t TagOf(const GumboNode* n) {
    const GumboElement& e = n->v.element;
    if (e.tag != GUMBO_TAG_UNKNOWN) {
      int id = Names::FromParserTag(e.tag);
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

  bool Boundary(uint16_t tag) const { return tag < Names::TagCount() && Names::Tag(tag).whitespaceBoundary; }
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
    else
      tree_->Append(f.attachTo, id);
  }

  NodeId MakeElement(const GumboNode* n, uint16_t tag) {
    NodeId id = tree_->NewElement(tag);
    const GumboVector& attrs = n->v.element.attributes;
    for (unsigned k = 0; k < attrs.length; ++k) {
      const auto* a = static_cast<const GumboAttribute*>(attrs.data[k]);
      uint32_t name;
      auto it = attrIds_.find(a->name);
      if (it != attrIds_.end()) {
        name = it->second;
      } else {
        text_.clear();
        AppendUtf8AsUtf16(a->name, &text_);
        name = tree_->AttrIdFor(text_);
        attrIds_.emplace(a->name, name);
      }
      text_.clear();
      AppendUtf8AsUtf16(a->value, &text_);
      tree_->AddMarkupAttr(id, name, text_);
    }
    return id;
  }

  // The text of children [i, j] of the frame as one node, after the text rules; kNoNode when dropped.
  NodeId MakeText(Frame& f, unsigned i, unsigned j) {
    text_.clear();
    if (f.raw) {
      for (unsigned k = i; k <= j; ++k)
        AppendUtf8AsUtf16(static_cast<const GumboNode*>(f.children->data[k])->v.text.text, &text_);
    } else if (f.pre) {
      for (unsigned k = i; k <= j; ++k) {
        std::string_view t = static_cast<const GumboNode*>(f.children->data[k])->v.text.text;
        size_t at = 0;
        while (at <= t.size()) {
          size_t lf = t.find('\n', at);
          AppendUtf8AsUtf16(t.substr(at, lf == std::string_view::npos ? std::string_view::npos : lf - at), &text_);
          if (lf == std::string_view::npos) break;
          text_.append(u"\r\n");
          at = lf + 1;
        }
      }
    } else {
      bool lastWasSpace = false;
      for (unsigned k = i; k <= j; ++k)
        AppendCollapsed(static_cast<const GumboNode*>(f.children->data[k])->v.text.text, &text_, &lastWasSpace);
      bool left = f.leftState;
      bool right = NextBoundary(f, j);
      if (text_ == u" ") {
        if (left || right) return kNoNode;
      } else {
        if (left && !text_.empty() && text_.front() == u' ') text_.erase(0, 1);
        if (right && !text_.empty() && text_.back() == u' ') text_.pop_back();
      }
      f.leftState = false;
    }
    if (text_.empty()) return kNoNode;
    return tree_->NewText(text_);
  }

  void Push(const GumboNode* element, uint16_t tag, NodeId id, Frame& parent, unsigned indexInParent) {
    const TagInfo* info = tag < Names::TagCount() ? &Names::Tag(tag) : nullptr;
    bool boundary = info && info->whitespaceBoundary;
    Frame f{};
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
        stack_.pop_back();
        continue;
      }
      unsigned i = f.index;
      const auto* n = static_cast<const GumboNode*>(f.children->data[i]);
      if (IsTextNode(n)) {
        unsigned j = i;
        while (j + 1 < f.children->length && IsTextNode(static_cast<const GumboNode*>(f.children->data[j + 1]))) ++j;
        f.index = j + 1;
        NodeId t = MakeText(f, i, j);
        if (t != kNoNode) Attach(f, t);
      } else if (n->type == GUMBO_NODE_COMMENT) {
        f.index = i + 1;
        text_.clear();
        AppendUtf8AsUtf16(n->v.text.text, &text_);
        Attach(f, tree_->NewText(text_, NodeKind::kComment));
      } else if (IsElementNode(n)) {
        f.index = i + 1;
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
        }
      } else {
        f.index = i + 1;
      }
    }
  }

  void BuildDocument(const GumboOutput* output) {
    Reserve(output->document);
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
    f.children = &html->v.element.children;
    f.attachTo = root;
    f.depth = 0;
    f.endBoundary = true;
    f.leftState = true;
    stack_.push_back(f);
    Run();
  }

  std::vector<NodeId> BuildFragment(const GumboNode* root, bool left, bool right, bool pre) {
    Reserve(root);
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
  std::u16string text_;
  std::unordered_map<std::string, uint32_t> attrIds_;
  std::vector<Frame> stack_;
  std::vector<NodeId> topLevel_;
};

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

void TreeBuilder::BuildDocument(const GumboOutput* output, Tree* tree) {
  Builder b(tree);
  b.BuildDocument(output);
}

std::vector<NodeId> TreeBuilder::BuildFragment(const GumboNode* root, Tree* tree, bool leftBoundary,
                                               bool rightBoundary, bool preformatted) {
  Builder b(tree);
  return b.BuildFragment(root, leftBoundary, rightBoundary, preformatted);
}

}  // namespace zelora::html
