#include "Names.h"

#include <gumbo.h>

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "zelora/verify.h"

namespace zelora::html {

namespace {

using D = Display;

struct Listed {
  const char16_t* name;
  Display display;
  bool boundary;
  bool pre;
  bool raw;
  bool isVoid;
};

// In KnownTag order. display: the HTML 4 user-agent sheet (HEAD, SCRIPT, STYLE, TITLE, META and LINK are not
// displayed); boundary: white space next to the element is dropped.
constexpr Listed kListed[] = {
    {u"A", D::kInline, false, false, false, false},
    {u"ABBR", D::kInline, false, false, false, false},
    {u"ACRONYM", D::kInline, false, false, false, false},
    {u"ADDRESS", D::kBlock, true, false, false, false},
    {u"APPLET", D::kInline, false, false, false, false},
    {u"AREA", D::kInline, false, false, false, true},
    {u"ARTICLE", D::kBlock, true, false, false, false},
    {u"ASIDE", D::kBlock, true, false, false, false},
    {u"B", D::kInline, false, false, false, false},
    {u"BASE", D::kInline, true, false, false, true},
    {u"BASEFONT", D::kInline, false, false, false, true},
    {u"BGSOUND", D::kInline, false, false, false, true},
    {u"BIG", D::kInline, false, false, false, false},
    {u"BLOCKQUOTE", D::kBlock, true, false, false, false},
    {u"BODY", D::kBlock, true, false, false, false},
    {u"BR", D::kInline, true, false, false, true},
    {u"BUTTON", D::kInlineBlock, false, false, false, false},
    {u"CAPTION", D::kTableCaption, true, false, false, false},
    {u"CENTER", D::kBlock, true, false, false, false},
    {u"CITE", D::kInline, false, false, false, false},
    {u"CODE", D::kInline, false, false, false, false},
    {u"COL", D::kTableColumn, true, false, false, true},
    {u"COLGROUP", D::kTableColumnGroup, true, false, false, false},
    {u"DD", D::kBlock, true, false, false, false},
    {u"DEL", D::kInline, false, false, false, false},
    {u"DETAILS", D::kBlock, true, false, false, false},
    {u"DFN", D::kInline, false, false, false, false},
    {u"DIALOG", D::kBlock, true, false, false, false},
    {u"DIR", D::kBlock, true, false, false, false},
    {u"DIV", D::kBlock, true, false, false, false},
    {u"DL", D::kBlock, true, false, false, false},
    {u"DT", D::kBlock, true, false, false, false},
    {u"EM", D::kInline, false, false, false, false},
    {u"EMBED", D::kInline, false, false, false, true},
    {u"FIELDSET", D::kBlock, true, false, false, false},
    {u"FIGCAPTION", D::kBlock, true, false, false, false},
    {u"FIGURE", D::kBlock, true, false, false, false},
    {u"FONT", D::kInline, false, false, false, false},
    {u"FOOTER", D::kBlock, true, false, false, false},
    {u"FORM", D::kBlock, true, false, false, false},
    {u"FRAME", D::kBlock, true, false, false, true},
    {u"FRAMESET", D::kBlock, true, false, false, false},
    {u"H1", D::kBlock, true, false, false, false},
    {u"H2", D::kBlock, true, false, false, false},
    {u"H3", D::kBlock, true, false, false, false},
    {u"H4", D::kBlock, true, false, false, false},
    {u"H5", D::kBlock, true, false, false, false},
    {u"H6", D::kBlock, true, false, false, false},
    {u"HEAD", D::kNone, true, false, false, false},
    {u"HEADER", D::kBlock, true, false, false, false},
    {u"HGROUP", D::kBlock, true, false, false, false},
    {u"HR", D::kBlock, true, false, false, true},
    {u"HTML", D::kBlock, true, false, false, false},
    {u"I", D::kInline, false, false, false, false},
    {u"IFRAME", D::kInline, false, false, true, false},
    {u"IMG", D::kInline, false, false, false, true},
    {u"INPUT", D::kInlineBlock, false, false, false, true},
    {u"INS", D::kInline, false, false, false, false},
    {u"ISINDEX", D::kBlock, true, false, false, true},
    {u"KBD", D::kInline, false, false, false, false},
    {u"KEYGEN", D::kInlineBlock, false, false, false, true},
    {u"LABEL", D::kInline, false, false, false, false},
    {u"LEGEND", D::kBlock, true, false, false, false},
    {u"LI", D::kListItem, true, false, false, false},
    {u"LINK", D::kNone, true, false, false, true},
    {u"LISTING", D::kBlock, true, true, false, false},
    {u"MAIN", D::kBlock, true, false, false, false},
    {u"MAP", D::kInline, false, false, false, false},
    {u"MARQUEE", D::kInlineBlock, false, false, false, false},
    {u"MENU", D::kBlock, true, false, false, false},
    {u"META", D::kNone, true, false, false, true},
    {u"NAV", D::kBlock, true, false, false, false},
    {u"NOBR", D::kInline, false, false, false, false},
    {u"NOEMBED", D::kInline, false, false, true, false},
    {u"NOFRAMES", D::kNone, true, false, true, false},
    {u"NOSCRIPT", D::kBlock, true, false, false, false},
    {u"OBJECT", D::kInline, false, false, false, false},
    {u"OL", D::kBlock, true, false, false, false},
    {u"OPTGROUP", D::kBlock, true, false, false, false},
    {u"OPTION", D::kBlock, true, false, false, false},
    {u"P", D::kBlock, true, false, false, false},
    {u"PARAM", D::kInline, false, false, false, true},
    {u"PLAINTEXT", D::kBlock, true, true, false, false},
    {u"PRE", D::kBlock, true, true, false, false},
    {u"Q", D::kInline, false, false, false, false},
    {u"RB", D::kInline, false, false, false, false},
    {u"RP", D::kInline, false, false, false, false},
    {u"RT", D::kInline, false, false, false, false},
    {u"RTC", D::kInline, false, false, false, false},
    {u"RUBY", D::kInline, false, false, false, false},
    {u"S", D::kInline, false, false, false, false},
    {u"SAMP", D::kInline, false, false, false, false},
    {u"SCRIPT", D::kNone, false, false, true, false},
    {u"SECTION", D::kBlock, true, false, false, false},
    {u"SELECT", D::kInlineBlock, false, false, false, false},
    {u"SMALL", D::kInline, false, false, false, false},
    {u"SOURCE", D::kInline, false, false, false, true},
    {u"SPAN", D::kInline, false, false, false, false},
    {u"STRIKE", D::kInline, false, false, false, false},
    {u"STRONG", D::kInline, false, false, false, false},
    {u"STYLE", D::kNone, true, false, true, false},
    {u"SUB", D::kInline, false, false, false, false},
    {u"SUMMARY", D::kBlock, true, false, false, false},
    {u"SUP", D::kInline, false, false, false, false},
    {u"TABLE", D::kTable, true, false, false, false},
    {u"TBODY", D::kTableRowGroup, true, false, false, false},
    {u"TD", D::kTableCell, true, false, false, false},
    {u"TEMPLATE", D::kNone, true, false, false, false},
    {u"TEXTAREA", D::kInlineBlock, false, true, false, false},
    {u"TFOOT", D::kTableFooterGroup, true, false, false, false},
    {u"TH", D::kTableCell, true, false, false, false},
    {u"THEAD", D::kTableHeaderGroup, true, false, false, false},
    {u"TITLE", D::kNone, true, false, false, false},
    {u"TR", D::kTableRow, true, false, false, false},
    {u"TRACK", D::kInline, false, false, false, true},
    {u"TT", D::kInline, false, false, false, false},
    {u"U", D::kInline, false, false, false, false},
    {u"UL", D::kBlock, true, false, false, false},
    {u"VAR", D::kInline, false, false, false, false},
    {u"WBR", D::kInline, false, false, false, true},
    {u"XMP", D::kBlock, true, true, false, false},
    {u"SVG", D::kInline, false, false, false, false},
    {u"MATH", D::kInline, false, false, false, false},
};
static_assert(sizeof(kListed) / sizeof(kListed[0]) == kTagListed, "the tag table must follow KnownTag");

constexpr const char16_t* kListedAttrs[] = {
    u"id", u"class", u"style", u"href", u"src", u"alt", u"title", u"name", u"type", u"value", u"lang", u"for",
    u"tabindex", u"disabled", u"readonly", u"checked", u"selected", u"multiple", u"action", u"method",
    u"enctype", u"target", u"accesskey", u"usemap", u"ismap", u"rowspan", u"colspan", u"headers", u"abbr",
    u"scope", u"summary", u"start", u"content", u"http-equiv", u"charset", u"longdesc", u"hidden", u"label",
    u"size", u"maxlength", u"data", u"rel", u"media", u"cite", u"form", u"onchange", u"onclick", u"codetype",
    u"code", u"open",
};
static_assert(sizeof(kListedAttrs) / sizeof(kListedAttrs[0]) == kAttrListed,
              "the attribute table must follow KnownAttr");

// Further attributes of HTML, so that a value written to them is kept as text.
constexpr const char16_t* kOtherHtmlAttrs[] = {
    u"accept", u"accept-charset", u"align", u"alink", u"archive", u"autocomplete", u"axis", u"background",
    u"bgcolor", u"border", u"cellpadding", u"cellspacing", u"char", u"charoff", u"classid", u"clear",
    u"codebase", u"color", u"cols", u"compact", u"coords", u"datetime", u"declare", u"defer", u"dir", u"face",
    u"frame", u"frameborder", u"height", u"hspace", u"language", u"link", u"marginheight", u"marginwidth",
    u"nohref", u"noresize", u"noshade", u"nowrap", u"placeholder", u"profile", u"prompt", u"rev", u"rows",
    u"rules", u"scheme", u"scrolling", u"shape", u"span", u"standby", u"text", u"valign", u"valuetype",
    u"version", u"vlink", u"vspace", u"width", u"wrap",
};

struct Tables {
  std::vector<TagInfo> tags;
  std::vector<std::u16string> tagNames;  // storage for names of the parser's further tags
  std::unordered_map<std::u16string, uint16_t> tagIds;
  std::vector<int> fromParser;  // GumboTag -> id
  std::vector<int> toParser;    // id -> GumboTag
  std::vector<std::u16string_view> attrs;
  NameMap<uint16_t> attrIds;
  size_t htmlAttrCount = 0;
  // The attribute ids again, in an open-addressed table searched with a short inline hash: attribute names
  // are looked up on every attribute read.
  static constexpr size_t kSlots = 1024;  // a power of two, well above the number of names
  static constexpr uint16_t kEmpty = 0xFFFF;
  std::array<uint16_t, kSlots> attrSlots{};

  static size_t SlotHash(std::u16string_view name) { return NameHash{}(name) & (kSlots - 1); }

  Tables() {
    tagNames.reserve(GUMBO_TAG_UNKNOWN);
    for (uint16_t i = 0; i < kTagListed; ++i) {
      const Listed& l = kListed[i];
      tags.push_back({l.name, l.display, l.boundary, l.pre, l.raw, l.isVoid});
      tagIds.emplace(std::u16string(l.name), i);
    }
    fromParser.assign(GUMBO_TAG_LAST + 1, -1);
    for (int t = 0; t < GUMBO_TAG_UNKNOWN; ++t) {
      const char* n = gumbo_normalized_tagname(static_cast<GumboTag>(t));
      if (!n || !*n) continue;
      std::u16string upper;
      for (const char* c = n; *c; ++c) upper.push_back(static_cast<char16_t>(*c >= 'a' && *c <= 'z' ? *c - 32 : *c));
      auto it = tagIds.find(upper);
      if (it == tagIds.end()) {
        tagNames.push_back(upper);
        uint16_t id = static_cast<uint16_t>(tags.size());
        tags.push_back({tagNames.back(), Display::kInline, false, false, false, false});
        it = tagIds.emplace(upper, id).first;
      }
      fromParser[t] = it->second;
    }
    toParser.assign(tags.size(), GUMBO_TAG_UNKNOWN);
    for (int t = 0; t < GUMBO_TAG_UNKNOWN; ++t)
      if (fromParser[t] >= 0 && toParser[fromParser[t]] == GUMBO_TAG_UNKNOWN) toParser[fromParser[t]] = t;
    for (const char16_t* a : kListedAttrs) {
      attrIds.emplace(std::u16string(a), static_cast<uint16_t>(attrs.size()));
      attrs.push_back(a);
    }
    for (const char16_t* a : kOtherHtmlAttrs) {
      if (attrIds.count(a)) continue;
      attrIds.emplace(std::u16string(a), static_cast<uint16_t>(attrs.size()));
      attrs.push_back(a);
    }
    htmlAttrCount = attrs.size();
    attrSlots.fill(kEmpty);
    for (size_t id = 0; id < attrs.size(); ++id) {
      size_t slot = SlotHash(attrs[id]);
      while (attrSlots[slot] != kEmpty) slot = (slot + 1) & (kSlots - 1);
      attrSlots[slot] = static_cast<uint16_t>(id);
    }
  }

  int FindAttr(std::u16string_view name) const {
    for (size_t slot = SlotHash(name);; slot = (slot + 1) & (kSlots - 1)) {
      const uint16_t id = attrSlots[slot];
      if (id == kEmpty) return -1;
      if (attrs[id] == name) return id;
    }
  }
};

const Tables& T() {
  static const Tables tables;
  return tables;
}

}  // namespace

uint16_t Names::TagCount() { return static_cast<uint16_t>(T().tags.size()); }

const TagInfo& Names::Tag(uint16_t id) { return T().tags[id]; }

int Names::FindTag(std::u16string_view name) {
  if (name.empty() || name.size() > 64) return -1;
  char16_t buf[64];
  for (size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    buf[i] = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  }
  auto it = T().tagIds.find(std::u16string(buf, name.size()));
  return it == T().tagIds.end() ? -1 : it->second;
}

int Names::FromParserTag(int gumboTag) {
  if (gumboTag < 0 || gumboTag >= static_cast<int>(T().fromParser.size())) return -1;
  return T().fromParser[gumboTag];
}

int Names::ToParserTag(uint16_t id) { return id < T().toParser.size() ? T().toParser[id] : GUMBO_TAG_UNKNOWN; }

uint16_t Names::AttrCount() { return static_cast<uint16_t>(T().attrs.size()); }

std::u16string_view Names::Attr(uint16_t id) { return T().attrs[id]; }

int Names::FindAttr(std::u16string_view lowerName) {
  return T().FindAttr(lowerName);
}

bool Names::IsHtmlAttribute(uint16_t id) { return id < T().htmlAttrCount; }

std::u16string_view Names::DisplayName(Display d) {
  switch (d) {
    case Display::kInline: return u"inline";
    case Display::kBlock: return u"block";
    case Display::kListItem: return u"list-item";
    case Display::kTable: return u"table";
    case Display::kTableCaption: return u"table-caption";
    case Display::kTableRowGroup: return u"table-row-group";
    case Display::kTableHeaderGroup: return u"table-header-group";
    case Display::kTableFooterGroup: return u"table-footer-group";
    case Display::kTableRow: return u"table-row";
    case Display::kTableCell: return u"table-cell";
    case Display::kTableColumn: return u"table-column";
    case Display::kTableColumnGroup: return u"table-column-group";
    case Display::kInlineBlock: return u"inline-block";
    case Display::kNone: return u"none";
  }
  ZELORA_UNREACHABLE();
}

}  // namespace zelora::html
