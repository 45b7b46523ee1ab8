// A page's node tree as text, and parser options that allocate from a parse's arena: for the checks that the tree
// built while the parser runs is the tree built from the parser's whole output (the DOM's tests and the
// differential fuzz target). Needs the page DOM's internal headers (zelhtml_internals).
#pragma once

#include <gumbo.h>

#include <string>

#include "GumboArena.h"
#include "Tree.h"

namespace zelora::test::html {

// The document in document order, one line a node: its depth, then the element's tag and attributes or the
// text's kind and text (trees whose nodes were made in another order list alike).
inline std::u16string Listing(const zelora::html::Tree& t) {
  using zelora::html::NodeId;
  using zelora::html::NodeKind;
  std::u16string out;
  for (NodeId x = t.Root(); x != zelora::html::kNoNode; x = t.Next(x, t.Root())) {
    size_t depth = 0;
    for (NodeId p = t[x].parent; p != zelora::html::kNoNode; p = t[p].parent) ++depth;
    for (char d : std::to_string(depth)) out.push_back(static_cast<char16_t>(d));
    if (t[x].kind != NodeKind::kElement) {
      out.append(t[x].kind == NodeKind::kText ? u" #text " : u" #comment ").append(t.Text(x)).append(u"\n");
      continue;
    }
    out.append(u" ").append(t.TagName(t[x].name));
    t.ForEachAttr(x, [&](std::u16string_view name, const zelora::html::AttrValue& v) {
      out.append(u" ").append(name).append(u"=").append(v.text);
    });
    out.append(u"\n");
  }
  return out;
}

inline GumboOptions OptionsFor(zelora::html::GumboArena* arena) {
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = &zelora::html::GumboArena::Allocate;
  options.deallocator = &zelora::html::GumboArena::Deallocate;
  options.userdata = arena;
  return options;
}

}  // namespace zelora::test::html
