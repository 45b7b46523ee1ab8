// Tag and attribute names known to every document, with what the layer needs to know about each tag.
// Known names have fixed ids (the same in every document); a document gives the names it meets beyond these
// ids of its own from kTagCount/kAttrCount on (see Tree).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zelora::html {

// A map from names to values that is searched with a view, making no string. Names are short: an inline
// hash over their characters costs less than the general string hash.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view name) const noexcept {
    uint64_t h = 14695981039346656037ull;
    for (char16_t c : name) h = (h ^ c) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};
template <class V>
using NameMap = std::unordered_map<std::u16string, V, NameHash, std::equal_to<>>;

// Tags the layer's code refers to by id; every other tag gumbo knows follows them (see Names::TagCount).
enum KnownTag : uint16_t {
  kTagA, kTagABBR, kTagACRONYM, kTagADDRESS, kTagAPPLET, kTagAREA, kTagARTICLE, kTagASIDE, kTagB, kTagBASE,
  kTagBASEFONT, kTagBGSOUND, kTagBIG, kTagBLOCKQUOTE, kTagBODY, kTagBR, kTagBUTTON, kTagCAPTION, kTagCENTER,
  kTagCITE, kTagCODE, kTagCOL, kTagCOLGROUP, kTagDD, kTagDEL, kTagDETAILS, kTagDFN, kTagDIALOG, kTagDIR,
  kTagDIV, kTagDL, kTagDT, kTagEM, kTagEMBED, kTagFIELDSET, kTagFIGCAPTION, kTagFIGURE, kTagFONT, kTagFOOTER,
  kTagFORM, kTagFRAME, kTagFRAMESET, kTagH1, kTagH2, kTagH3, kTagH4, kTagH5, kTagH6, kTagHEAD, kTagHEADER,
  kTagHGROUP, kTagHR, kTagHTML, kTagI, kTagIFRAME, kTagIMG, kTagINPUT, kTagINS, kTagISINDEX, kTagKBD,
  kTagKEYGEN, kTagLABEL, kTagLEGEND, kTagLI, kTagLINK, kTagLISTING, kTagMAIN, kTagMAP, kTagMARQUEE, kTagMENU,
  kTagMETA, kTagNAV, kTagNOBR, kTagNOEMBED, kTagNOFRAMES, kTagNOSCRIPT, kTagOBJECT, kTagOL, kTagOPTGROUP,
  kTagOPTION, kTagP, kTagPARAM, kTagPLAINTEXT, kTagPRE, kTagQ, kTagRB, kTagRP, kTagRT, kTagRTC, kTagRUBY,
  kTagS, kTagSAMP, kTagSCRIPT, kTagSECTION, kTagSELECT, kTagSMALL, kTagSOURCE, kTagSPAN, kTagSTRIKE,
  kTagSTRONG, kTagSTYLE, kTagSUB, kTagSUMMARY, kTagSUP, kTagTABLE, kTagTBODY, kTagTD, kTagTEMPLATE,
  kTagTEXTAREA, kTagTFOOT, kTagTH, kTagTHEAD, kTagTITLE, kTagTR, kTagTRACK, kTagTT, kTagU, kTagUL, kTagVAR,
  kTagWBR, kTagXMP, kTagSVG, kTagMATH,
  kTagListed  // the number of tags above
};

// Attributes the layer's code refers to by id.
enum KnownAttr : uint16_t {
  kAttrId, kAttrClass, kAttrStyle, kAttrHref, kAttrSrc, kAttrAlt, kAttrTitle, kAttrName, kAttrType, kAttrValue,
  kAttrLang, kAttrFor, kAttrTabindex, kAttrDisabled, kAttrReadonly, kAttrChecked, kAttrSelected,
  kAttrMultiple, kAttrAction, kAttrMethod, kAttrEnctype, kAttrTarget, kAttrAccesskey, kAttrUsemap, kAttrIsmap,
  kAttrRowspan, kAttrColspan, kAttrHeaders, kAttrAbbr, kAttrScope, kAttrSummary, kAttrStart, kAttrContent,
  kAttrHttpEquiv, kAttrCharset, kAttrLongdesc, kAttrHidden, kAttrLabel, kAttrSize, kAttrMaxlength, kAttrData,
  kAttrRel, kAttrMedia, kAttrCite, kAttrForm, kAttrOnchange, kAttrOnclick, kAttrCodetype, kAttrCode,
  kAttrOpen, kAttrListed
};

// How a tag takes part in the user-agent style sheet and in the old DOM's text rules.
enum class Display : uint8_t { kInline, kBlock, kListItem, kTable, kTableCaption, kTableRowGroup,
                               kTableHeaderGroup, kTableFooterGroup, kTableRow, kTableCell, kTableColumn,
                               kTableColumnGroup, kInlineBlock, kNone };

struct TagInfo {
  std::u16string_view name;  // upper case
  Display display;           // in the user-agent sheet
  bool whitespaceBoundary;   // white space next to it is dropped (blocks, BR, the head's elements)
  bool preformatted;         // PRE, XMP, LISTING, PLAINTEXT, TEXTAREA
  bool rawText;              // SCRIPT, STYLE ...: text kept as written
  bool isVoid;               // no content and no end tag
};

class Names {
 public:
  // All tags with fixed ids: the listed ones, then the other tags of the HTML parser.
  static uint16_t TagCount();
  static const TagInfo& Tag(uint16_t id);  // id < TagCount()
  // The fixed id of an upper- or lower-case tag name, or -1.
  static int FindTag(std::u16string_view name);
  // The fixed id of a tag of the HTML parser (its GumboTag value), or -1 when the parser does not know it.
  static int FromParserTag(int gumboTag);
  // The parser's tag value for one of our ids (GUMBO_TAG_UNKNOWN when it has none).
  static int ToParserTag(uint16_t id);

  static uint16_t AttrCount();
  static std::u16string_view Attr(uint16_t id);  // lower case
  static int FindAttr(std::u16string_view lowerName);
  // Attributes of HTML (stored as text when written with another type).
  static bool IsHtmlAttribute(uint16_t id);
  // Whether an attribute name (lower case) names an event handler: "on" and more.
  static bool IsEventHandler(std::u16string_view lowerName) {
    return lowerName.size() > 2 && lowerName.substr(0, 2) == u"on";
  }

  // The display keyword of a Display value ("block" ...).
  static std::u16string_view DisplayName(Display d);
};

}  // namespace zelora::html
