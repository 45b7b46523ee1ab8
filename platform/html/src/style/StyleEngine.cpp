#include "StyleEngine.h"

#include <algorithm>
#include <tuple>

#include "Url.h"

namespace zelora::html {

namespace {

enum { kMatch, kFailHere, kFailAll };

constexpr size_t kMatchBudget = 200000;  // selector steps per element: hostile selectors give up, not hang

bool IsStyleSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

bool HasToken(std::u16string_view list, std::u16string_view token, bool noCase = false) {
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && IsStyleSpace(list[i])) ++i;
    size_t b = i;
    while (i < list.size() && !IsStyleSpace(list[i])) ++i;
    std::u16string_view t = list.substr(b, i - b);
    if (!t.empty() && (noCase ? EqualsNoCase(t, token) : t == token)) return true;
  }
  return false;
}

uint64_t HashStep(uint64_t h, char16_t c) { return (h ^ c) * 1099511628211ull; }

uint64_t HashText(std::u16string_view s, uint64_t h = 1469598103934665603ull) {
  for (char16_t c : s) h = HashStep(h, c);
  return h;
}

std::u16string LowerValue(std::u16string_view v) { return LowerAscii(v); }

// Compares the lengths first, without a call: most names asked about differ in length.
inline bool Same(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// The hashes an ancestor's names are known by: its tag, id and each class, kept apart by their seeds.
uint64_t TagHash(std::u16string_view tag) { return HashText(tag, 0x5441u); }
uint64_t IdHash(std::u16string_view id) { return HashText(id, 0x4944u); }
uint64_t ClassHash(std::u16string_view cls) { return HashText(cls, 0x434cu); }

// Calls found(ClassHash(token)) for each token of a class list, hashed as it is read, until it returns true;
// whether it did.
template <class F>
bool AnyClassHash(std::u16string_view list, F&& found) {
  const char16_t* p = list.data();
  const char16_t* const end = p + list.size();
  for (;;) {
    while (p != end && *p <= u' ' && IsStyleSpace(*p)) ++p;  // no space is above ' '
    if (p == end) return false;
    uint64_t h = ClassHash({});
    for (; p != end && !(*p <= u' ' && IsStyleSpace(*p)); ++p) h = HashStep(h, *p);
    if (found(h)) return true;
  }
}

template <class F>
void ForEachToken(std::u16string_view list, F&& f) {
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && IsStyleSpace(list[i])) ++i;
    size_t b = i;
    while (i < list.size() && !IsStyleSpace(list[i])) ++i;
    if (i > b) f(list.substr(b, i - b));
  }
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
  if (state && state->inlineStyle) {
    *out = state->inlineStyle->css;
    return;
  }
  auto text = tree.AttrText(element, kAttrStyle);
  if (text) Css::ParseDeclarations(*text, out);
}

void StyleEngine::KeyFilter::Take(const Compound& subject) {
  // The same name the rule is indexed by: its id, else its first class, else its tag.
  if (!subject.id.empty()) {
    Add(IdHash(subject.id));
    ids = true;
  } else if (!subject.classes.empty()) {
    Add(ClassHash(subject.classes[0]));
    classes = true;
  } else if (!subject.tag.empty()) {
    Add(TagHash(subject.tag));
    tags = true;
  } else {
    any = true;
  }
}

void StyleEngine::NamesFor(NodeId e) {
  if (names_.element == e && names_.treeVersion == tree_->Version()) return;
  names_.element = e;
  names_.treeVersion = tree_->Version();
  names_.idKnown = names_.classesKnown = names_.ownStyleKnown = false;
}

bool StyleEngine::MayMatch(const KeyFilter& f, NodeId e) {
  if (f.any) return true;
  if (f.Empty()) return false;
  NamesFor(e);
  if (f.tags && f.Has(TagHashOf(tree_->Tag(e)))) return true;
  if (f.ids) {
    if (!names_.idKnown) {
      std::u16string_view id = tree_->AttrView(e, kAttrId);
      names_.id = id.empty() ? 0 : IdHash(id);
      names_.idKnown = true;
    }
    if (names_.id && f.Has(names_.id)) return true;
  }
  if (f.classes) {
    if (!names_.classesKnown) {
      names_.classes.clear();
      AnyClassHash(tree_->AttrView(e, kAttrClass), [&](uint64_t h) {
        names_.classes.push_back(h);
        return false;
      });
      names_.classesKnown = true;
    }
    for (uint64_t hash : names_.classes)
      if (f.Has(hash)) return true;
  }
  return false;
}

uint64_t StyleEngine::TagHashOf(uint16_t tag) {
  if (tag >= tagHashes_.size()) tagHashes_.resize(tag + 1, 0);
  uint64_t& hash = tagHashes_[tag];  // 0 until worked out (a name that hashes to 0 is worked out each time)
  if (!hash) hash = TagHash(tree_->TagName(tag));
  return hash;
}

bool StyleEngine::HasOwnStyle(NodeId e) {
  NamesFor(e);
  if (!names_.ownStyleKnown) {
    const ElementState* state = tree_->FindState(e);
    names_.ownStyle = (state && state->inlineStyle) || tree_->HasAttr(e, kAttrStyle);
    names_.ownStyleKnown = true;
  }
  return names_.ownStyle;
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

void StyleEngine::AddNames(NodeId e, AncestorNames* names) const {
  names->Add(TagHash(tree_->TagName(tree_->Tag(e))));
  std::u16string_view id = tree_->AttrView(e, kAttrId);
  if (!id.empty()) names->Add(IdHash(id));
  ForEachToken(tree_->AttrView(e, kAttrClass), [&](std::u16string_view cls) { names->Add(ClassHash(cls)); });
}

const StyleEngine::AncestorNames& StyleEngine::AncestorsOf(NodeId e, uint64_t version) {
  static const AncestorNames kNone;
  if (namesVersion_ != version) {
    namesPath_.clear();
    namesVersion_ = version;
  }
  chain_.clear();
  for (NodeId p = (*tree_)[e].parent; p != kNoNode && tree_->IsElement(p); p = (*tree_)[p].parent) chain_.push_back(p);
  std::reverse(chain_.begin(), chain_.end());
  size_t shared = 0;
  while (shared < namesPath_.size() && shared < chain_.size() && namesPath_[shared].first == chain_[shared]) ++shared;
  namesPath_.resize(shared);
  for (size_t k = shared; k < chain_.size(); ++k) {
    AncestorNames names = k ? namesPath_[k - 1].second : AncestorNames();
    AddNames(chain_[k], &names);
    namesPath_.emplace_back(chain_[k], names);
  }
  return chain_.empty() ? kNone : namesPath_.back().second;
}

bool StyleEngine::CompoundMatches(const Compound& c, NodeId e) const {
  if (c.never) return false;
  if (!c.tag.empty() && tree_->TagName(tree_->Tag(e)) != c.tag) return false;
  if (!c.id.empty() && tree_->AttrView(e, kAttrId) != c.id) return false;
  if (!c.classes.empty()) {
    std::u16string_view cls = tree_->AttrView(e, kAttrClass);
    for (const std::u16string& k : c.classes)
      if (!HasToken(cls, k)) return false;
  }
  for (const AttrSelector& a : c.attrs) {
    int id = tree_->FindAttrId(a.name);
    if (id < 0) return false;
    auto v = tree_->AttrText(e, static_cast<uint32_t>(id));
    if (!v) return false;
    std::u16string_view t = *v;
    switch (a.op) {
      case AttrSelector::kExists: break;
      case AttrSelector::kEquals:
        if (t != a.value) return false;
        break;
      case AttrSelector::kIncludes:
        if (!HasToken(t, a.value)) return false;
        break;
      case AttrSelector::kDashMatch:
        if (!(t == a.value || (t.size() > a.value.size() && t.substr(0, a.value.size()) == a.value &&
                               t[a.value.size()] == u'-')))
          return false;
        break;
      case AttrSelector::kPrefix:
        if (a.value.empty() || t.substr(0, a.value.size()) != a.value) return false;
        break;
      case AttrSelector::kSuffix:
        if (a.value.empty() || t.size() < a.value.size() || t.substr(t.size() - a.value.size()) != a.value)
          return false;
        break;
      case AttrSelector::kSubstring:
        if (a.value.empty() || t.find(a.value) == std::u16string_view::npos) return false;
        break;
    }
  }
  if (c.firstChild) {
    for (NodeId p = tree_->PrevSibling(e); p != kNoNode; p = tree_->PrevSibling(p))
      if (tree_->IsElement(p)) return false;
  }
  if (c.link) {
    uint16_t tag = tree_->Tag(e);
    if ((tag != kTagA && tag != kTagAREA && tag != kTagLINK) || !tree_->HasAttr(e, kAttrHref)) return false;
  }
  return true;
}

int StyleEngine::MatchFrom(const Selector& sel, size_t part, NodeId e, size_t* budget) const {
  if (*budget == 0) return kFailAll;
  --*budget;
  if (!CompoundMatches(sel.compounds[part], e)) return kFailHere;
  if (part + 1 == sel.compounds.size()) return kMatch;
  auto parentElement = [&](NodeId x) -> NodeId {
    NodeId p = (*tree_)[x].parent;
    return p != kNoNode && tree_->IsElement(p) ? p : kNoNode;
  };
  auto prevElement = [&](NodeId x) -> NodeId {
    for (NodeId p = tree_->PrevSibling(x); p != kNoNode; p = tree_->PrevSibling(p))
      if (tree_->IsElement(p)) return p;
    return kNoNode;
  };
  switch (sel.combinators[part]) {
    case '>': {
      NodeId p = parentElement(e);
      return p == kNoNode ? kFailAll : MatchFrom(sel, part + 1, p, budget);
    }
    case '+': {
      NodeId s = prevElement(e);
      if (s == kNoNode) return kFailHere;
      return MatchFrom(sel, part + 1, s, budget);
    }
    case '~': {
      for (NodeId s = prevElement(e); s != kNoNode; s = prevElement(s)) {
        int r = MatchFrom(sel, part + 1, s, budget);
        if (r != kFailHere) return r;
      }
      return kFailHere;
    }
    default: {
      for (NodeId p = parentElement(e); p != kNoNode; p = parentElement(p)) {
        int r = MatchFrom(sel, part + 1, p, budget);
        if (r != kFailHere) return r;
      }
      return kFailAll;
    }
  }
}

bool StyleEngine::Matches(const Selector& sel, NodeId e, size_t* budget) const {
  return MatchFrom(sel, 0, e, budget) == kMatch;
}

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

Display StyleEngine::DefaultDisplay(NodeId e) const {
  if (tree_->HasAttr(e, kAttrHidden)) return Display::kNone;
  uint16_t tag = tree_->Tag(e);
  return tag < Names::TagCount() ? Names::Tag(tag).display : Display::kInline;
}

bool StyleEngine::DisplayIsNone(NodeId e) {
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
    if (state && state->inlineStyle) return false;
    const KeyFilter& f = follows_.filter;
    if (f.any || (f.tags && f.Has(TagHashOf(tag)))) return false;
    const MarkupAttr* attrs = node.size ? tree_->MarkupAttrsOf(e) : nullptr;
    bool idSeen = false, classSeen = false;
    for (uint32_t i = 0; i < node.size; ++i) {
      const MarkupAttr& a = attrs[i];
      if (a.name == kAttrHidden || a.name == kAttrStyle) return false;
      if (a.name == kAttrId && !idSeen) {
        idSeen = true;
        const uint64_t id = f.ids && a.length ? IdHash(tree_->Pool(a.offset, a.length)) : 0;
        if (id && f.Has(id)) return false;
      } else if (a.name == kAttrClass && !classSeen) {
        classSeen = true;
        if (f.classes && AnyClassHash(tree_->Pool(a.offset, a.length), [&](uint64_t h) { return f.Has(h); }))
          return false;
      }
    }
    return true;
  }
  return !tree_->HasAttr(e, kAttrHidden) && !HasOwnStyle(e) && !MayMatch(follows_.filter, e);
}

std::u16string StyleEngine::Value(NodeId e, std::u16string_view property) {
  if (property == u"display") {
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
