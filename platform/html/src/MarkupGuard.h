// Keeps hostile markup from making the HTML parser slow: a quick pass over the text, before the parser,
// that follows tags roughly as the parser will (raw text of SCRIPT, STYLE and the like, comments, the usual
// implied end tags) and changes the markup in two cases only:
// - a tag with more than kMaxAttributes attributes loses the ones after that number;
// - an element that would open more than kMaxDepth levels deep is closed right after its start tag, so that
//   what follows it becomes its sibling instead of its content, as browsers cap the depth of their trees.
// Ordinary pages come through unchanged (the pass copies nothing then). The tree builder caps the depth of
// the tree again, exactly, since this pass only estimates it.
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
