// Which rules an element matches: the filters of a rule's key name and of the names of the element's ancestors,
// and the selectors themselves, compound by compound and combinator by combinator.
#include <algorithm>

#include "StyleEngine.h"
#include "StyleNames.h"

namespace zelora::html {

namespace {

enum { kMatch, kFailHere, kFailAll };

}  // namespace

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
    names_.ownStyle = (state && state->ExtrasOrNone().inlineStyle) || tree_->HasAttr(e, kAttrStyle);
    names_.ownStyleKnown = true;
  }
  return names_.ownStyle;
}

void StyleEngine::AddNames(NodeId e, AncestorNames* names) const {
  names->Add(TagHash(tree_->TagName(tree_->Tag(e))));
  std::u16string_view id = tree_->AttrView(e, kAttrId);
  if (!id.empty()) names->Add(IdHash(id));
  ForEachToken(tree_->AttrView(e, kAttrClass), [&](std::u16string_view cls) { names->Add(ClassHash(cls)); });
}

const StyleEngine::AncestorNames& StyleEngine::AncestorsOf(NodeId e, uint64_t version) {
  static const AncestorNames kNone;
  // The path kept from the root down is that of the element asked about before, in the tree as it stands: the
  // climb from this one stops at the nearest of its ancestors on that path, so that the elements of a page
  // asked about in order cost a short climb each, however deep the page (a script can nest elements without
  // end).
  if (namesVersion_ != version || namesTreeVersion_ != tree_->Version()) {
    namesPath_.clear();
    namesAt_.clear();
    namesVersion_ = version;
    namesTreeVersion_ = tree_->Version();
  }
  chain_.clear();
  size_t shared = 0;
  for (NodeId p = (*tree_)[e].parent; p != kNoNode && tree_->IsElement(p); p = (*tree_)[p].parent) {
    auto at = namesAt_.find(p);
    if (at != namesAt_.end() && at->second < namesPath_.size() && namesPath_[at->second].first == p) {
      shared = at->second + 1;
      break;
    }
    chain_.push_back(p);
  }
  std::reverse(chain_.begin(), chain_.end());
  namesPath_.resize(shared);
  for (NodeId p : chain_) {
    AncestorNames names = namesPath_.empty() ? AncestorNames() : namesPath_.back().second;
    AddNames(p, &names);
    namesAt_[p] = namesPath_.size();
    namesPath_.emplace_back(p, names);
  }
  return namesPath_.empty() ? kNone : namesPath_.back().second;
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

}  // namespace zelora::html
