// The cascade of one document: which declaration wins for each property of an element, from the
// user-agent defaults, the author sheets (STYLE elements and linked sheets, in document order, with their
// @imports) and the inline style, by importance, origin, specificity and order; inheritance for the
// inherited properties. Results are cached per element until the document changes.
#pragma once

#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "NodeAnswers.h"
#include "PagedNodeArray.h"
#include "StyleSheet.h"
#include "Tree.h"

namespace zelora::html {

class StyleEngine {
 public:
  // Loads a linked style sheet by its absolute address: the sheet's text (decoded), or nullopt.
  using SheetLoader = std::function<std::optional<std::u16string>(const std::u16string& url)>;
  // The absolute address of a reference written in the document.
  using Resolver = std::function<std::u16string(std::u16string_view ref)>;

  StyleEngine(Tree* tree, SheetLoader loader, Resolver resolver);
  ~StyleEngine();

  // The cascaded value of a CSS property for an element, lower case: the winning declaration; for an
  // inherited property without one, the parent's; nullopt when nothing sets it.
  std::optional<std::u16string> Cascaded(NodeId element, std::u16string_view property);
  // With the layer's defaults (display, visibility, color, background-color, the border properties).
  std::u16string Value(NodeId element, std::u16string_view property);
  // Whether Value(element, "display") reads "none" and Value(element, "visibility") "hidden", without copying
  // a value: readers ask it of every element above each position.
  struct Showing {
    bool displayNone = false;
    bool visibilityHidden = false;
  };
  Showing ShowingOf(NodeId element);
  // Whether styles let the element show, from it up: its visibility is not "hidden" and neither it nor an
  // element above it has display "none". Kept for each element asked and those above it.
  bool ShowsFromHereUp(NodeId element);
  // Whether a node stands in a closed DETAILS without being its summary (its first SUMMARY child): such a
  // node is not shown, whatever its style says, until the DETAILS opens.
  bool FoldedAway(NodeId node) const;
  // Loads the linked sheets of the document now (the page's load does this once).
  void LoadSheets();
  // The declarations of the element's style attribute as the cascade sees them.
  static void InlineDeclarations(const Tree& tree, NodeId element, std::vector<Declaration>* out);

 private:
  using RuleIndex = NameMap<std::vector<std::pair<uint32_t, uint32_t>>>;
  struct Sheet;
  // The declaration that wins a property for an element: in the sheets, or in the element's own style.
  // (Its value is in lower case.)
  struct Winner {
    const Declaration* decl;
  };
  struct ElementStyle {
    uint64_t version = 0;
    uint32_t first = 0, count = 0;  // its winners in winners_
  };
  // A declaration that applies to an element, with its place in the cascade.
  struct Matched {
    uint32_t level;  // 1 sheet, 2 inline, 3 important in a sheet, 4 important inline
    uint32_t specificity;
    uint64_t order;
    const Declaration* decl;
  };

  // The tags, ids and classes of an element's ancestors, as bits: a rule whose selector needs an ancestor
  // with a name none of them has cannot match, and is passed over without walking the ancestors.
  struct AncestorNames {
    uint64_t bits[4] = {};
    void Add(uint64_t hash) { bits[(hash >> 6) & 3] |= uint64_t{1} << (hash & 63); }
    bool Has(uint64_t hash) const { return (bits[(hash >> 6) & 3] >> (hash & 63)) & 1; }
  };

  // The values an inherited property cascades to, by element, for the cached styles of one generation: an
  // element without a declaration of its own takes its parent's, so each is worked out once, not once for
  // every element below it.
  struct InheritedValues {
    std::u16string property;
    bool inherited = false;
    uint64_t generation = 0;
    NodeAnswers<std::u16string> byElement;  // unknown until worked out; null when nothing sets it
  };

  // The names (tags, ids and classes) that a set of rules is indexed by, as bits: an element none of whose names
  // is among them matches none of the rules, which is told without looking the names up in the index. Rules that
  // any element may match (indexed by no name) make every element a candidate.
  struct KeyFilter {
    uint64_t bits[16] = {};
    bool any = false;    // a rule indexed by no name
    bool ids = false, classes = false, tags = false;
    void Add(uint64_t hash) { bits[(hash >> 6) & 15] |= uint64_t{1} << (hash & 63); }
    bool Has(uint64_t hash) const { return (bits[(hash >> 6) & 15] >> (hash & 63)) & 1; }
    bool Empty() const { return !any && !ids && !classes && !tags; }
    void Take(const Compound& subject);
    // Holds the other filter's names too.
    void Merge(const KeyFilter& other) {
      for (size_t i = 0; i < std::size(bits); ++i) bits[i] |= other.bits[i];
      any = any || other.any;
      ids = ids || other.ids;
      classes = classes || other.classes;
      tags = tags || other.tags;
    }
  };

  // The rules with a declaration of one property, indexed as the whole sheets are, and the declaration of the
  // property that wins for each element of one generation: a question about one property of an element whose
  // whole style is not worked out yet (the visibility or display of each element above a position) matches
  // only these rules, not every rule of the sheets.
  struct PropertyWinners {
    std::u16string property;
    uint64_t sheets = 0;  // sheetsBuilt_ when the index below was made
    RuleIndex byId, byClass, byTag;
    std::vector<std::pair<uint32_t, uint32_t>> universal;
    KeyFilter keys;  // the names the index above holds
    // Of those, the rules whose declaration of the property reads "none" or "inherit": an element that can match
    // none of them and whose own default is not "none" has a display other than "none", whichever rule wins.
    KeyFilter noneOrInherit;
    uint64_t generation = 0;
    NodeAnswers<Declaration> byElement;  // unknown until worked out; null when none wins
  };

  void Refresh();
  // Whether every change of the tree's structure since the sheets' sources were last looked for put in a node
  // without children that is no STYLE or LINK element nor inside a STYLE element: such changes leave the sheets.
  bool OnlyOtherLeavesPutIn() const;
  // Refreshes the sheets and forgets what the document's changes since last asked can have changed; the
  // version the cached styles now stand for.
  uint64_t Settle();
  // The declaration of the property that wins for the element (null when none does): for display and
  // visibility from the property's rules alone unless the element's whole style is worked out or it has a style
  // of its own; for the other properties from its whole style.
  const Declaration* WinnerOf(NodeId element, std::u16string_view property, uint64_t version);
  PropertyWinners& PropertyWinnersOf(std::u16string_view property);
  // Brings a property's index up to the sheets and its answers up to the cached styles' generation.
  PropertyWinners& Ready(PropertyWinners& winners);
  // PropertyWinnersOf display's or visibility's, without looking the property up.
  PropertyWinners& ShowingWinners(bool display);
  // The hash of a tag's name, as the filters hold it.
  uint64_t TagHashOf(uint16_t tag);
  // Whether an element has a name the filter holds (or the filter takes any element).
  bool MayMatch(const KeyFilter& filter, NodeId element);
  // Whether the element has a style of its own: a style attribute, or declarations written through its style.
  bool HasOwnStyle(NodeId element);
  bool DisplayIsNone(NodeId element);  // ShowingOf's displayNone
  // Whether the element's display and visibility answers from it up are its parent's (those of no element above
  // the top one): it has no style of its own, its default display is not "none", and no rule that sets its
  // visibility, or its display to "none" or "inherit", can match it.
  bool FollowsParent(NodeId element);
  // Whether the element or one above it has display "none".
  bool NoneFromHereUp(NodeId element);
  // Starts names_ over for the element unless they stand for it already.
  void NamesFor(NodeId element);
  // The rules that can apply to an element, by its id, classes and tag, and the universal ones, in the sheets'
  // order (held in candidates_ until next gathered).
  const std::vector<std::pair<uint32_t, uint32_t>>& GatherCandidates(
      NodeId e, const RuleIndex& byId, const RuleIndex& byClass, const RuleIndex& byTag,
      const std::vector<std::pair<uint32_t, uint32_t>>& universal);
  // Forgets every cached style (the sheets or the document changed).
  void ForgetStyles();
  const ElementStyle& StyleOf(NodeId element);
  // Forgets the styles that the nodes put in since last asked can change (see Tree::LeafInserts).
  void ForgetAroundLeafInserts();
  void ForgetSubtree(NodeId root);
  // The cascaded value (see Cascaded), or null; valid until the styles are next forgotten.
  const std::u16string* CascadedValue(NodeId element, std::u16string_view property);
  InheritedValues& InheritedValuesOf(std::u16string_view property);
  // The display an element has when no declaration sets it: "none" when it is hidden, else its tag's.
  Display DefaultDisplay(NodeId element) const;
  const AncestorNames& AncestorsOf(NodeId element, uint64_t version);
  void AddNames(NodeId element, AncestorNames* names) const;
  bool Matches(const Selector& sel, NodeId element, size_t* budget) const;
  int MatchFrom(const Selector& sel, size_t part, NodeId element, size_t* budget) const;
  bool CompoundMatches(const Compound& c, NodeId element) const;
  void AddSheet(const std::u16string& text, const std::u16string& baseUrl, int depth);

  Tree* tree_;
  SheetLoader loader_;
  Resolver resolver_;
  uint64_t sheetsStructure_ = 0;
  uint64_t sheetsLeafInserts_ = 0;  // the tree's LeafInsertCount when the sheets' sources were last looked for
  std::u16string sheetsSignature_;
  std::vector<std::unique_ptr<Sheet>> sheets_;
  std::unordered_map<std::u16string, std::optional<std::u16string>> loaded_;  // by address
  RuleIndex byId_, byClass_, byTag_;
  std::vector<std::pair<uint32_t, uint32_t>> universal_;  // (sheet, rule)
  PagedNodeArray<ElementStyle> cache_;                     // by node id, for the elements asked about
  // The declarations of the style attributes of the cached elements that have one (few), by element: the
  // winners point into them.
  std::unordered_map<NodeId, std::vector<Declaration>> inlineDecls_;
  PodVector<Winner> winners_;                              // the cached elements' winners, each element's together
  std::vector<std::pair<uint32_t, uint32_t>> candidates_;  // StyleOf's own, kept for their capacity
  std::vector<Matched> matched_;
  std::vector<std::vector<std::vector<uint64_t>>> ancestorsNeeded_;  // by sheet and rule: name hashes
  // The names above each element of the last path asked for, from the root down: elements are styled mostly
  // in document order, so the next element shares most of it.
  std::vector<std::pair<NodeId, AncestorNames>> namesPath_;
  std::unordered_map<NodeId, size_t> namesAt_;  // where an element stands on namesPath_, while it does
  std::vector<NodeId> chain_;
  uint64_t namesVersion_ = 0;
  uint64_t namesTreeVersion_ = 0;
  uint64_t cacheVersion_ = 0;
  uint64_t generation_ = 1;                      // moves on each time the cached styles are forgotten
  std::deque<InheritedValues> inheritedValues_;  // by property asked, a few (a deque: they stay where they are)
  std::deque<PropertyWinners> propertyWinners_;  // by property asked, a few
  PropertyWinners* displayWinners_ = nullptr;    // display's and visibility's, once asked
  PropertyWinners* visibilityWinners_ = nullptr;
  // The names of the element last looked up in a key filter, as the filters hash them, for the other filters
  // asked about it while the tree stays as it is.
  struct ElementNames {
    NodeId element = kNoNode;
    uint64_t treeVersion = 0;
    bool idKnown = false, classesKnown = false, ownStyleKnown = false;
    bool ownStyle = false;
    uint64_t id = 0;                // 0 without an id
    std::vector<uint64_t> classes;  // kept for its capacity
  } names_;
  uint64_t sheetsBuilt_ = 0;                      // moves on each time the sheets are read again
  std::vector<NodeId> walked_;                    // CascadedValue's own, kept for its capacity
  std::vector<uint64_t> tagHashes_;               // by tag number: the hash of its name, 0 until asked
  // NoneFromHereUp's and ShowsFromHereUp's answers by node for the cached styles of one generation (kUpward bits).
  struct Upward {
    uint64_t generation = 0;
    std::vector<uint8_t> byNode;
    TouchedNodes touched;
    std::vector<NodeId> walked;     // NoneFromHereUp's own, kept for its capacity
    std::vector<NodeId> followers;  // ShowsFromHereUp's own, kept for its capacity
  } upward_;
  // FollowsParent's: the names of the rules that set visibility, or display to "none" or "inherit", for the
  // sheets as last read; and whether each tag's own display is "none" (-1 until asked).
  struct Follows {
    uint64_t sheets = ~uint64_t{0};  // sheetsBuilt_ when the filter was made
    KeyFilter filter;
    std::vector<int8_t> tagDefaultNone;
  } follows_;
  bool selectsOtherAttrs_ = false;  // a selector of the sheets names an attribute the layer does not know
  bool selectsSiblings_ = false;    // a selector of the sheets looks at an element's earlier siblings
  uint64_t leafInsertsSeen_ = 0;    // the tree's LeafInsertCount when its inserts were last taken into account
  uint64_t settledTreeVersion_ = 0;  // the tree's Version when Settle last ran
};

}  // namespace zelora::html
