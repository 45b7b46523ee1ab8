#include "HtmlParser.h"

#include <gumbo.h>

#include <optional>

#include "Decoder.h"
#include "GumboArena.h"
#include "MarkupGuard.h"
#include "TextRunFolder.h"
#include "TreeBuilder.h"

namespace zelora::html {

namespace {

constexpr size_t kMaxMarkup = size_t{1} << 30;

thread_local HtmlParser::PeakProbe tProbe = nullptr;
thread_local void* tProbeContext = nullptr;

GumboOptions OptionsFor(GumboArena* arena) {
  GumboOptions o = kGumboDefaultOptions;
  o.allocator = &GumboArena::Allocate;
  o.deallocator = &GumboArena::Deallocate;
  o.userdata = arena;
  o.max_errors = 0;  // parse errors are not kept
  return o;
}

}  // namespace

void HtmlParser::SetPeakProbe(PeakProbe probe, void* context) {
  tProbe = probe;
  tProbeContext = context;
}

void HtmlParser::ParseDocument(std::string_view bytes, std::string_view transportCharset, Tree* tree,
                               std::string* charset) {
  Decoder::Result decoded;
  Decoder::Decode(bytes, transportCharset, &decoded);
  if (charset) *charset = decoded.charset;
  // The parser takes at most 4 GB, and the node store counts text with 32 bits: a longer page is cut.
  std::string_view markup = decoded.utf8;
  if (markup.size() > kMaxMarkup) markup = markup.substr(0, kMaxMarkup);
  // Long runs of text go round the parser, which reads text a character at a time, and the guard then reads the
  // folded markup, the smaller: the runs stay where they are in the decoded text, so no copy of the whole page
  // is made beside it. Should a run not come back as text, the markup is guarded and parsed again as it stands.
  TextRunFolder runs;
  std::optional<GumboArena> arena;
  bool built = false, done = false;
  {
    std::string folded, guarded;
    if (runs.Fold(markup, &folded)) {
      std::string_view text = folded;
      if (MarkupGuard::Apply(folded, &guarded)) text = guarded;
      if (text.size() > kMaxMarkup) text = text.substr(0, kMaxMarkup);
      built = TreeBuilder::ParseDocument(OptionsFor(&arena.emplace()), text, tree, &*arena, &runs);
      done = built && runs.AllTaken();
      if (!done) tree->Reset();
    }
  }
  if (!done) {
    arena.reset();
    std::string guarded;
    std::string_view text = markup;
    if (MarkupGuard::Apply(markup, &guarded)) {
      text = guarded;
      std::string().swap(decoded.storage);
    }
    if (text.size() > kMaxMarkup) text = text.substr(0, kMaxMarkup);
    built = TreeBuilder::ParseDocument(OptionsFor(&arena.emplace()), text, tree, &*arena);
  }
  if (tProbe) tProbe(tProbeContext);
  tree->Trim();
  // The arena frees the parser's tree; gumbo_destroy_output is not needed.
  if (!built) {
    NodeId root = tree->NewElement(kTagHTML);
    tree->Append(root, tree->NewElement(kTagHEAD));
    tree->Append(root, tree->NewElement(kTagBODY));
    tree->SetRoot(root);
  }
}

std::vector<NodeId> HtmlParser::ParseFragment(std::u16string_view markup, uint16_t contextTag, Tree* tree,
                                              bool left, bool right, bool pre) {
  std::string utf8 = Utf16ToUtf8(markup);
  std::string guarded;
  std::string_view text = utf8;
  if (text.size() > kMaxMarkup) text = text.substr(0, kMaxMarkup);
  if (MarkupGuard::Apply(text, &guarded)) text = guarded;
  GumboArena arena;
  GumboOptions options = OptionsFor(&arena);
  int context = Names::ToParserTag(contextTag);
  if (context == GUMBO_TAG_UNKNOWN || context == GUMBO_TAG_HTML) context = GUMBO_TAG_BODY;
  options.fragment_context = static_cast<GumboTag>(context);
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  GumboOutput* output = gumbo_parse_with_options(&options, text.data(), text.size());
  if (!output || !output->root) return {};
  return TreeBuilder::BuildFragment(output->root, tree, left, right, pre);
}

}  // namespace zelora::html
