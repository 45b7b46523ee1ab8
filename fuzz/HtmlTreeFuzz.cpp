// The page tree built while the HTML parser runs against the tree built from the parser's whole output, on any
// markup: the two must be the same node for node. The input is repeated into a page of 16-64 KB (its first
// byte picks the size), so that the parse's arena grows several times and blocks are built and their memory
// handed back to the parser mid-parse, with whatever misnesting the input holds across those points.
#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "GumboArena.h"
#include "Tree.h"
#include "TreeBuilder.h"
#include "testsupport/ParsedTreeListing.h"

namespace {

using zelora::html::GumboArena;
using zelora::html::Tree;
using zelora::html::TreeBuilder;
using zelora::test::html::Listing;
using zelora::test::html::OptionsFor;

void ReportFirstDifference(const std::u16string& built, const std::u16string& expected) {
  size_t at = 0;
  while (at < built.size() && at < expected.size() && built[at] == expected[at]) ++at;
  size_t line = static_cast<size_t>(std::count(expected.begin(), expected.begin() + static_cast<long>(at), u'\n'));
  std::fprintf(stderr, "The tree built during the parse differs from the whole parse's at node %zu (of %zu / %zu)\n",
               line, static_cast<size_t>(std::count(built.begin(), built.end(), u'\n')),
               static_cast<size_t>(std::count(expected.begin(), expected.end(), u'\n')));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t target = (16u << 10) * (1u + data[0] % 4u);
  std::string_view unit(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string page;
  page.reserve(target + unit.size());
  while (page.size() < target) page.append(unit);

  Tree expected;
  {
    GumboArena arena;
    GumboOptions options = OptionsFor(&arena);
    GumboOutput* output = gumbo_parse_with_options(&options, page.data(), page.size());
    if (!output) return 0;
    TreeBuilder::BuildDocument(output, page.size(), &expected, /*arena=*/nullptr);
  }
  GumboArena arena;
  Tree built;
  if (!TreeBuilder::ParseDocument(OptionsFor(&arena), page, &built, &arena)) __builtin_trap();
  const std::u16string a = Listing(built), b = Listing(expected);
  if (a != b) {
    ReportFirstDifference(a, b);
    __builtin_trap();
  }
  return 0;
}
