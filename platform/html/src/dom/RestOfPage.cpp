#include "RestOfPage.h"

#include <utility>

#include "Names.h"

namespace zelora::html {

namespace {

bool Alike(const Tree& shown, NodeId s, const Tree& whole, NodeId w) {
  if (shown[s].kind != whole[w].kind) return false;
  return !shown.IsElement(s) || shown.TagName(shown.Tag(s)) == whole.TagName(whole.Tag(w));
}

// A detached copy of `top` of `whole` with all it holds, made without a walk of the stack's depth.
NodeId CopyOf(Tree& shown, const Tree& whole, NodeId top, std::vector<NodeId>* scripts) {
  auto make = [&](NodeId w) {
    if (!whole.IsElement(w)) return shown.NewText(whole.Text(w), whole[w].kind);
    const NodeId e = shown.NewElement(shown.TagIdFor(whole.TagName(whole.Tag(w))));
    whole.ForEachAttr(w, [&](std::u16string_view name, const AttrValue& value) {
      if (!value.variant) shown.AddMarkupAttr(e, shown.AttrIdFor(name), value.text);
    });
    if (shown.Tag(e) == kTagSCRIPT) scripts->push_back(e);
    return e;
  };
  const NodeId root = make(top);
  std::vector<std::pair<NodeId, NodeId>> open{{top, root}};  // the ancestors of the next node, with their copies
  for (NodeId w = whole.Next(top, top); w != kNoNode; w = whole.Next(w, top)) {
    while (open.back().first != whole[w].parent) open.pop_back();
    const NodeId made = make(w);
    shown.AppendWhileBuilding(open.back().second, made);
    open.emplace_back(w, made);
  }
  return root;
}

// Lays the children of `w` over those of `s`. Trees are no deeper than their builder lets them be, which bounds
// the depth of this walk.
void Lay(Tree& shown, NodeId s, const Tree& whole, NodeId w, std::vector<NodeId>* scripts) {
  NodeId sc = shown[s].first;
  NodeId wc = whole[w].first;
  for (; sc != kNoNode && wc != kNoNode && Alike(shown, sc, whole, wc); sc = shown[sc].next, wc = whole[wc].next) {
    if (shown.IsElement(sc))
      Lay(shown, sc, whole, wc, scripts);
    else
      shown.SetText(sc, whole.Text(wc));
  }
  while (sc != kNoNode) {
    const NodeId next = shown[sc].next;
    shown.Detach(sc);
    sc = next;
  }
  for (; wc != kNoNode; wc = whole[wc].next) shown.Append(s, CopyOf(shown, whole, wc, scripts));
}

}  // namespace

void AddRestOfPage(Tree& shown, const Tree& whole, std::vector<NodeId>* scripts) {
  const NodeId s = shown.Root();
  const NodeId w = whole.Root();
  if (s == kNoNode || w == kNoNode || !Alike(shown, s, whole, w)) return;
  Lay(shown, s, whole, w, scripts);
}

}  // namespace zelora::html
