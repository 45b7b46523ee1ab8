// Keeps hostile markup from making the HTML parser slow: a quick pass over the text, before the parser,
// that follows tags roughly as the parser will (raw text of SCRIPT, STYLE and the like, comments, the usual
// implied end tags) and changes the markup in three cases:
// - a tag with more than kMaxAttributes attributes loses the ones after that number;
// - an element that would open more than kMaxDepth levels deep is closed right after its start tag, so that
//   what follows it becomes its sibling instead of its content, as browsers cap the depth of their trees;
// - white space alone between two tags of which one is a block boundary's (</p> and <p>, </tr> and <tr> ...)
//   is left out when no PRE or LISTING is open: the DOM makes no node of it (see TreeBuilder), so the parser
//   need not build one (this makes parsing an indented page markedly faster and smaller).
// The tree builder caps the depth of the tree again, exactly, since this pass only estimates it.
#pragma once

#include <string>
#include <string_view>

namespace zelora::html {

class MarkupGuard {
 public:
  static constexpr size_t kMaxDepth = 512;
  static constexpr size_t kMaxAttributes = 256;

  // Returns true and the changed markup in out when the markup had to be changed.
  static bool Apply(std::string_view markup, std::string* out);
};

}  // namespace zelora::html
