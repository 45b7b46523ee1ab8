// CSS as far as the layer needs it: declaration blocks (inline styles) with the border and background
// shorthands expanded, and style sheets of rules with type, universal, class, id, attribute, :first-child
// and :link selectors joined by descendant, child and sibling combinators. Rules in @media blocks for
// screen or all apply; rules for other media do not; @import is collected for the loader. Anything the
// parser does not understand is skipped (a rule with a selector it cannot read is dropped, as CSS says); no
// input makes it fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelora::html {

struct Declaration {
  std::u16string property;  // CSS name in lower case ("border-left-style")
  std::u16string value;
  bool important = false;
};

// An element's inline style: its CSS declarations in order (one per property), and the names written to the
// style object that are not CSS properties.
struct StyleDeclarations {
  std::vector<Declaration> css;
  std::vector<Declaration> other;  // property: the name in lower case without '-'

  const Declaration* Find(std::u16string_view property) const;
  // Sets a CSS property (a shorthand sets its longhands); an empty value removes.
  void Set(std::u16string_view property, std::u16string_view value, bool important = false);
  bool Remove(std::u16string_view property);
  // The value of a CSS property as the style object reads it (shorthands composed from their longhands).
  std::u16string Get(std::u16string_view property) const;
  std::u16string CssText() const;
};

struct AttrSelector {
  enum Op : uint8_t { kExists, kEquals, kIncludes, kDashMatch, kPrefix, kSuffix, kSubstring };
  std::u16string name;  // lower case
  Op op = kExists;
  std::u16string value;
};

struct Compound {
  std::u16string tag;  // upper case; empty for any
  std::u16string id;
  std::vector<std::u16string> classes;
  std::vector<AttrSelector> attrs;
  bool firstChild = false;
  bool link = false;
  bool never = false;  // a state or pseudo-element the layer has not: matches nothing
};

struct Selector {
  // compounds[0] is the rightmost (the subject); combinators[i] joins compounds[i] to compounds[i + 1]:
  // ' ' descendant, '>' child, '+' adjacent sibling, '~' sibling.
  std::vector<Compound> compounds;
  std::vector<char> combinators;
  uint32_t specificity = 0;
};

struct Rule {
  Selector selector;
  uint32_t firstDeclaration = 0;
  uint32_t declarationCount = 0;
};

struct StyleSheet {
  std::vector<Rule> rules;
  std::vector<Declaration> declarations;
  std::vector<std::u16string> imports;  // addresses of @import rules that apply, as written
};

class Css {
 public:
  // The CSS name of a DOM or CSS property name ("borderLeftStyle", "border-left-style" and "BORDERLEFTSTYLE"
  // give "border-left-style"), or empty when it names no CSS property the layer knows.
  static std::u16string PropertyName(std::u16string_view name);
  // The key of a name that is not a CSS property: lower case without '-'.
  static std::u16string OtherKey(std::u16string_view name);
  static bool IsInherited(std::u16string_view property);
  // Parses a declaration block's content ("color: red; border: 1px solid") into declarations, shorthands
  // expanded, later ones replacing earlier ones of the same property unless those are !important.
  static void ParseDeclarations(std::u16string_view text, std::vector<Declaration>* out);
  static void ParseSheet(std::u16string_view text, StyleSheet* sheet);
  // Whether a media list ("screen, print") applies to the layer (empty, all or screen).
  static bool MediaApplies(std::u16string_view media);
  // Adds a declaration with its shorthand expanded.
  static void AddExpanded(std::u16string_view property, std::u16string_view value, bool important,
                          std::vector<Declaration>* out);
};

}  // namespace zelora::html
