// The cascade: the sheets of a document, the winning declaration of each property, inheritance, and whether an
// element shows. Which rules an element's selectors match is StyleMatching.cpp's.
#include "StyleEngine.h"

#include <algorithm>
#include <tuple>

#include "StyleNames.h"
#include "Url.h"

namespace zelora::html {

namespace {

constexpr size_t kMatchBudget = 200000;  // selector steps per element: hostile selectors give up, not hang

std::u16string LowerValue(std::u16string_view v) { return LowerAscii(v); }

// Compares the lengths first, without a call: most names asked about differ in length.
inline bool Same(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace

struct StyleEngine::Sheet {
  StyleSheet css;
};

StyleEngine::StyleEngine(Tree* tree, SheetLoader loader, Resolver resolver)
    : tree_(tree), loader_(std::move(loader)), resolver_(std::move(resolver)) {}

StyleEngine::~StyleEngine() = default;

void StyleEngine::InlineDeclarations(const Tree& tree, NodeId element, std::vector<Declaration>* out) {
  ElementState* state = tree.FindState(element);
  if (state && state->ExtrasOrNone().inlineStyle) {
    *out = state->extras->inlineStyle->css;
    return;
  }
  auto text = tree.AttrText(element, kAttrStyle);
  if (text) Css::ParseDeclarations(*text, out);
}

void StyleEngine::AddSheet(const std::u16string& text, const std::u16string& baseUrl, int depth) {
  auto sheet = std::make_unique<Sheet>();
  Css::ParseSheet(text, &sheet->css);
  // Values are compared and given out in lower case: lowered once here, not for each element they apply to.
  for (Declaration& d : sheet->css.declarations) d.value = LowerValue(d.value);
  if (depth < 4) {
    for (const std::u16string& ref : sheet->css.imports) {
      std::u16string url = baseUrl.empty() ? resolver_(ref) : Url::Resolve(baseUrl, ref);
      auto it = loaded_.find(url);
      if (it == loaded_.end()) it = loaded_.emplace(url, loader_ ? loader_(url) : std::nullopt).first;
      if (it->second) AddSheet(*it->second, url, depth + 1);
    }
  }
  sheets_.push_back(std::move(sheet));
}

bool StyleEngine::OnlyOtherLeavesPutIn() const {
  if (sheetsSignature_.empty()) return false;  // never looked
  // Each node put in without children moves both counts on by one; every other change of structure only the
  // structure's.
  const uint64_t structural = tree_->StructureVersion() - sheetsStructure_;
  const uint64_t leaves = tree_->LeafInsertCount() - sheetsLeafInserts_;
  const std::vector<NodeId>& inserts = tree_->LeafInserts();
  if (structural != leaves || leaves > inserts.size()) return false;
  for (size_t i = inserts.size() - leaves; i < inserts.size(); ++i) {
    const NodeId leaf = inserts[i];
    if (tree_->IsElement(leaf)) {
      const uint16_t tag = tree_->Tag(leaf);
      if (tag == kTagSTYLE || tag == kTagLINK) return false;
    } else {
      const NodeId parent = (*tree_)[leaf].parent;
      if (parent != kNoNode && tree_->IsElement(parent) && tree_->Tag(parent) == kTagSTYLE) return false;
    }
  }
  return true;
}

void StyleEngine::Refresh() {
  if (sheetsStructure_ == tree_->StructureVersion()) return;
  const bool same = OnlyOtherLeavesPutIn();
  sheetsStructure_ = tree_->StructureVersion();
  sheetsLeafInserts_ = tree_->LeafInsertCount();
  if (same) return;
  // The signature of the document's style elements and links; sheets are parsed again only when it changes.
  struct Source {
    NodeId element;
    bool link;
  };
  std::vector<Source> sources;
  uint64_t h = 1469598103934665603ull;
  for (NodeId e : tree_->AllElements()) {
    uint16_t tag = tree_->Tag(e);
    if (tag == kTagSTYLE) {
      if (!Css::MediaApplies(tree_->AttrView(e, kAttrMedia))) continue;
      sources.push_back({e, false});
      h = HashText(u"<style>", h);
      for (NodeId c = (*tree_)[e].first; c != kNoNode; c = (*tree_)[c].next)
        if ((*tree_)[c].kind == NodeKind::kText) h = HashText(tree_->Text(c), h);
    } else if (tag == kTagLINK) {
      std::u16string_view rel = tree_->AttrView(e, kAttrRel);
      if (!HasToken(rel, u"stylesheet", true) || HasToken(rel, u"alternate", true)) continue;
      if (!Css::MediaApplies(tree_->AttrView(e, kAttrMedia))) continue;
      sources.push_back({e, true});
      h = HashText(u"<link>", h);
      h = HashText(tree_->AttrView(e, kAttrHref), h);
    }
  }
  std::u16string signature(reinterpret_cast<const char16_t*>(&h), sizeof h / sizeof(char16_t));
  if (signature == sheetsSignature_ && !sheets_.empty()) return;
  sheetsSignature_ = signature;
  sheets_.clear();
  byId_.clear();
  byClass_.clear();
  byTag_.clear();
  universal_.clear();
  ForgetStyles();
  for (const Source& s : sources) {
    if (s.link) {
      std::u16string_view href = tree_->AttrView(s.element, kAttrHref);
      if (href.empty()) continue;
      std::u16string url = resolver_(href);
      auto it = loaded_.find(url);
      if (it == loaded_.end()) it = loaded_.emplace(url, loader_ ? loader_(url) : std::nullopt).first;
      if (it->second) AddSheet(*it->second, url, 0);
    } else {
      std::u16string text;
      for (NodeId c = (*tree_)[s.element].first; c != kNoNode; c = (*tree_)[c].next)
        if ((*tree_)[c].kind == NodeKind::kText) text += tree_->Text(c);
      AddSheet(text, std::u16string(), 0);
    }
  }
  ++sheetsBuilt_;
  selectsOtherAttrs_ = false;
  selectsSiblings_ = false;
  ancestorsNeeded_.assign(sheets_.size(), {});
  namesPath_.clear();
  namesAt_.clear();
  for (uint32_t si = 0; si < sheets_.size(); ++si) {
    const auto& rules = sheets_[si]->css.rules;
    for (uint32_t ri = 0; ri < rules.size(); ++ri) {
      for (const Compound& c : rules[ri].selector.compounds) {
        for (const AttrSelector& a : c.attrs)
          if (Names::FindAttr(a.name) < 0) selectsOtherAttrs_ = true;
        if (c.firstChild) selectsSiblings_ = true;
      }
      for (char combinator : rules[ri].selector.combinators)
        if (combinator == '+' || combinator == '~') selectsSiblings_ = true;
      // A compound reached by a descendant or child combinator stands for an ancestor of the subject.
      const Selector& sel = rules[ri].selector;
      std::vector<uint64_t> needed;
      for (size_t k = 1; k < sel.compounds.size(); ++k) {
        if (sel.combinators[k - 1] != ' ' && sel.combinators[k - 1] != '>') continue;
        const Compound& c = sel.compounds[k];
        if (!c.tag.empty()) needed.push_back(TagHash(c.tag));
        if (!c.id.empty()) needed.push_back(IdHash(c.id));
        for (const std::u16string& k2 : c.classes) needed.push_back(ClassHash(k2));
      }
      ancestorsNeeded_[si].push_back(std::move(needed));
      const Compound& subject = rules[ri].selector.compounds[0];
      std::pair<uint32_t, uint32_t> ref{si, ri};
      if (subject.never) continue;
      if (!subject.id.empty())
        byId_[subject.id].push_back(ref);
      else if (!subject.classes.empty())
        byClass_[subject.classes[0]].push_back(ref);
      else if (!subject.tag.empty())
        byTag_[subject.tag].push_back(ref);
      else
        universal_.push_back(ref);
    }
  }
}

void StyleEngine::LoadSheets() { Refresh(); }

uint64_t StyleEngine::Settle() {
  // Every change of the tree moves its version on: while it stands where it stood, all is settled.
  const uint64_t treeVersion = tree_->Version();
  if (settledTreeVersion_ == treeVersion) return cacheVersion_;
  Refresh();
  // Attributes the layer does not know (expandos) change styles only when a selector names one.
  // The two versions only move on, so their sum moves on whenever either does.
  const uint64_t version = tree_->StyleVersion() + (selectsOtherAttrs_ ? tree_->OtherAttrVersion() : 0);
  if (cacheVersion_ != version) {
    ForgetStyles();
    cacheVersion_ = version;
    leafInsertsSeen_ = tree_->LeafInsertCount();
  } else if (leafInsertsSeen_ != tree_->LeafInsertCount()) {
    ForgetAroundLeafInserts();
  }
  settledTreeVersion_ = treeVersion;
  return version;
}

StyleEngine::PropertyWinners& StyleEngine::PropertyWinnersOf(std::u16string_view property) {
  PropertyWinners* found = nullptr;
  for (PropertyWinners& winners : propertyWinners_)
    if (Same(winners.property, property)) found = &winners;
  if (!found) {
    found = &propertyWinners_.emplace_back();
    found->property = std::u16string(property);
  }
  return Ready(*found);
}

StyleEngine::PropertyWinners& StyleEngine::ShowingWinners(bool display) {
  PropertyWinners*& slot = display ? displayWinners_ : visibilityWinners_;
  if (!slot) slot = &PropertyWinnersOf(display ? u"display" : u"visibility");
  return Ready(*slot);
}

StyleEngine::PropertyWinners& StyleEngine::Ready(PropertyWinners& winners) {
  PropertyWinners* found = &winners;
  const std::u16string_view property = winners.property;
  if (found->sheets != sheetsBuilt_) {
    found->sheets = sheetsBuilt_;
    found->byId.clear();
    found->byClass.clear();
    found->byTag.clear();
    found->universal.clear();
    found->keys = {};
    found->noneOrInherit = {};
    found->generation = 0;
    for (uint32_t si = 0; si < sheets_.size(); ++si) {
      const StyleSheet& css = sheets_[si]->css;
      for (uint32_t ri = 0; ri < css.rules.size(); ++ri) {
        const Rule& r = css.rules[ri];
        const Compound& subject = r.selector.compounds[0];
        if (subject.never) continue;
        bool declares = false, noneOrInherit = false;
        for (uint32_t k = 0; k < r.declarationCount; ++k) {
          const Declaration& d = css.declarations[r.firstDeclaration + k];
          if (!Same(d.property, property)) continue;
          declares = true;
          noneOrInherit = noneOrInherit || Same(d.value, u"none") || Same(d.value, u"inherit");
        }
        if (!declares) continue;
        found->keys.Take(subject);
        if (noneOrInherit) found->noneOrInherit.Take(subject);
        // Indexed as the whole sheets are, so that an element's candidates are the same rules in the same order.
        std::pair<uint32_t, uint32_t> ref{si, ri};
        if (!subject.id.empty())
          found->byId[subject.id].push_back(ref);
        else if (!subject.classes.empty())
          found->byClass[subject.classes[0]].push_back(ref);
        else if (!subject.tag.empty())
          found->byTag[subject.tag].push_back(ref);
        else
          found->universal.push_back(ref);
      }
    }
  }
  if (found->generation != generation_) {
    found->generation = generation_;
    found->byElement.Reset(tree_->NodeCount());
  }
  return *found;
}

const Declaration* StyleEngine::WinnerOf(NodeId e, std::u16string_view property, uint64_t version) {
  // Display and visibility are asked of every element above a position (readers, rendered text); other
  // properties are asked together of the elements drawn, which one pass over all the rules serves better.
  const bool display = Same(property, u"display");
  const bool alone = display || Same(property, u"visibility");
  const bool ownStyle = alone && HasOwnStyle(e);
  const ElementStyle* cached = cache_.Find(e);
  if (!alone || ownStyle || (cached && cached->version == version)) {
    const ElementStyle& st = StyleOf(e);
    for (uint32_t i = st.first; i < st.first + st.count; ++i)
      if (winners_[i].decl->property == property) return winners_[i].decl;
    return nullptr;
  }
  PropertyWinners& winners = ShowingWinners(display);
  if (e >= winners.byElement.size()) winners.byElement.Grow(tree_->NodeCount());
  if (winners.byElement.Known(e)) return winners.byElement.Get(e);
  if (!MayMatch(winners.keys, e)) return nullptr;  // no rule of the property can match it
  const std::vector<std::pair<uint32_t, uint32_t>>& candidates =
      GatherCandidates(e, winners.byId, winners.byClass, winners.byTag, winners.universal);
  // The same order as the whole cascade's: importance, then specificity, then the place in the sheets.
  const Declaration* best = nullptr;
  uint32_t bestLevel = 0, bestSpecificity = 0;
  uint64_t bestOrder = 0;
  size_t budget = kMatchBudget;
  const AncestorNames* above = nullptr;  // the names above, once a candidate needs an ancestor
  for (auto [si, ri] : candidates) {
    const Rule& r = sheets_[si]->css.rules[ri];
    const std::vector<uint64_t>& needed = ancestorsNeeded_[si][ri];
    if (!needed.empty()) {
      if (!above) above = &AncestorsOf(e, version);
      if (!std::all_of(needed.begin(), needed.end(), [&](uint64_t h) { return above->Has(h); })) continue;
    }
    if (!Matches(r.selector, e, &budget)) continue;
    for (uint32_t k = 0; k < r.declarationCount; ++k) {
      const Declaration& d = sheets_[si]->css.declarations[r.firstDeclaration + k];
      if (d.property != property) continue;
      const uint32_t level = d.important ? 3u : 1u;
      const uint64_t order = (uint64_t{si} << 40) | (uint64_t{ri} << 16) | k;
      if (best && std::tie(level, r.selector.specificity, order) < std::tie(bestLevel, bestSpecificity, bestOrder))
        continue;
      best = &d;
      bestLevel = level;
      bestSpecificity = r.selector.specificity;
      bestOrder = order;
    }
  }
  winners.byElement.Set(e, best);
  return best;
}

const std::vector<std::pair<uint32_t, uint32_t>>& StyleEngine::GatherCandidates(
    NodeId e, const RuleIndex& byId, const RuleIndex& byClass, const RuleIndex& byTag,
    const std::vector<std::pair<uint32_t, uint32_t>>& universal) {
  std::vector<std::pair<uint32_t, uint32_t>>& candidates = candidates_;
  candidates.clear();
  // No rule sets the property (no page sets visibility, few display): nothing of the element to look at.
  if (byId.empty() && byClass.empty() && byTag.empty() && universal.empty()) return candidates;
  // Each list is in the sheets' order already, so one list alone needs no sorting.
  int lists = 0;
  auto take = [&](const std::vector<std::pair<uint32_t, uint32_t>>& rules) {
    if (rules.empty()) return;
    candidates.insert(candidates.end(), rules.begin(), rules.end());
    ++lists;
  };
  auto takeKey = [&](const RuleIndex& index, std::u16string_view key) {
    if (index.empty()) return;
    auto it = index.find(key);
    if (it != index.end()) take(it->second);
  };
  if (!byId.empty()) {
    std::u16string_view id = tree_->AttrView(e, kAttrId);
    if (!id.empty()) takeKey(byId, id);
  }
  if (!byClass.empty())
    ForEachToken(tree_->AttrView(e, kAttrClass), [&](std::u16string_view cls) { takeKey(byClass, cls); });
  if (!byTag.empty()) takeKey(byTag, tree_->TagName(tree_->Tag(e)));
  take(universal);
  if (lists > 1) {
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  }
  return candidates;
}

const StyleEngine::ElementStyle& StyleEngine::StyleOf(NodeId e) {
  const uint64_t version = Settle();
  ElementStyle& st = cache_.At(e);
  if (st.version == version) return st;
  st.version = version;
  st.first = static_cast<uint32_t>(winners_.size());
  st.count = 0;
  if (!inlineDecls_.empty()) inlineDecls_.erase(e);

  // Candidate rules by the subject's id, classes and tag, and the universal ones.
  const std::vector<std::pair<uint32_t, uint32_t>>& candidates = GatherCandidates(e, byId_, byClass_, byTag_, universal_);

  std::vector<Matched>& matched = matched_;
  matched.clear();
  size_t budget = kMatchBudget;
  const AncestorNames& above = AncestorsOf(e, version);
  for (auto [si, ri] : candidates) {
    const Rule& r = sheets_[si]->css.rules[ri];
    const std::vector<uint64_t>& needed = ancestorsNeeded_[si][ri];
    if (!std::all_of(needed.begin(), needed.end(), [&](uint64_t h) { return above.Has(h); })) continue;
    if (!Matches(r.selector, e, &budget)) continue;
    for (uint32_t k = 0; k < r.declarationCount; ++k) {
      const Declaration& d = sheets_[si]->css.declarations[r.firstDeclaration + k];
      matched.push_back({d.important ? 3u : 1u, r.selector.specificity,
                         (uint64_t{si} << 40) | (uint64_t{ri} << 16) | k, &d});
    }
  }
  std::vector<Declaration> inlineDecls;
  InlineDeclarations(*tree_, e, &inlineDecls);
  if (!inlineDecls.empty()) {
    for (Declaration& d : inlineDecls) d.value = LowerValue(d.value);
    std::vector<Declaration>& own = inlineDecls_[e];
    own = std::move(inlineDecls);
    for (size_t k = 0; k < own.size(); ++k) matched.push_back({own[k].important ? 4u : 2u, 0, k, &own[k]});
  }
  // No two declarations share a place in this order, so the first of each property from the end wins.
  std::sort(matched.begin(), matched.end(), [](const Matched& a, const Matched& b) {
    if (a.level != b.level) return a.level > b.level;
    if (a.specificity != b.specificity) return a.specificity > b.specificity;
    return a.order > b.order;
  });
  for (const Matched& m : matched) {
    const Winner* begin = winners_.data() + st.first;
    if (std::none_of(begin, begin + st.count, [&](const Winner& w) { return w.decl->property == m.decl->property; })) {
      winners_.push_back({m.decl});
      ++st.count;
    }
  }
  return st;
}

void StyleEngine::ForgetSubtree(NodeId root) {
  for (NodeId n = root; n != kNoNode; n = tree_->Next(n, root)) {
    if (ElementStyle* st = cache_.Find(n)) st->version = 0;
    for (InheritedValues& values : inheritedValues_)
      if (n < values.byElement.size()) values.byElement.Forget(n);
    for (PropertyWinners& winners : propertyWinners_)
      if (n < winners.byElement.size()) winners.byElement.Forget(n);
    if (n < upward_.byNode.size()) upward_.byNode[n] = 0;
  }
}

void StyleEngine::ForgetAroundLeafInserts() {
  const std::vector<NodeId>& inserts = tree_->LeafInserts();
  const uint64_t unseen = tree_->LeafInsertCount() - leafInsertsSeen_;
  leafInsertsSeen_ = tree_->LeafInsertCount();
  if (unseen > inserts.size()) {  // more than the tree keeps
    ForgetStyles();
    return;
  }
  for (size_t i = inserts.size() - unseen; i < inserts.size(); ++i) {
    const NodeId leaf = inserts[i];
    // Its own style is new (it may have been styled elsewhere before it was taken out).
    ForgetSubtree(leaf);
    if (!selectsSiblings_ || (*tree_)[leaf].parent == kNoNode) continue;
    for (NodeId after = (*tree_)[leaf].next; after != kNoNode; after = (*tree_)[after].next) ForgetSubtree(after);
  }
}

void StyleEngine::ForgetStyles() {
  cache_.Clear();
  inlineDecls_.clear();
  winners_.clear();
  ++generation_;
}

StyleEngine::InheritedValues& StyleEngine::InheritedValuesOf(std::u16string_view property) {
  for (InheritedValues& values : inheritedValues_)
    if (Same(values.property, property)) return values;
  InheritedValues& made = inheritedValues_.emplace_back();
  made.property = std::u16string(property);
  made.inherited = Css::IsInherited(property);
  return made;
}

const std::u16string* StyleEngine::CascadedValue(NodeId element, std::u16string_view property) {
  // Asked before the walk: it settles the cache's version, which the inherited values follow.
  const uint64_t version = Settle();
  InheritedValues* known = &InheritedValuesOf(property);
  if (!known->inherited) {
    known = nullptr;
  } else if (known->generation != generation_) {
    known->generation = generation_;
    known->byElement.Reset(tree_->NodeCount());
  }
  walked_.clear();
  const std::u16string* value = nullptr;
  for (NodeId e = element; e != kNoNode;) {
    if (known) {
      if (e >= known->byElement.size()) known->byElement.Grow(tree_->NodeCount());
      if (known->byElement.Known(e)) {
        value = known->byElement.Get(e);
        break;
      }
      walked_.push_back(e);
    }
    const Declaration* w = WinnerOf(e, property, version);
    if (w && Same(w->value, u"initial")) break;
    if (w && !Same(w->value, u"inherit")) {
      value = &w->value;
      break;
    }
    if (!w && !known) break;  // not inherited: nothing sets it
    NodeId p = (*tree_)[e].parent;
    e = p != kNoNode && tree_->IsElement(p) ? p : kNoNode;
  }
  if (known)
    for (NodeId e : walked_) known->byElement.Set(e, value);
  return value;
}

std::optional<std::u16string> StyleEngine::Cascaded(NodeId element, std::u16string_view property) {
  const std::u16string* value = CascadedValue(element, property);
  if (!value) return std::nullopt;
  return *value;
}

bool StyleEngine::FoldedAway(NodeId node) const {
  const NodeId details = (*tree_)[node].parent;
  if (details == kNoNode || !tree_->IsElement(details) || tree_->Tag(details) != kTagDETAILS ||
      tree_->HasAttr(details, kAttrOpen))
    return false;
  for (NodeId c = (*tree_)[details].first; c != kNoNode; c = (*tree_)[c].next)
    if (tree_->IsElement(c) && tree_->Tag(c) == kTagSUMMARY) return c != node;
  return true;
}

Display StyleEngine::DefaultDisplay(NodeId e) const {
  if (tree_->HasAttr(e, kAttrHidden) || FoldedAway(e)) return Display::kNone;
  uint16_t tag = tree_->Tag(e);
  return tag < Names::TagCount() ? Names::Tag(tag).display : Display::kInline;
}

bool StyleEngine::DisplayIsNone(NodeId e) {
  if (FoldedAway(e)) return true;
  // Most elements can match no rule that says "none" or "inherit", and then only their default can hide them.
  const bool defaultNone = DefaultDisplay(e) == Display::kNone;
  if (!defaultNone && !MayMatch(ShowingWinners(true).noneOrInherit, e) && !HasOwnStyle(e)) return false;
  const std::u16string* display = CascadedValue(e, u"display");
  return display ? Same(*display, u"none") : defaultNone;
}

StyleEngine::Showing StyleEngine::ShowingOf(NodeId e) {
  Settle();
  Showing showing;
  showing.displayNone = DisplayIsNone(e);
  const std::u16string* visibility = CascadedValue(e, u"visibility");
  showing.visibilityHidden = visibility && Same(*visibility, u"hidden");
  return showing;
}

namespace {
enum : uint8_t { kNoneKnown = 1, kNone = 2, kShowsKnown = 4, kShows = 8 };
}  // namespace

bool StyleEngine::NoneFromHereUp(NodeId e) {
  // The elements from this one up to the first whose answer is known (or the top), then their answers from the
  // top down: below an element with display "none" every answer is yes without reading its style.
  std::vector<NodeId>& walked = upward_.walked;
  walked.clear();
  bool none = false;
  for (NodeId x = e; x != kNoNode;) {
    const uint8_t known = upward_.byNode[x];
    if (known & kNoneKnown) {
      none = known & kNone;
      break;
    }
    walked.push_back(x);
    const NodeId p = (*tree_)[x].parent;
    x = p != kNoNode && tree_->IsElement(p) ? p : kNoNode;
  }
  for (size_t i = walked.size(); i-- > 0;) {
    none = none || DisplayIsNone(walked[i]);
    if (!upward_.byNode[walked[i]]) upward_.touched.Note(walked[i], upward_.byNode.size());
    upward_.byNode[walked[i]] |= kNoneKnown | (none ? kNone : 0);
  }
  return none;
}

bool StyleEngine::ShowsFromHereUp(NodeId e) {
  Settle();
  if (upward_.generation != generation_) {
    upward_.generation = generation_;
    upward_.touched.Reset(upward_.byNode, tree_->NodeCount(), uint8_t{0});
  } else if (upward_.byNode.size() < tree_->NodeCount()) {
    upward_.byNode.resize(tree_->NodeCount(), 0);
  }
  std::vector<uint8_t>& byNode = upward_.byNode;
  if (byNode[e] & kShowsKnown) return byNode[e] & kShows;
  // An element that only follows its parent shows as its parent does, and is none from it up as its parent is:
  // the elements from this one up to the first that is known or decides for itself take that one's answers.
  std::vector<NodeId>& followers = upward_.followers;
  followers.clear();
  uint8_t answer = kShowsKnown | kShows | kNoneKnown;  // above the top element: shows, and nothing is none
  for (NodeId x = e; x != kNoNode;) {
    if (byNode[x] & kShowsKnown) {
      answer = byNode[x];
      break;
    }
    if (!FollowsParent(x)) {
      const std::u16string* visibility = CascadedValue(x, u"visibility");
      const bool shows = !(visibility && Same(*visibility, u"hidden")) && !NoneFromHereUp(x);
      if (!byNode[x]) upward_.touched.Note(x, byNode.size());
      byNode[x] |= kShowsKnown | (shows ? kShows : 0);
      answer = byNode[x];
      break;
    }
    followers.push_back(x);
    const NodeId p = (*tree_)[x].parent;
    x = p != kNoNode && tree_->IsElement(p) ? p : kNoNode;
  }
  for (NodeId x : followers) {
    if (!byNode[x]) upward_.touched.Note(x, byNode.size());
    byNode[x] = answer;
  }
  return byNode[e] & kShows;
}

bool StyleEngine::FollowsParent(NodeId e) {
  // Visibility is inherited: without a declaration of its own it is the parent's. Display is not, but only
  // "none" (or "inherit" of a parent's "none") matters from here up, and "none" above hides it anyway.
  if (follows_.sheets != sheetsBuilt_) {
    follows_.filter = ShowingWinners(false).keys;
    follows_.filter.Merge(ShowingWinners(true).noneOrInherit);
    follows_.sheets = sheetsBuilt_;
  }
  if (FoldedAway(e)) return false;
  const uint16_t tag = tree_->Tag(e);
  if (tag >= follows_.tagDefaultNone.size()) follows_.tagDefaultNone.resize(tag + 1, -1);
  int8_t& tagNone = follows_.tagDefaultNone[tag];  // -1 until worked out
  if (tagNone < 0) tagNone = tag < Names::TagCount() && Names::Tag(tag).display == Display::kNone ? 1 : 0;
  if (tagNone) return false;
  const Node& node = (*tree_)[e];
  if (!(node.flags & (kNodeDynamicAttrs | kNodeAddedAttrs))) {
    // The attributes as parsed, each looked at once: hidden, a style attribute, and the id and classes a rule
    // can match by (the first of a name counts, as it does when asked for by name).
    const ElementState* state = node.flags & kNodeHasState ? tree_->FindState(e) : nullptr;
    if (state && state->ExtrasOrNone().inlineStyle) return false;
    const KeyFilter& f = follows_.filter;
    if (f.any || (f.tags && f.Has(TagHashOf(tag)))) return false;
    const uint32_t count = tree_->SizeOf(e);
    const MarkupAttr* attrs = count ? tree_->MarkupAttrsOf(e) : nullptr;
    bool idSeen = false, classSeen = false;
    for (uint32_t i = 0; i < count; ++i) {
      const MarkupAttr& a = attrs[i];
      const uint32_t name = tree_->NameOf(a);
      if (name == kAttrHidden || name == kAttrStyle) return false;
      if (name == kAttrId && !idSeen) {
        idSeen = true;
        const uint32_t length = tree_->LengthOf(a);
        const uint64_t id = f.ids && length ? IdHash(tree_->Pool(a.offset, length)) : 0;
        if (id && f.Has(id)) return false;
      } else if (name == kAttrClass && !classSeen) {
        classSeen = true;
        if (f.classes &&
            AnyClassHash(tree_->Pool(a.offset, tree_->LengthOf(a)), [&](uint64_t h) { return f.Has(h); }))
          return false;
      }
    }
    return true;
  }
  return !tree_->HasAttr(e, kAttrHidden) && !HasOwnStyle(e) && !MayMatch(follows_.filter, e);
}

std::u16string StyleEngine::Value(NodeId e, std::u16string_view property) {
  if (property == u"display") {
    if (FoldedAway(e)) return u"none";
    auto v = Cascaded(e, property);
    if (v) return *v;
    return std::u16string(Names::DisplayName(DefaultDisplay(e)));
  }
  auto v = Cascaded(e, property);
  bool isColor = property.size() > 7 && property.substr(0, 7) == u"border-" &&
                 property.substr(property.size() - 6) == u"-color";
  if (v) {
    if (isColor && *v == u"currentcolor") return Value(e, u"color");
    return *v;
  }
  if (property == u"visibility") return u"visible";
  if (property == u"color") return u"#000000";
  if (property == u"background-color") return u"transparent";
  if (property.size() > 7 && property.substr(0, 7) == u"border-") {
    if (property.substr(property.size() - 6) == u"-style") return u"none";
    if (property.substr(property.size() - 6) == u"-width") return u"medium";
    if (isColor) return Value(e, u"color");
  }
  return {};
}

}  // namespace zelora::html
