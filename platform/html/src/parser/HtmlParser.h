// From markup to nodes: decoding, the markup guard, the folding of long runs of text, the HTML5 parser (gumbo,
// whose structures stay inside this class and TreeBuilder) and the tree builder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Tree.h"

namespace zelora::html {

class HtmlParser {
 public:
  // Parses a page's bytes into an empty tree; charset receives the name of the encoding used.
  static void ParseDocument(std::string_view bytes, std::string_view transportCharset, Tree* tree,
                            std::string* charset);
  // Parses markup as the content of an element with the given tag; returns the new top-level nodes, detached.
  // left/right: whether the place they go has a block boundary before/after it; pre: preformatted text.
  static std::vector<NodeId> ParseFragment(std::u16string_view markup, uint16_t contextTag, Tree* tree, bool left,
                                           bool right, bool pre);

  // For benchmarks: called on this thread at the point of a parse where memory use is highest (the parser's
  // tree and the new nodes both alive).
  using PeakProbe = void (*)(void* context);
  static void SetPeakProbe(PeakProbe probe, void* context);
};

}  // namespace zelora::html
