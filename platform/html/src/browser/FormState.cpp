#include "FormState.h"

#include "Out.h"

namespace zelora::html {

NodeId FormState::SelectOf(const Tree& t, NodeId option) {
  NodeId p = t[option].parent;
  if (p != kNoNode && t.IsElement(p) && t.Tag(p) == kTagOPTGROUP) p = t[p].parent;
  return p != kNoNode && t.IsElement(p) && t.Tag(p) == kTagSELECT ? p : kNoNode;
}

void FormState::Options(const Tree& t, NodeId select, std::vector<NodeId>* out) {
  out->clear();
  for (NodeId c = t[select].first; c != kNoNode; c = t[c].next) {
    if (!t.IsElement(c)) continue;
    if (t.Tag(c) == kTagOPTION) {
      out->push_back(c);
    } else if (t.Tag(c) == kTagOPTGROUP) {
      for (NodeId o = t[c].first; o != kNoNode; o = t[o].next)
        if (t.IsElement(o) && t.Tag(o) == kTagOPTION) out->push_back(o);
    }
  }
}

const std::vector<NodeId>& FormState::OptionsOf(Document* document, NodeId select) {
  const Tree& t = document->tree();
  Document::ListOptions& last = document->LastListOptions();
  if (last.select != select || last.structureVersion != t.StructureVersion()) {
    Options(t, select, &last.options);
    last.select = select;
    last.structureVersion = t.StructureVersion();
    last.chosenKnown = false;
  }
  return last.options;
}

namespace {

bool Marked(const Tree& t, NodeId option) {
  if (ElementState* s = t.FindState(option))
    if (s->ExtrasOrNone().selected >= 0) return s->ExtrasOrNone().selected != 0;
  return t.HasAttr(option, kAttrSelected);
}

bool SingleRow(const Tree& t, NodeId select) {
  auto size = t.AttrText(select, kAttrSize);
  if (!size) return true;
  auto n = ParseInteger(*size);
  return !n || *n <= 1;
}

}  // namespace

bool FormState::OptionSelected(Document* document, NodeId option) {
  Tree& t = document->tree();
  NodeId select = SelectOf(t, option);
  if (select == kNoNode || t.HasAttr(select, kAttrMultiple)) return Marked(t, option);
  const std::vector<NodeId>& options = OptionsOf(document, select);
  Document::ListOptions& last = document->LastListOptions();
  if (last.chosenKnown && last.chosenVersion == t.Version()) return last.chosen == option;
  NodeId chosen = kNoNode;
  for (NodeId o : options)
    if (Marked(t, o)) chosen = o;
  if (chosen == kNoNode && SingleRow(t, select)) {
    for (NodeId o : options) {
      if (!t.HasAttr(o, kAttrDisabled)) {
        chosen = o;
        break;
      }
    }
  }
  last.chosenKnown = true;
  last.chosenVersion = t.Version();
  last.chosen = chosen;
  return chosen == option;
}

void FormState::SelectOption(Document* document, NodeId option, bool selected) {
  Tree& t = document->tree();
  NodeId select = SelectOf(t, option);
  if (selected && select != kNoNode && !t.HasAttr(select, kAttrMultiple)) {
    std::vector<NodeId> options;
    Options(t, select, &options);
    for (NodeId o : options) t.State(o).Extras().selected = o == option ? 1 : 0;
  } else {
    t.State(option).Extras().selected = selected ? 1 : 0;
  }
  t.Touch();
}

bool FormState::Checked(Document* document, NodeId input) {
  const Tree& t = document->tree();
  if (ElementState* s = t.FindState(input))
    if (s->ExtrasOrNone().checked >= 0) return s->ExtrasOrNone().checked != 0;
  return t.HasAttr(input, kAttrChecked);
}

void FormState::Check(Document* document, NodeId input, bool checked) {
  Tree& t = document->tree();
  t.State(input).Extras().checked = checked ? 1 : 0;
  if (checked && InputType(t, input) == u"radio") {
    std::u16string name(t.AttrView(input, kAttrName));
    if (!name.empty()) {
      NodeId form = document->FormOwnerOf(input);
      for (NodeId e : t.AllElements()) {
        if (e == input || t.Tag(e) != kTagINPUT || t.AttrView(e, kAttrName) != name) continue;
        if (InputType(t, e) != u"radio" || document->FormOwnerOf(e) != form) continue;
        t.State(e).Extras().checked = 0;
      }
    }
  }
  t.Touch();
}

std::u16string FormState::InputType(const Tree& t, NodeId input) {
  static const char16_t* const kTypes[] = {u"button", u"checkbox", u"file",  u"hidden", u"image",
                                           u"password", u"radio",  u"reset", u"submit", u"text"};
  auto type = t.AttrText(input, kAttrType);
  if (type) {
    std::u16string lower = LowerAscii(*type);
    for (const char16_t* k : kTypes)
      if (lower == k) return lower;
  }
  return u"text";
}

}  // namespace zelora::html
