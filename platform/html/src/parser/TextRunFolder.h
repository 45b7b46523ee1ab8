// Takes long runs of plain text out of the HTML parser's way. The parser reads text a character at a time (a
// token, a buffer append and a tree step for each), which is most of a text-heavy page's parse; yet a run of
// text builds the same tree whether the parser reads it whole or reads in its place a stand-in of two
// private-use characters, as long as both begin with a character that is not white space and hold nothing
// that the tokenizer treats otherwise than as text. So the markup is given to the parser with each long run
// replaced by its stand-in, and the tree builder puts the run back where its stand-in landed.
//
// Runs are looked for in the text between tags, outside comments, character references and the raw text of
// SCRIPT, STYLE, TITLE and the like, as the tokenizer reads them; a run holds only characters the parser
// passes through unchanged: printable ASCII but for '<', '>' and '&', tab and line feed, and well-formed UTF-8
// beyond ASCII but for control characters, noncharacters and the private-use area. It starts and ends with a
// letter, a digit or a character beyond ASCII, so that wherever the tokenizer reads it as text of any kind (a
// comment, a script, a CDATA section) it leaves the tokenizer's state as the run would. The one place where
// a stand-in would not give the run's tree is inside a tag, where this pass's reading of the markup could
// differ from the tokenizer's (in foreign content, say): every stand-in must come back as text, and when one
// does not, the markup is parsed again as it stands. Nothing is folded in a page with frames (their text is
// dropped) or one that holds private-use characters itself, written or as references, as the stand-ins must
// be the only ones.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelora::html {

class TextRunFolder {
 public:
  static constexpr size_t kMinRun = 8;        // bytes; shorter runs are left in place
  static constexpr size_t kStandInBytes = 6;  // two private-use characters of three bytes

  // Folds the markup's long runs into *folded (the markup with stand-ins); false, with *folded untouched, when
  // nothing is folded. The markup must outlive this folder.
  bool Fold(std::string_view markup, std::string* folded);

  bool Empty() const { return runs_.empty(); }
  size_t MarkupBytes() const { return markup_.size(); }

  // Where the next stand-in in the parser's text starts, at or after `from`; npos when there is none.
  size_t FindStandIn(std::string_view text, size_t from) const;
  // The run whose stand-in starts at text[at] (as FindStandIn found it), now come back; empty when it names
  // no run.
  std::string_view Take(std::string_view text, size_t at);
  // Whether every run has come back as text.
  bool AllTaken() const { return takenCount_ == runs_.size(); }

 private:
  bool Foldable(std::string_view markup) const;
  size_t SkipMarkup(size_t at, bool* stop) const;
  size_t SkipTag(size_t at) const;
  size_t SkipComment(size_t at) const;
  size_t SkipRawText(size_t at, std::string_view name, bool* stop) const;
  void FoldText(size_t from, size_t to, std::string* folded, size_t* copied);
  size_t AllowedAt(size_t at, bool* anchor) const;

  std::string_view markup_;
  std::vector<std::pair<uint32_t, uint32_t>> runs_;  // offset and length in the markup
  std::vector<bool> taken_;
  size_t takenCount_ = 0;
};

}  // namespace zelora::html
