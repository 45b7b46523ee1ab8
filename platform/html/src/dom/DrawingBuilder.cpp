// The description of a page for drawing (html/view.h): the BODY's rendered text cut into blocks, runs of one
// style and objects, with each element's style from its tag's defaults and the cascade.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Document.h"
#include "StyleSheet.h"
#include "html/view.h"
#include "zelora/verify.h"

namespace zelora::html {

namespace {

constexpr float kMinFontPx = 1;
constexpr float kMaxFontPx = 400;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The leading number of a CSS value and the rest (its unit); false when it starts with no number.
bool SplitNumber(std::u16string_view v, double* number, std::u16string_view* unit) {
  size_t i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == u'-' || v[i] == u'+')) negative = v[i++] == u'-';
  double n = 0;
  bool any = false;
  for (; i < v.size() && IsDigit(v[i]); ++i, any = true) n = n * 10 + (v[i] - u'0');
  if (i < v.size() && v[i] == u'.') {
    double scale = 0.1;
    for (++i; i < v.size() && IsDigit(v[i]); ++i, any = true, scale /= 10) n += (v[i] - u'0') * scale;
  }
  if (!any) return false;
  *number = negative ? -n : n;
  *unit = v.substr(i);
  while (!unit->empty() && unit->front() == u' ') unit->remove_prefix(1);
  return true;
}

// A font size in pixels from a CSS value, relative ones against the parent's size; 0 when it cannot be read.
float FontSizePx(std::u16string_view v, float parent) {
  static const std::pair<std::u16string_view, float> kKeywords[] = {
      {u"xx-small", 9}, {u"x-small", 10}, {u"small", 13}, {u"medium", 16},
      {u"large", 18},   {u"x-large", 24}, {u"xx-large", 32}};
  for (const auto& [name, px] : kKeywords)
    if (v == name) return px;
  if (v == u"smaller") return parent / 1.2f;
  if (v == u"larger") return parent * 1.2f;
  double n = 0;
  std::u16string_view unit;
  if (!SplitNumber(v, &n, &unit) || n <= 0) return 0;
  double px = 0;
  if (unit == u"px" || unit.empty()) px = n;
  else if (unit == u"pt") px = n * 4 / 3;
  else if (unit == u"pc") px = n * 16;
  else if (unit == u"em") px = n * parent;
  else if (unit == u"ex") px = n * parent / 2;
  else if (unit == u"%") px = n * parent / 100;
  else if (unit == u"in") px = n * 96;
  else if (unit == u"cm") px = n * 96 / 2.54;
  else if (unit == u"mm") px = n * 96 / 25.4;
  else return 0;
  return static_cast<float>(std::clamp(px, double{kMinFontPx}, double{kMaxFontPx}));
}

bool HasWord(std::u16string_view v, std::u16string_view word) { return v.find(word) != std::u16string_view::npos; }

std::u16string FirstFamily(std::u16string_view v) {
  size_t comma = v.find(u',');
  std::u16string_view f = v.substr(0, comma);
  while (!f.empty() && (f.front() == u' ' || f.front() == u'"' || f.front() == u'\'')) f.remove_prefix(1);
  while (!f.empty() && (f.back() == u' ' || f.back() == u'"' || f.back() == u'\'')) f.remove_suffix(1);
  return std::u16string(f);
}

}  // namespace

// The description behind a PageDescriber: the text and its pieces as they were when it was made, and what
// it learned of the page's elements (their styles, the numbers of list items) as stretches were described.
class DrawingBuilder {
 public:
  DrawingBuilder(Document* document, size_t maxUnits) : doc_(document), t_(document->tree()) {
    const RenderedText& text = doc_->BodyText();
    const NodeId body = text.Root();
    page_.version = t_.RenderVersion();
    size_t limit = std::min<size_t>(maxUnits, text.Length());
    // A cut never parts CR from LF.
    if (limit < text.Length() && limit > 0 && text.Raw()[limit - 1] == u'\r') --limit;
    page_.cut = limit < text.Length();
    page_.text.assign(text.Raw(), 0, limit);
    text.ForEachPiece([&](uint32_t pos, uint32_t len, NodeId node, RenderedText::Piece piece) {
      if (pos >= limit) return;
      pieces_.push_back(Piece{pos, std::min<uint32_t>(len, static_cast<uint32_t>(limit - pos)), node, piece});
      if (piece == RenderedText::Piece::kBreak) breaks_.push_back(pos);
    });
    if (body == kNoNode) return;
    body_ = body;
    page_.background = OwnValue(body, u"background-color");
    if (page_.background == u"transparent") page_.background.clear();
    if (auto zoom = doc_->styles().Cascaded(body, u"zoom")) {
      double n = 0;
      std::u16string_view unit;
      if (SplitNumber(*zoom, &n, &unit) && n > 0 && (unit.empty() || unit == u"%"))
        page_.bodyZoom = static_cast<float>(std::min(unit == u"%" ? n / 100 : n, 10.0));
    }
  }

  const PageDrawing& Page() const { return page_; }
  const std::vector<uint32_t>& Breaks() const { return breaks_; }
  NodeId Body() const { return body_; }

  void Describe(uint32_t from, uint32_t to, DrawPart* part) {
    part_ = part;
    part->runs.clear();
    part->blocks.clear();
    part->objects.clear();
    to = std::min<uint32_t>(to, static_cast<uint32_t>(page_.text.size()));
    // The first piece that reaches past `from`.
    size_t i = std::upper_bound(pieces_.begin(), pieces_.end(), from,
                                [](uint32_t p, const Piece& piece) { return p < piece.pos; }) - pieces_.begin();
    if (i > 0 && pieces_[i - 1].pos + pieces_[i - 1].len > from) --i;
    // A stretch that begins just after a break (or at the text's start) begins a block; else it goes on with
    // the block the piece at its start lies in.
    bool blockPending = from == 0 || (i > 0 && pieces_[i - 1].kind == RenderedText::Piece::kBreak &&
                                      pieces_[i - 1].pos + pieces_[i - 1].len == from);
    uint32_t blockStart = from;
    bool first = true;
    if (body_ != kNoNode) {
      for (; i < pieces_.size() && pieces_[i].pos < to; ++i) {
        const Piece& p = pieces_[i];
        const uint32_t pos = std::max(p.pos, from);
        if (p.kind == RenderedText::Piece::kBreak) {
          if (part->blocks.empty()) AddBlock(from, kNoNode, kFirstLine);
          blockPending = true;
          blockStart = p.pos + p.len;
          first = false;
          continue;
        }
        // Text the page took out since (its script changes it while the drawing is measured) has no parent
        // any more: it is drawn in the BODY's style.
        NodeId element = t_.IsElement(p.node) ? p.node : t_[p.node].parent;
        if (element == kNoNode) element = body_;
        if (blockPending || first) {
          AddBlock(part->blocks.empty() ? from : blockStart, element, blockPending ? BlockLine(i) : kLaterLine);
          blockPending = false;
        }
        first = false;
        const uint32_t end = std::min<uint32_t>(p.pos + p.len, to);
        uint32_t style = StyleOf(p.kind == RenderedText::Piece::kObject ? StyleParent(element) : element);
        if (!part->runs.empty() && part->runs.back().end == pos && part->runs.back().element == element &&
            part->runs.back().style == style)
          part->runs.back().end = end;
        else
          part->runs.push_back(DrawRun{pos, end, style, element});
        if (p.kind == RenderedText::Piece::kObject) AddObject(pos, element);
      }
    }
    if (part->blocks.empty() || blockPending) AddBlock(part->blocks.empty() ? from : blockStart, kNoNode, kFirstLine);
    part_ = nullptr;
  }

  const std::vector<DrawStyle>& Styles() const { return styles_; }

 private:
  struct Piece {
    uint32_t pos;
    uint32_t len;
    NodeId node;
    RenderedText::Piece kind;
  };
  // Whether a block's line is the first of its list item (which shows the item's marker).
  enum LineOfItem : uint8_t { kFirstLine, kLaterLine, kAskItem };

  // Whether the block that begins with piece i may be the first line of a list item: not when the text
  // before it (past the breaks between) lies in the same item, which AddBlock asks through kAskItem.
  LineOfItem BlockLine(size_t i) {
    previousText_ = kNoNode;
    // Runs of empty lines are looked through for a while: a marker shown twice on a hostile page is harmless.
    for (size_t k = i, steps = 0; k > 0 && steps < 64; ++steps) {
      const Piece& before = pieces_[--k];
      if (before.kind != RenderedText::Piece::kBreak) {
        previousText_ = before.node;
        break;
      }
    }
    return kAskItem;
  }

  NodeId StyleParent(NodeId e) const {
    NodeId p = t_[e].parent;
    return e == body_ || p == kNoNode || !t_.IsElement(p) ? body_ : p;
  }

  // A property's value when the element sets it itself (not only inherits it); empty otherwise.
  std::u16string OwnValue(NodeId e, std::u16string_view property) {
    auto v = doc_->styles().Cascaded(e, property);
    if (!v) return {};
    if (e != body_ && Css::IsInherited(property)) {
      auto pv = doc_->styles().Cascaded(StyleParent(e), property);
      if (pv && *pv == *v) return {};
    }
    return *v;
  }

  uint32_t StyleOf(NodeId e) {
    auto it = styleOf_.find(e);
    if (it != styleOf_.end()) return it->second;
    // Each style builds on its parent's: the elements above e whose styles are not known yet are styled from
    // the top down, so that no depth of page (a script can nest elements without end) runs the stack out.
    std::vector<NodeId> unstyled{e};
    for (NodeId x = e; x != body_;) {
      x = StyleParent(x);
      if (styleOf_.count(x)) break;
      unstyled.push_back(x);
    }
    uint32_t style = 0;
    for (auto x = unstyled.rbegin(); x != unstyled.rend(); ++x) style = StyleBelowParent(*x);
    return style;
  }

  // The style of e, whose parent's style is known.
  uint32_t StyleBelowParent(NodeId e) {
    DrawStyle s;
    if (e != body_) {
      s = styles_[StyleOf(StyleParent(e))];
      s.background.clear();
    }
    ApplyTag(e, &s);
    ApplyCascade(e, &s);
    // Styles are shared: a page of many elements has few styles.
    std::u16string key = s.family + u'\x1f' + s.color + u'\x1f' + s.background + u'\x1f';
    float size = s.sizePx;
    key.append(reinterpret_cast<const char16_t*>(&size), sizeof size / sizeof(char16_t));
    key += static_cast<char16_t>(s.bold | s.italic << 1 | s.underline << 2 | s.strike << 3 | s.fixed << 4 |
                                 s.link << 5);
    auto [at, added] = styleIndex_.emplace(std::move(key), static_cast<uint32_t>(styles_.size()));
    if (added) styles_.push_back(std::move(s));
    styleOf_.emplace(e, at->second);
    return at->second;
  }

  void ApplyTag(NodeId e, DrawStyle* s) {
    switch (t_.Tag(e)) {
      case kTagH1: case kTagH2: case kTagH3: case kTagH4: case kTagH5: case kTagH6: {
        static constexpr float kScale[] = {2.0f, 1.5f, 1.17f, 1.0f, 0.83f, 0.67f};
        s->sizePx *= kScale[t_.Tag(e) - kTagH1];
        s->bold = true;
        break;
      }
      case kTagB: case kTagSTRONG: case kTagTH: case kTagDT: case kTagCAPTION: case kTagLEGEND:
        s->bold = true;
        break;
      case kTagI: case kTagEM: case kTagCITE: case kTagVAR: case kTagDFN: case kTagADDRESS:
        s->italic = true;
        break;
      case kTagU: case kTagINS:
        s->underline = true;
        break;
      case kTagS: case kTagSTRIKE: case kTagDEL:
        s->strike = true;
        break;
      case kTagPRE: case kTagCODE: case kTagTT: case kTagKBD: case kTagSAMP: case kTagXMP: case kTagLISTING:
      case kTagPLAINTEXT:
        s->fixed = true;
        break;
      case kTagSMALL: case kTagSUB: case kTagSUP:
        s->sizePx /= 1.2f;
        break;
      case kTagBIG:
        s->sizePx *= 1.2f;
        break;
      case kTagA:
        if (t_.HasAttr(e, kAttrHref)) {
          s->link = true;
          s->underline = true;
          s->color = u"#0000ee";
        }
        break;
      default: break;
    }
  }

  void ApplyCascade(NodeId e, DrawStyle* s) {
    std::u16string v = OwnValue(e, u"font-size");
    if (!v.empty()) {
      const float parent = e == body_ ? 16 : styles_[StyleOf(StyleParent(e))].sizePx;
      if (float px = FontSizePx(v, parent); px > 0) s->sizePx = px;
    }
    v = OwnValue(e, u"font-family");
    if (!v.empty()) {
      s->family = FirstFamily(v);
      s->fixed = s->family == u"monospace";
      if (s->fixed || s->family == u"serif" || s->family == u"sans-serif") s->family.clear();
    }
    v = OwnValue(e, u"font-weight");
    if (!v.empty()) {
      double n = 0;
      std::u16string_view unit;
      if (v == u"bold" || v == u"bolder") s->bold = true;
      else if (v == u"normal" || v == u"lighter") s->bold = false;
      else if (SplitNumber(v, &n, &unit)) s->bold = n >= 600;
    }
    v = OwnValue(e, u"font-style");
    if (!v.empty()) s->italic = v == u"italic" || v == u"oblique";
    v = OwnValue(e, u"text-decoration");
    if (!v.empty()) {
      s->underline = HasWord(v, u"underline");
      s->strike = HasWord(v, u"line-through");
    }
    v = OwnValue(e, u"color");
    if (!v.empty()) s->color = v;
    v = OwnValue(e, u"background-color");
    if (!v.empty() && v != u"transparent") s->background = v;
  }

  void AddBlock(uint32_t start, NodeId element, LineOfItem line) {
    DrawBlock b;
    b.start = start;
    NodeId block = kNoNode;
    for (NodeId x = element; x != kNoNode && x != body_ && t_.IsElement(x); x = t_[x].parent) {
      uint16_t tag = t_.Tag(x);
      if (tag < Names::TagCount() && Names::Tag(tag).whitespaceBoundary && tag != kTagBR) {
        block = x;
        break;
      }
    }
    if (block != kNoNode) {
      b.element = block;
      const uint16_t tag = t_.Tag(block);
      if (tag >= kTagH1 && tag <= kTagH6) {
        b.kind = DrawBlockKind::kHeading;
        b.level = static_cast<uint8_t>(tag - kTagH1 + 1);
      } else if (tag == kTagTD || tag == kTagTH) {
        b.kind = DrawBlockKind::kTableCell;
      } else if (tag == kTagPRE || tag == kTagXMP || tag == kTagLISTING || tag == kTagPLAINTEXT) {
        b.kind = DrawBlockKind::kPreformatted;
      }
      // Lists and quotes count their nesting; a list item's marker goes on its first line only.
      NodeId item = tag == kTagLI ? block : t_.Ancestor(block, kTagLI);
      uint8_t lists = 0, quotes = 0;
      for (NodeId x = block; x != kNoNode && x != body_; x = t_[x].parent) {
        uint16_t at = t_.Tag(x);
        if (at == kTagUL || at == kTagOL || at == kTagDIR || at == kTagMENU || at == kTagDL) ++lists;
        if (at == kTagBLOCKQUOTE) ++quotes;
      }
      if (item != kNoNode && t_.Contains(body_, item)) {
        b.kind = DrawBlockKind::kListItem;
        // The marker goes on the item's first line only: not when the text before lies in the item too.
        const bool later = line == kLaterLine ||
                           (line == kAskItem && previousText_ != kNoNode && t_.Contains(item, previousText_));
        if (!later) b.marker = Marker(item);
      } else if (quotes > 0 && b.kind == DrawBlockKind::kParagraph) {
        b.kind = DrawBlockKind::kQuote;
      }
      b.level = b.kind == DrawBlockKind::kHeading ? b.level : static_cast<uint8_t>(std::min(lists + quotes, 20));
      std::u16string align = doc_->styles().Value(block, u"text-align");
      if (align.empty() || align == u"start") {
        int id = t_.FindAttrId(u"align");
        align = id >= 0 ? LowerAscii(t_.AttrView(block, static_cast<uint32_t>(id))) : std::u16string();
      }
      if (t_.Ancestor(block, kTagCENTER) != kNoNode && align.empty()) align = u"center";
      b.align = align == u"center" ? 1 : align == u"right" ? 2 : 0;
    }
    part_->blocks.push_back(std::move(b));
  }

  std::u16string Marker(NodeId item) {
    NodeId list = t_[item].parent;
    if (list == kNoNode || t_.Tag(list) != kTagOL) return u"\u2022";
    // The items of a list are numbered all at once, the first time one of them is drawn.
    auto known = itemNumbers_.find(item);
    if (known == itemNumbers_.end() && numberedLists_.insert(list).second) {
      long number = 1;
      if (auto start = t_.AttrText(list, kAttrStart)) {
        double n = 0;
        std::u16string_view unit;
        if (SplitNumber(*start, &n, &unit) && std::abs(n) < 1e9) number = static_cast<long>(n);
      }
      for (NodeId x = t_[list].first; x != kNoNode; x = t_[x].next)
        if (t_.IsElement(x) && t_.Tag(x) == kTagLI) itemNumbers_.emplace(x, number++);
      known = itemNumbers_.find(item);
    }
    std::string digits = std::to_string(known != itemNumbers_.end() ? known->second : 1) + ".";
    return std::u16string(digits.begin(), digits.end());
  }

  void AddObject(uint32_t pos, NodeId e) {
    DrawObject o;
    o.pos = pos;
    o.element = e;
    switch (t_.Tag(e)) {
      case kTagIMG:
        o.label = std::u16string(t_.AttrView(e, kAttrAlt));
        break;
      case kTagINPUT: {
        std::u16string type = LowerAscii(t_.AttrView(e, kAttrType));
        o.field = true;
        if (type == u"checkbox" || type == u"radio") {
          ElementState* st = t_.FindState(e);
          bool on = st && st->ExtrasOrNone().checked >= 0 ? st->ExtrasOrNone().checked > 0 : t_.HasAttr(e, kAttrChecked);
          o.label = on ? u"X" : u" ";
        } else if (type == u"password") {
          o.label.assign(RenderedText::ValueOf(doc_, e).size(), u'*');
        } else {
          o.label = RenderedText::ValueOf(doc_, e);
          if (o.label.empty() && (type == u"submit" || type == u"reset" || type == u"button"))
            o.label = type == u"reset" ? u"Reset" : type == u"submit" ? u"Submit" : u"";
        }
        break;
      }
      case kTagSELECT: {
        o.field = true;
        NodeId chosen = kNoNode;
        for (NodeId x = t_.Next(e, e); x != kNoNode; x = t_.Next(x, e)) {
          if (!t_.IsElement(x) || t_.Tag(x) != kTagOPTION) continue;
          ElementState* st = t_.FindState(x);
          bool selected = st && st->ExtrasOrNone().selected >= 0 ? st->ExtrasOrNone().selected > 0 : t_.HasAttr(x, kAttrSelected);
          if (chosen == kNoNode || selected) chosen = x;
          if (selected) break;
        }
        if (chosen != kNoNode)
          for (NodeId x = t_.Next(chosen, chosen); x != kNoNode; x = t_.Next(x, chosen))
            if (t_[x].kind == NodeKind::kText) o.label += t_.Text(x);
        break;
      }
      case kTagBUTTON:
        o.field = true;
        for (NodeId x = t_.Next(e, e); x != kNoNode; x = t_.Next(x, e))
          if (t_[x].kind == NodeKind::kText) o.label += t_.Text(x);
        break;
      case kTagTEXTAREA:
        break;  // the unit after its value
      default:
        o.label = std::u16string(t_.AttrView(e, kAttrTitle));
        if (o.label.empty()) o.label = std::u16string(t_.AttrView(e, kAttrName));
        break;
    }
    // Labels are one line of modest length.
    if (o.label.size() > 200) o.label.resize(200);
    std::replace_if(o.label.begin(), o.label.end(), [](char16_t c) { return c < 0x20; }, u' ');
    part_->objects.push_back(std::move(o));
  }

  Document* doc_;
  Tree& t_;
  PageDrawing page_;
  std::vector<Piece> pieces_;
  std::vector<uint32_t> breaks_;
  NodeId body_ = kNoNode;
  DrawPart* part_ = nullptr;         // the stretch being described
  NodeId previousText_ = kNoNode;    // the node of the text before the block AddBlock is asked for
  std::vector<DrawStyle> styles_;
  std::unordered_map<NodeId, uint32_t> styleOf_;
  std::unordered_map<std::u16string, uint32_t> styleIndex_;
  std::unordered_set<NodeId> numberedLists_;
  std::unordered_map<NodeId, long> itemNumbers_;
};

PageDescriber::PageDescriber(IHTMLDocument2* document, size_t maxUnits) : document_(document) {
  Document* d = Document::From(document);
  ZELORA_VERIFY(d);
  builder_ = std::make_unique<DrawingBuilder>(d, maxUnits);
}

PageDescriber::~PageDescriber() = default;

const PageDrawing& PageDescriber::Page() const { return builder_->Page(); }
const std::vector<uint32_t>& PageDescriber::Breaks() const { return builder_->Breaks(); }
ElementKey PageDescriber::Body() const { return builder_->Body() == kNoNode ? kNoElement : builder_->Body(); }
void PageDescriber::Describe(uint32_t from, uint32_t to, DrawPart* part) { builder_->Describe(from, to, part); }
const std::vector<DrawStyle>& PageDescriber::Styles() const { return builder_->Styles(); }

HRESULT DescribePage(IHTMLDocument2* document, size_t maxUnits, PageDrawing* drawing) {
  if (!Document::From(document) || !drawing) return E_INVALIDARG;
  PageDescriber describer(document, maxUnits);
  *drawing = describer.Page();
  DrawPart part;
  describer.Describe(0, static_cast<uint32_t>(drawing->text.size()), &part);
  drawing->runs = std::move(part.runs);
  drawing->blocks = std::move(part.blocks);
  drawing->objects = std::move(part.objects);
  drawing->styles = describer.Styles();
  return S_OK;
}

}  // namespace zelora::html
