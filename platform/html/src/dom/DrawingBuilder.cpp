// The description of a page for drawing (html/view.h): the BODY's rendered text cut into blocks, runs of one
// style and objects, with each element's style from its tag's defaults and the cascade.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "Document.h"
#include "StyleSheet.h"
#include "html/view.h"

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

class DrawingBuilder {
 public:
  DrawingBuilder(Document* document, PageDrawing* out) : doc_(document), t_(document->tree()), out_(out) {}

  void Run(size_t maxUnits) {
    const RenderedText& text = doc_->BodyText();
    const NodeId body = text.Root();
    out_->version = t_.RenderVersion();
    size_t limit = std::min<size_t>(maxUnits, text.Length());
    // A cut never parts CR from LF.
    if (limit < text.Length() && limit > 0 && text.Raw()[limit - 1] == u'\r') --limit;
    out_->cut = limit < text.Length();
    out_->text.assign(text.Raw(), 0, limit);
    out_->blocks.clear();
    out_->runs.clear();
    out_->objects.clear();
    out_->styles.clear();
    out_->bodyZoom = 1;
    out_->background.clear();
    if (body == kNoNode) {
      out_->blocks.push_back(DrawBlock{});
      return;
    }
    body_ = body;
    out_->background = OwnValue(body, u"background-color");
    if (out_->background == u"transparent") out_->background.clear();
    if (auto zoom = doc_->styles().Cascaded(body, u"zoom")) {
      double n = 0;
      std::u16string_view unit;
      if (SplitNumber(*zoom, &n, &unit) && n > 0 && (unit.empty() || unit == u"%"))
        out_->bodyZoom = static_cast<float>(std::min(unit == u"%" ? n / 100 : n, 10.0));
    }
    bool blockPending = true;
    uint32_t blockStart = 0;
    text.ForEachPiece([&](uint32_t pos, uint32_t len, NodeId node, RenderedText::Piece piece) {
      if (pos >= limit) return;
      if (piece == RenderedText::Piece::kBreak) {
        if (blockPending && out_->blocks.empty()) AddBlock(0, kNoNode);
        blockPending = true;
        blockStart = pos + len;
        return;
      }
      const NodeId element = t_.IsElement(node) ? node : t_[node].parent;
      if (blockPending) {
        AddBlock(out_->blocks.empty() ? 0 : blockStart, element);
        blockPending = false;
      }
      const uint32_t end = std::min<uint32_t>(pos + len, static_cast<uint32_t>(limit));
      uint32_t style = StyleOf(piece == RenderedText::Piece::kObject ? StyleParent(element) : element);
      if (!out_->runs.empty() && out_->runs.back().end == pos && out_->runs.back().element == element &&
          out_->runs.back().style == style)
        out_->runs.back().end = end;
      else
        out_->runs.push_back(DrawRun{pos, end, style, element});
      if (piece == RenderedText::Piece::kObject) AddObject(pos, element);
    });
    if (out_->blocks.empty() || blockPending) AddBlock(out_->blocks.empty() ? 0 : blockStart, kNoNode);
  }

 private:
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
    DrawStyle s;
    if (e != body_) {
      s = out_->styles[StyleOf(StyleParent(e))];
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
    auto [at, added] = styleIndex_.emplace(std::move(key), static_cast<uint32_t>(out_->styles.size()));
    if (added) out_->styles.push_back(std::move(s));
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
      const float parent = e == body_ ? 16 : out_->styles[StyleOf(StyleParent(e))].sizePx;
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

  void AddBlock(uint32_t start, NodeId element) {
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
        if (item != lastItem_) {
          b.marker = Marker(item);
          lastItem_ = item;
        }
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
    out_->blocks.push_back(std::move(b));
  }

  std::u16string Marker(NodeId item) {
    NodeId list = t_[item].parent;
    if (list == kNoNode || t_.Tag(list) != kTagOL) return u"\u2022";
    long number = 1;
    if (auto start = t_.AttrText(list, kAttrStart)) {
      double n = 0;
      std::u16string_view unit;
      if (SplitNumber(*start, &n, &unit) && std::abs(n) < 1e9) number = static_cast<long>(n);
    }
    for (NodeId x = t_[list].first; x != kNoNode && x != item; x = t_[x].next)
      if (t_.IsElement(x) && t_.Tag(x) == kTagLI) ++number;
    std::string digits = std::to_string(number) + ".";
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
          bool on = st && st->checked >= 0 ? st->checked > 0 : t_.HasAttr(e, kAttrChecked);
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
          bool selected = st && st->selected >= 0 ? st->selected > 0 : t_.HasAttr(x, kAttrSelected);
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
    out_->objects.push_back(std::move(o));
  }

  Document* doc_;
  Tree& t_;
  PageDrawing* out_;
  NodeId body_ = kNoNode;
  NodeId lastItem_ = kNoNode;
  std::unordered_map<NodeId, uint32_t> styleOf_;
  std::unordered_map<std::u16string, uint32_t> styleIndex_;
};

HRESULT DescribePage(IHTMLDocument2* document, size_t maxUnits, PageDrawing* drawing) {
  Document* d = Document::From(document);
  if (!d || !drawing) return E_INVALIDARG;
  DrawingBuilder(d, drawing).Run(maxUnits);
  return S_OK;
}

}  // namespace zelora::html
