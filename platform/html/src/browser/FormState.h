// The state of form controls that is not in their attributes: the selection of OPTIONs (with the rules of a
// single-selection list), and the check state of radio groups.
#pragma once

#include <vector>

#include "Document.h"

namespace zelora::html {

class FormState {
 public:
  // The SELECT an OPTION belongs to (its parent, or its OPTGROUP's parent), or kNoNode.
  static NodeId SelectOf(const Tree& tree, NodeId option);
  static void Options(const Tree& tree, NodeId select, std::vector<NodeId>* out);
  // The same, kept by the document until its structure changes.
  static const std::vector<NodeId>& OptionsOf(Document* document, NodeId select);
  // Whether an OPTION is selected now. In a single-selection list the last option marked selected is the
  // selected one; with none marked, a list that shows one row selects its first enabled option.
  static bool OptionSelected(Document* document, NodeId option);
  // Selects or deselects an OPTION; selecting one in a single-selection list deselects the others.
  static void SelectOption(Document* document, NodeId option, bool selected);
  // Checks or unchecks an INPUT; checking a radio button unchecks the others of its group.
  static void Check(Document* document, NodeId input, bool checked);
  static bool Checked(Document* document, NodeId input);
  // The INPUT type as the DOM reads it: one of the ten HTML 4 types, lower case.
  static std::u16string InputType(const Tree& tree, NodeId input);
};

}  // namespace zelora::html
