#include "StyleSheet.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "Tree.h"

namespace zelora::html {

namespace {

constexpr const char16_t* kProperties[] = {
    u"azimuth", u"background", u"background-attachment", u"background-color", u"background-image",
    u"background-position", u"background-repeat", u"border", u"border-bottom", u"border-bottom-color",
    u"border-bottom-style", u"border-bottom-width", u"border-collapse", u"border-color", u"border-left",
    u"border-left-color", u"border-left-style", u"border-left-width", u"border-right", u"border-right-color",
    u"border-right-style", u"border-right-width", u"border-spacing", u"border-style", u"border-top",
    u"border-top-color", u"border-top-style", u"border-top-width", u"border-width", u"bottom", u"caption-side",
    u"clear", u"clip", u"color", u"content", u"counter-increment", u"counter-reset", u"cue", u"cue-after",
    u"cue-before", u"cursor", u"direction", u"display", u"elevation", u"empty-cells", u"float", u"font",
    u"font-family", u"font-size", u"font-style", u"font-variant", u"font-weight", u"height", u"left",
    u"letter-spacing", u"line-height", u"list-style", u"list-style-image", u"list-style-position",
    u"list-style-type", u"margin", u"margin-bottom", u"margin-left", u"margin-right", u"margin-top",
    u"max-height", u"max-width", u"min-height", u"min-width", u"opacity", u"orphans", u"outline",
    u"outline-color", u"outline-style", u"outline-width", u"overflow", u"overflow-x", u"overflow-y",
    u"padding", u"padding-bottom", u"padding-left", u"padding-right", u"padding-top", u"page-break-after",
    u"page-break-before", u"page-break-inside", u"pause", u"pause-after", u"pause-before", u"pitch",
    u"pitch-range", u"play-during", u"position", u"quotes", u"richness", u"right", u"speak", u"speak-header",
    u"speak-numeral", u"speak-punctuation", u"speech-rate", u"stress", u"table-layout", u"text-align",
    u"text-decoration", u"text-indent", u"text-transform", u"top", u"unicode-bidi", u"vertical-align",
    u"visibility", u"voice-family", u"volume", u"white-space", u"widows", u"width", u"word-spacing",
    u"word-wrap", u"z-index", u"zoom", u"filter", u"text-overflow", u"box-sizing", u"transform",
    u"transition", u"flex", u"flex-direction", u"flex-wrap", u"order", u"align-items", u"justify-content",
};

constexpr const char16_t* kInherited[] = {
    u"azimuth", u"border-collapse", u"border-spacing", u"caption-side", u"color", u"cursor", u"direction",
    u"elevation", u"empty-cells", u"font", u"font-family", u"font-size", u"font-style", u"font-variant",
    u"font-weight", u"letter-spacing", u"line-height", u"list-style", u"list-style-image",
    u"list-style-position", u"list-style-type", u"orphans", u"pitch", u"pitch-range", u"quotes", u"richness",
    u"speak", u"speak-header", u"speak-numeral", u"speak-punctuation", u"speech-rate", u"stress",
    u"text-align", u"text-indent", u"text-transform", u"visibility", u"voice-family", u"volume",
    u"white-space", u"widows", u"word-spacing", u"word-wrap",
};

constexpr const char16_t* kSides[] = {u"top", u"right", u"bottom", u"left"};

struct PropertyTable {
  std::unordered_map<std::u16string, std::u16string> bySquashed;
  NameMap<bool> inherited;
  PropertyTable() {
    for (const char16_t* p : kProperties) bySquashed.emplace(Css::OtherKey(p), p);
    bySquashed.emplace(u"cssfloat", u"float");
    bySquashed.emplace(u"stylefloat", u"float");
    for (const char16_t* p : kInherited) inherited.emplace(p, true);
  }
};

const PropertyTable& Properties() {
  static const PropertyTable t;
  return t;
}

bool IsCssSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

std::u16string_view TrimCss(std::u16string_view s) {
  while (!s.empty() && IsCssSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsCssSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Splits a value at top-level white space.
std::vector<std::u16string_view> Words(std::u16string_view v) {
  std::vector<std::u16string_view> out;
  size_t i = 0;
  while (i < v.size()) {
    while (i < v.size() && IsCssSpace(v[i])) ++i;
    if (i >= v.size()) break;
    size_t b = i;
    int depth = 0;
    char16_t quote = 0;
    while (i < v.size()) {
      char16_t c = v[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == u'"' || c == u'\'') {
        quote = c;
      } else if (c == u'(') {
        ++depth;
      } else if (c == u')') {
        if (depth) --depth;
      } else if (IsCssSpace(c) && depth == 0) {
        break;
      }
      ++i;
    }
    out.push_back(v.substr(b, i - b));
    if (out.size() > 64) break;
  }
  return out;
}

bool IsBorderStyle(std::u16string_view w) {
  std::u16string l = LowerAscii(w);
  return l == u"none" || l == u"hidden" || l == u"dotted" || l == u"dashed" || l == u"solid" ||
         l == u"double" || l == u"groove" || l == u"ridge" || l == u"inset" || l == u"outset";
}

bool IsWidth(std::u16string_view w) {
  std::u16string l = LowerAscii(w);
  if (l == u"thin" || l == u"medium" || l == u"thick") return true;
  char16_t c = w.empty() ? 0 : w[0];
  return (c >= u'0' && c <= u'9') || c == u'.' || c == u'+' || c == u'-';
}

bool IsNonColorBackgroundWord(std::u16string_view w) {
  std::u16string l = LowerAscii(w);
  if (l == u"none" || l == u"repeat" || l == u"no-repeat" || l == u"repeat-x" || l == u"repeat-y" ||
      l == u"scroll" || l == u"fixed" || l == u"top" || l == u"bottom" || l == u"left" || l == u"right" ||
      l == u"center" || l == u"local")
    return true;
  if (l.rfind(u"url(", 0) == 0 || l.find(u"gradient(") != std::u16string::npos) return true;
  return IsWidth(w) || l.find(u'%') != std::u16string::npos || l.find(u'/') != std::u16string::npos;
}

void Put(std::u16string_view property, std::u16string_view value, bool important, std::vector<Declaration>* out) {
  for (Declaration& d : *out) {
    if (d.property == property) {
      if (d.important && !important) return;
      d.value = std::u16string(value);
      d.important = important;
      return;
    }
  }
  out->push_back({std::u16string(property), std::u16string(value), important});
}

std::u16string SideProperty(int side, std::u16string_view what) {
  std::u16string r = u"border-";
  r += kSides[side];
  r += u"-";
  r += what;
  return r;
}

// ---- Sheet parsing ----

class Parser {
 public:
  Parser(std::u16string_view s, StyleSheet* sheet) : s_(s), sheet_(sheet) {}

  void Sheet(size_t end, int depth) {
    while (i_ < end) {
      SkipSpaceAndComments(end);
      if (i_ >= end) return;
      char16_t c = s_[i_];
      if (c == u'}') {
        ++i_;
        continue;
      }
      if (c == u'<' && s_.substr(i_, 4) == u"<!--") {
        i_ += 4;
        continue;
      }
      if (c == u'-' && s_.substr(i_, 3) == u"-->") {
        i_ += 3;
        continue;
      }
      if (c == u'@') {
        AtRule(end, depth);
      } else {
        StyleRule(end);
      }
    }
  }

 private:
  void SkipSpaceAndComments(size_t end) {
    while (i_ < end) {
      if (IsCssSpace(s_[i_])) {
        ++i_;
      } else if (s_[i_] == u'/' && i_ + 1 < end && s_[i_ + 1] == u'*') {
        size_t e = s_.find(u"*/", i_ + 2);
        i_ = e == std::u16string_view::npos ? end : e + 2;
      } else {
        break;
      }
    }
  }

  // Moves to the first top-level character of the set at or after i_ (or end); skips strings, comments and
  // bracketed parts.
  size_t FindTopLevel(size_t from, size_t end, std::u16string_view set) const {
    size_t i = from;
    int paren = 0, bracket = 0;
    while (i < end) {
      char16_t c = s_[i];
      if (c == u'"' || c == u'\'') {
        size_t e = i + 1;
        while (e < end && s_[e] != c && s_[e] != u'\n') e += (s_[e] == u'\\' ? 2 : 1);
        i = e + 1;
        continue;
      }
      if (c == u'/' && i + 1 < end && s_[i + 1] == u'*') {
        size_t e = s_.find(u"*/", i + 2);
        i = e == std::u16string_view::npos ? end : e + 2;
        continue;
      }
      if (c == u'\\') {
        i += 2;
        continue;
      }
      if (paren == 0 && bracket == 0 && set.find(c) != std::u16string_view::npos) return i;
      if (c == u'(') ++paren;
      else if (c == u')' && paren) --paren;
      else if (c == u'[') ++bracket;
      else if (c == u']' && bracket) --bracket;
      ++i;
    }
    return end;
  }

  // The end of the block whose '{' is at open (the position after its '}'), or end.
  size_t BlockEnd(size_t open, size_t end) const {
    int depth = 0;
    size_t i = open;
    while (i < end) {
      size_t p = FindTopLevel(i, end, u"{}");
      if (p >= end) return end;
      if (s_[p] == u'{') {
        ++depth;
      } else if (--depth == 0) {
        return p + 1;
      }
      i = p + 1;
    }
    return end;
  }

  void AtRule(size_t end, int depth) {
    size_t nameStart = i_ + 1;
    size_t p = nameStart;
    while (p < end && (s_[p] == u'-' || (s_[p] >= u'a' && s_[p] <= u'z') || (s_[p] >= u'A' && s_[p] <= u'Z'))) ++p;
    std::u16string name = LowerAscii(s_.substr(nameStart, p - nameStart));
    size_t stop = FindTopLevel(p, end, u"{;");
    if (stop >= end || s_[stop] == u';') {
      if (name == u"import") Import(s_.substr(p, stop - p));
      i_ = stop < end ? stop + 1 : end;
      return;
    }
    size_t blockEnd = BlockEnd(stop, end);
    if (name == u"media" && depth < 8 && Css::MediaApplies(TrimCss(s_.substr(p, stop - p)))) {
      size_t inner = blockEnd > stop + 1 && blockEnd <= end && s_[blockEnd - 1] == u'}' ? blockEnd - 1 : blockEnd;
      i_ = stop + 1;
      Sheet(inner, depth + 1);
    }
    i_ = blockEnd;
  }

  void Import(std::u16string_view prelude) {
    std::u16string_view p = TrimCss(prelude);
    std::u16string url;
    size_t rest = 0;
    if (p.size() >= 4 && LowerAscii(p.substr(0, 4)) == u"url(") {
      size_t close = p.find(u')');
      if (close == std::u16string_view::npos) return;
      std::u16string_view inner = TrimCss(p.substr(4, close - 4));
      if (!inner.empty() && (inner[0] == u'"' || inner[0] == u'\'') && inner.size() >= 2) inner = inner.substr(1, inner.size() - 2);
      url = std::u16string(inner);
      rest = close + 1;
    } else if (!p.empty() && (p[0] == u'"' || p[0] == u'\'')) {
      size_t close = p.find(p[0], 1);
      if (close == std::u16string_view::npos) return;
      url = std::u16string(p.substr(1, close - 1));
      rest = close + 1;
    } else {
      return;
    }
    if (!Css::MediaApplies(TrimCss(p.substr(rest)))) return;
    if (!url.empty() && sheet_->imports.size() < 32) sheet_->imports.push_back(url);
  }

  void StyleRule(size_t end) {
    size_t open = FindTopLevel(i_, end, u"{");
    if (open >= end) {
      i_ = end;
      return;
    }
    std::u16string_view prelude = s_.substr(i_, open - i_);
    size_t blockEnd = BlockEnd(open, end);
    size_t inner = blockEnd > open + 1 && s_[blockEnd - 1] == u'}' ? blockEnd - 1 : blockEnd;
    i_ = blockEnd;
    std::vector<Selector> selectors;
    if (!Selectors(prelude, &selectors)) return;
    std::vector<Declaration> decls;
    Css::ParseDeclarations(s_.substr(open + 1, inner - open - 1), &decls);
    if (decls.empty()) return;
    uint32_t first = static_cast<uint32_t>(sheet_->declarations.size());
    for (Declaration& d : decls) sheet_->declarations.push_back(std::move(d));
    for (Selector& sel : selectors) {
      Rule r;
      r.selector = std::move(sel);
      r.firstDeclaration = first;
      r.declarationCount = static_cast<uint32_t>(decls.size());
      sheet_->rules.push_back(std::move(r));
    }
  }

  static bool IsNameChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == u'_' || c >= 0x80;
  }

  // An identifier at s[i] (escapes taken as the escaped character); advances i.
  static std::u16string Ident(std::u16string_view s, size_t* i) {
    std::u16string r;
    while (*i < s.size()) {
      char16_t c = s[*i];
      if (c == u'\\' && *i + 1 < s.size()) {
        r.push_back(s[*i + 1]);
        *i += 2;
      } else if (IsNameChar(c)) {
        r.push_back(c);
        ++*i;
      } else {
        break;
      }
    }
    return r;
  }

  static bool Selectors(std::u16string_view prelude, std::vector<Selector>* out) {
    size_t start = 0;
    for (;;) {
      size_t comma = prelude.find(u',', start);
      std::u16string_view one = TrimCss(prelude.substr(start, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - start));
      Selector sel;
      if (one.empty() || !OneSelector(one, &sel)) return false;
      out->push_back(std::move(sel));
      if (comma == std::u16string_view::npos) break;
      start = comma + 1;
      if (out->size() > 256) return false;
    }
    return true;
  }

  static bool OneSelector(std::u16string_view s, Selector* sel) {
    std::vector<Compound> left;  // left to right
    std::vector<char> combinators;
    size_t i = 0;
    uint32_t a = 0, b = 0, c = 0;
    char pending = 0;
    while (i < s.size()) {
      bool space = false;
      while (i < s.size() && IsCssSpace(s[i])) {
        ++i;
        space = true;
      }
      if (i >= s.size()) break;
      char16_t ch = s[i];
      if (ch == u'>' || ch == u'+' || ch == u'~') {
        if (left.empty() || pending) return false;
        pending = static_cast<char>(ch);
        ++i;
        continue;
      }
      if (!left.empty()) {
        if (!pending && !space) return false;
        combinators.push_back(pending ? pending : ' ');
      } else if (pending) {
        return false;
      }
      pending = 0;
      Compound comp;
      bool any = false;
      if (ch == u'*') {
        ++i;
        any = true;
      } else if (IsNameChar(ch) || ch == u'\\') {
        comp.tag = UpperAscii(Ident(s, &i));
        ++c;
        any = true;
      }
      while (i < s.size() && !IsCssSpace(s[i]) && s[i] != u'>' && s[i] != u'+' && s[i] != u'~') {
        char16_t k = s[i];
        if (k == u'#') {
          ++i;
          comp.id = Ident(s, &i);
          if (comp.id.empty()) return false;
          ++a;
        } else if (k == u'.') {
          ++i;
          std::u16string cls = Ident(s, &i);
          if (cls.empty()) return false;
          comp.classes.push_back(std::move(cls));
          ++b;
        } else if (k == u'[') {
          size_t close = s.find(u']', i);
          if (close == std::u16string_view::npos) return false;
          if (!Attribute(s.substr(i + 1, close - i - 1), &comp)) return false;
          i = close + 1;
          ++b;
        } else if (k == u':') {
          ++i;
          bool element = false;
          if (i < s.size() && s[i] == u':') {
            ++i;
            element = true;
          }
          std::u16string name = LowerAscii(Ident(s, &i));
          if (i < s.size() && s[i] == u'(') return false;  // functional pseudo-classes are not supported
          if (element || name == u"before" || name == u"after" || name == u"first-line" ||
              name == u"first-letter" || name == u"selection") {
            comp.never = true;
            ++c;
          } else if (name == u"first-child") {
            comp.firstChild = true;
            ++b;
          } else if (name == u"link") {
            comp.link = true;
            ++b;
          } else if (name == u"visited" || name == u"hover" || name == u"active" || name == u"focus" ||
                     name == u"checked" || name == u"disabled" || name == u"enabled" || name == u"target") {
            comp.never = true;
            ++b;
          } else {
            return false;
          }
        } else {
          return false;
        }
        any = true;
      }
      if (!any) return false;
      left.push_back(std::move(comp));
      if (left.size() > 32) return false;
    }
    if (left.empty() || pending) return false;
    sel->compounds.assign(left.rbegin(), left.rend());
    sel->combinators.assign(combinators.rbegin(), combinators.rend());
    sel->specificity = (std::min(a, 255u) << 16) | (std::min(b, 255u) << 8) | std::min(c, 255u);
    return true;
  }

  static bool Attribute(std::u16string_view body, Compound* comp) {
    body = TrimCss(body);
    size_t i = 0;
    AttrSelector at;
    at.name = LowerAscii(Ident(body, &i));
    if (at.name.empty()) return false;
    while (i < body.size() && IsCssSpace(body[i])) ++i;
    if (i >= body.size()) {
      comp->attrs.push_back(std::move(at));
      return true;
    }
    char16_t op = body[i];
    if (op == u'=') {
      at.op = AttrSelector::kEquals;
      ++i;
    } else if (i + 1 < body.size() && body[i + 1] == u'=') {
      switch (op) {
        case u'~': at.op = AttrSelector::kIncludes; break;
        case u'|': at.op = AttrSelector::kDashMatch; break;
        case u'^': at.op = AttrSelector::kPrefix; break;
        case u'$': at.op = AttrSelector::kSuffix; break;
        case u'*': at.op = AttrSelector::kSubstring; break;
        default: return false;
      }
      i += 2;
    } else {
      return false;
    }
    std::u16string_view v = TrimCss(body.substr(i));
    if (v.size() >= 2 && (v[0] == u'"' || v[0] == u'\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
    // A trailing case flag (" i") is not supported: such a selector matches with case.
    at.value = std::u16string(v);
    comp->attrs.push_back(std::move(at));
    return true;
  }

  std::u16string_view s_;
  StyleSheet* sheet_;
  size_t i_ = 0;
};

}  // namespace

// ---- Css ----

std::u16string Css::OtherKey(std::u16string_view name) {
  std::u16string r;
  r.reserve(name.size());
  for (char16_t c : name) {
    if (c == u'-') continue;
    r.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c);
  }
  return r;
}

std::u16string Css::PropertyName(std::u16string_view name) {
  const auto& t = Properties().bySquashed;
  auto it = t.find(OtherKey(name));
  return it == t.end() ? std::u16string() : it->second;
}

bool Css::IsInherited(std::u16string_view property) {
  return Properties().inherited.find(property) != Properties().inherited.end();
}

bool Css::MediaApplies(std::u16string_view media) {
  media = TrimCss(media);
  if (media.empty()) return true;
  std::u16string l = LowerAscii(media);
  size_t start = 0;
  for (;;) {
    size_t comma = l.find(u',', start);
    std::u16string_view one = TrimCss(std::u16string_view(l).substr(start, comma == std::u16string::npos ? std::u16string::npos : comma - start));
    if (one.rfind(u"only ", 0) == 0) one.remove_prefix(5);
    one = TrimCss(one);
    size_t end = 0;
    while (end < one.size() && !IsCssSpace(one[end]) && one[end] != u'(') ++end;
    std::u16string_view type = one.substr(0, end);
    if (type == u"all" || type == u"screen" || (type.empty() && !one.empty() && one[0] == u'(')) return true;
    if (comma == std::u16string::npos) return false;
    start = comma + 1;
  }
}

void Css::AddExpanded(std::u16string_view propertyIn, std::u16string_view valueIn, bool important,
                      std::vector<Declaration>* out) {
  std::u16string property = LowerAscii(propertyIn);
  std::u16string_view value = TrimCss(valueIn);
  bool keyword = EqualsNoCase(value, u"inherit") || EqualsNoCase(value, u"initial");
  auto sides = [&](std::u16string_view what) {
    std::vector<std::u16string_view> w = Words(value);
    if (w.empty() || w.size() > 4) return;
    std::u16string_view v[4];
    v[0] = w[0];
    v[1] = w.size() > 1 ? w[1] : v[0];
    v[2] = w.size() > 2 ? w[2] : v[0];
    v[3] = w.size() > 3 ? w[3] : v[1];
    for (int s = 0; s < 4; ++s) Put(SideProperty(s, what), v[s], important, out);
  };
  auto sideAll = [&](int side) {
    std::u16string_view width = u"medium", style = u"none", color = u"currentcolor";
    if (keyword) {
      width = style = color = value;
    } else {
      for (std::u16string_view w : Words(value)) {
        if (IsBorderStyle(w))
          style = w;
        else if (IsWidth(w))
          width = w;
        else
          color = w;
      }
    }
    Put(SideProperty(side, u"width"), width, important, out);
    Put(SideProperty(side, u"style"), style, important, out);
    Put(SideProperty(side, u"color"), color, important, out);
  };
  if (property == u"border") {
    for (int s = 0; s < 4; ++s) sideAll(s);
  } else if (property == u"border-top") {
    sideAll(0);
  } else if (property == u"border-right") {
    sideAll(1);
  } else if (property == u"border-bottom") {
    sideAll(2);
  } else if (property == u"border-left") {
    sideAll(3);
  } else if (property == u"border-width") {
    sides(u"width");
  } else if (property == u"border-style") {
    sides(u"style");
  } else if (property == u"border-color") {
    sides(u"color");
  } else if (property == u"background") {
    std::u16string_view color = u"transparent";
    if (keyword) {
      color = value;
    } else {
      for (std::u16string_view w : Words(value))
        if (!IsNonColorBackgroundWord(w)) color = w;
    }
    Put(u"background-color", color, important, out);
  } else {
    Put(property, value, important, out);
  }
}

void Css::ParseDeclarations(std::u16string_view text, std::vector<Declaration>* out) {
  size_t i = 0;
  while (i < text.size()) {
    // One declaration up to a top-level ';'.
    size_t e = i;
    int paren = 0;
    char16_t quote = 0;
    while (e < text.size()) {
      char16_t c = text[e];
      if (quote) {
        if (c == u'\\') ++e;
        else if (c == quote) quote = 0;
      } else if (c == u'"' || c == u'\'') {
        quote = c;
      } else if (c == u'(') {
        ++paren;
      } else if (c == u')') {
        if (paren) --paren;
      } else if (c == u';' && paren == 0) {
        break;
      }
      ++e;
    }
    std::u16string_view one = text.substr(i, e - i);
    i = e + 1;
    // Comments inside a declaration are dropped.
    std::u16string clean;
    for (size_t k = 0; k < one.size(); ++k) {
      if (one[k] == u'/' && k + 1 < one.size() && one[k + 1] == u'*') {
        size_t c = one.find(u"*/", k + 2);
        if (c == std::u16string_view::npos) break;
        k = c + 1;
        continue;
      }
      clean.push_back(one[k]);
    }
    std::u16string_view d = TrimCss(clean);
    size_t colon = d.find(u':');
    if (colon == std::u16string_view::npos) continue;
    std::u16string_view name = TrimCss(d.substr(0, colon));
    std::u16string_view value = TrimCss(d.substr(colon + 1));
    if (name.empty()) continue;
    bool important = false;
    size_t bang = value.rfind(u'!');
    if (bang != std::u16string_view::npos && EqualsNoCase(TrimCss(value.substr(bang + 1)), u"important")) {
      important = true;
      value = TrimCss(value.substr(0, bang));
    }
    if (value.empty()) continue;
    AddExpanded(name, value, important, out);
    if (out->size() > 4096) return;
  }
}

void Css::ParseSheet(std::u16string_view text, StyleSheet* sheet) {
  Parser p(text, sheet);
  p.Sheet(text.size(), 0);
}

// ---- StyleDeclarations ----

const Declaration* StyleDeclarations::Find(std::u16string_view property) const {
  for (const Declaration& d : css)
    if (d.property == property) return &d;
  return nullptr;
}

bool StyleDeclarations::Remove(std::u16string_view property) {
  std::vector<std::u16string> names;
  if (property == u"border") {
    for (int s = 0; s < 4; ++s)
      for (const char16_t* w : {u"width", u"style", u"color"}) names.push_back(SideProperty(s, w));
  } else if (property == u"border-width" || property == u"border-style" || property == u"border-color") {
    std::u16string_view what = property.substr(7);
    for (int s = 0; s < 4; ++s) names.push_back(SideProperty(s, what));
  } else if (property.size() > 7 && property.substr(0, 7) == u"border-" &&
             property.find(u'-', 7) == std::u16string_view::npos) {
    int side = -1;
    for (int s = 0; s < 4; ++s)
      if (property.substr(7) == kSides[s]) side = s;
    if (side >= 0)
      for (const char16_t* w : {u"width", u"style", u"color"}) names.push_back(SideProperty(side, w));
  } else if (property == u"background") {
    names.push_back(u"background-color");
  }
  if (names.empty()) names.emplace_back(property);
  bool any = false;
  for (const std::u16string& n : names) {
    auto it = std::find_if(css.begin(), css.end(), [&](const Declaration& d) { return d.property == n; });
    if (it != css.end()) {
      css.erase(it);
      any = true;
    }
  }
  return any;
}

void StyleDeclarations::Set(std::u16string_view property, std::u16string_view value, bool important) {
  if (TrimCss(value).empty()) {
    Remove(property);
    return;
  }
  std::vector<Declaration> added;
  Css::AddExpanded(property, value, important, &added);
  for (Declaration& d : added) {
    auto it = std::find_if(css.begin(), css.end(), [&](const Declaration& x) { return x.property == d.property; });
    if (it != css.end())
      *it = std::move(d);
    else
      css.push_back(std::move(d));
  }
}

std::u16string StyleDeclarations::Get(std::u16string_view property) const {
  auto value = [&](const std::u16string& p) -> std::u16string {
    const Declaration* d = Find(p);
    return d ? d->value : std::u16string();
  };
  auto four = [&](std::u16string_view what) -> std::u16string {
    std::u16string v[4];
    for (int s = 0; s < 4; ++s) {
      v[s] = value(SideProperty(s, what));
      if (v[s].empty()) return {};
    }
    if (v[0] == v[1] && v[1] == v[2] && v[2] == v[3]) return v[0];
    return v[0] + u" " + v[1] + u" " + v[2] + u" " + v[3];
  };
  auto side = [&](int s) -> std::u16string {
    std::u16string w = value(SideProperty(s, u"width")), st = value(SideProperty(s, u"style")),
                   c = value(SideProperty(s, u"color"));
    std::u16string r;
    for (const std::u16string* p : {&w, &st, &c}) {
      if (p->empty()) continue;
      if (!r.empty()) r.push_back(u' ');
      r += *p;
    }
    return r;
  };
  if (property == u"border-width") return four(u"width");
  if (property == u"border-style") return four(u"style");
  if (property == u"border-color") return four(u"color");
  if (property == u"border") {
    std::u16string s0 = side(0);
    for (int s = 1; s < 4; ++s)
      if (side(s) != s0) return {};
    return s0;
  }
  for (int s = 0; s < 4; ++s)
    if (property == std::u16string(u"border-") + kSides[s]) return side(s);
  if (property == u"background") return value(u"background-color");
  return value(std::u16string(property));
}

std::u16string StyleDeclarations::CssText() const {
  std::u16string r;
  for (const Declaration& d : css) {
    if (!r.empty()) r += u"; ";
    r += d.property;
    r += u": ";
    r += d.value;
    if (d.important) r += u" !important";
  }
  return r;
}

}  // namespace zelora::html
