// Builds a document's nodes from the HTML parser's tree, applying the old DOM's text rules (see html/dom.h):
// runs of white space become one blank, white space next to a block boundary is dropped, preformatted text
// keeps its white space with CR LF line breaks, raw text (SCRIPT, STYLE) is kept as written; adjacent text
// pieces become one node. Elements deeper than kMaxDepth levels are kept but take no children: what they
// held follows them as siblings. Comments are kept; the doctype and anything outside the root element are
// not. The walk is iterative, so no depth of tree exhausts the stack. Given the parse's arena, the walk gives
// each of the parser's nodes back to it once the node is read, so the parser's tree shrinks as ours grows.
#pragma once

#include <gumbo.h>

#include <string_view>
#include <vector>

#include "Tree.h"

namespace zelora::html {

class GumboArena;
class TextRunFolder;

class TreeBuilder {
 public:
  static constexpr uint32_t kMaxDepth = 512;

  // Fills an empty tree from a parsed document; the tree's root is its HTML element. markupBytes (the size of
  // the markup) guides the first size of the stores. With an arena (the parse's, after its EndParse), the
  // parser's nodes are given back to it as they are read.
  static void BuildDocument(const GumboOutput* output, size_t markupBytes, Tree* tree, GumboArena* arena);

  // Parses a document with the parser (whose options allocate from the arena) and fills an empty tree from it
  // as the parse goes: the blocks the parser has closed are built while it runs and their nodes given back to
  // the arena for its next ones, so that the parser's whole tree never exists; the rest is built once the parse
  // is over. The tree is the same as BuildDocument's. False when the parser gave nothing (the tree is empty).
  // Given the folder that folded the markup, each run's stand-in in the parser's text becomes its run.
  static bool ParseDocument(const GumboOptions& options, std::string_view markup, Tree* tree, GumboArena* arena,
                            TextRunFolder* runs = nullptr);

  // Makes detached nodes from the children of a parsed fragment's root and returns them in order. The
  // boundaries say whether the place they go has a block boundary before and after it; preformatted whether
  // it lies in preformatted text.
  static std::vector<NodeId> BuildFragment(const GumboNode* root, Tree* tree, bool leftBoundary,
                                           bool rightBoundary, bool preformatted);
};

// Collapses every run of white space (space, tab, CR, LF, FF) in UTF-8 text into one blank, appending UTF-16
// to out. lastWasSpace carries the state across pieces.
void AppendCollapsed(std::string_view utf8, std::u16string* out, bool* lastWasSpace);

}  // namespace zelora::html
