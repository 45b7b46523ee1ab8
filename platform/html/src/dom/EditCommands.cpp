#include "EditCommands.h"

#include <algorithm>
#include <climits>
#include <string>

#include "Document.h"
#include "FormState.h"
#include "NodeObject.h"
#include "TextClipboard.h"
#include "win/text.h"
#include "zelora/verify.h"

namespace zelora::html {

namespace {

// The text control an edit command works on, as it is now.
struct EditTarget {
  NodeId node = kNoNode;
  com::ComPtr<IHTMLInputElement> input;     // a one-line field
  com::ComPtr<IHTMLTextAreaElement> area;   // or a text area
  bool secret = false;                      // a password field
  bool readOnly = false;
  LONG maxLength = INT_MAX;
  std::u16string value;
  size_t start = 0, end = 0;                // the selection in the value (equal: the caret)
};

bool FindEditTarget(Document* document, EditTarget* target) {
  Tree& tree = document->tree();
  const NodeId node = document->ActiveElement();
  if (node == kNoNode || !tree.InDocument(node) || !tree.IsElement(node)) return false;
  com::ComPtr<IDispatch> object;
  if (FAILED(document->Out(node, object.Out())) || !object) return false;
  VARIANT_BOOL disabled = VARIANT_FALSE, readOnly = VARIANT_FALSE;
  com::ComBstr value;
  if (tree.Tag(node) == kTagINPUT) {
    const std::u16string type = FormState::InputType(tree, node);
    if (type != u"text" && type != u"password") return false;
    target->input = object.As<IHTMLInputElement>();
    if (!target->input) return false;
    target->secret = type == u"password";
    target->input->get_disabled(&disabled);
    target->input->get_readOnly(&readOnly);
    target->input->get_maxLength(&target->maxLength);
    target->input->get_value(value.Out());
  } else if (tree.Tag(node) == kTagTEXTAREA) {
    target->area = object.As<IHTMLTextAreaElement>();
    if (!target->area) return false;
    target->area->get_disabled(&disabled);
    target->area->get_readOnly(&readOnly);
    target->area->get_value(value.Out());
  } else {
    return false;
  }
  if (disabled != VARIANT_FALSE) return false;
  target->node = node;
  target->readOnly = readOnly != VARIANT_FALSE;
  target->value = std::u16string(value.View());
  // Without a selection of its own the control's caret is at the end of its text.
  const size_t length = target->value.size();
  target->start = target->end = length;
  if (document->SelectionElement() == node) {
    target->start = std::min(static_cast<size_t>(std::max<LONG>(document->SelectionStart(), 0)), length);
    target->end = std::clamp(static_cast<size_t>(std::max<LONG>(document->SelectionEnd(), 0)), target->start, length);
  }
  return true;
}

// Gives the control its new value with the caret at `caret`.
HRESULT ReplaceValue(Document* document, const EditTarget& target, const std::u16string& value, size_t caret) {
  com::ComBstr text(value);
  HRESULT hr = target.input ? target.input->put_value(text.Get()) : target.area->put_value(text.Get());
  if (FAILED(hr)) return hr;
  const auto at = static_cast<uint32_t>(caret);
  RangeEnds ends;
  ends.container = target.node;
  ends.start = ends.end = TextPoint{target.node, at};
  document->SelectRange(ends, target.node, static_cast<LONG>(at), static_cast<LONG>(at), false);
  return S_OK;
}

// What a paste puts into the control: a one-line field takes the first line only, and no more than its
// maximum length leaves room for (never half of a surrogate pair).
std::u16string Insertion(const EditTarget& target, std::u16string text) {
  if (target.input) text = text.substr(0, text.find_first_of(u"\r\n"));
  const size_t kept = target.value.size() - (target.end - target.start);
  const size_t limit = target.maxLength < 0 ? 0 : static_cast<size_t>(target.maxLength);
  const size_t room = kept >= limit ? 0 : limit - kept;
  text.resize(win::WholeUnits(text, room));
  return text;
}

}  // namespace

bool ParseEditCommand(std::u16string_view name, EditCommand* command) {
  if (EqualsNoCase(name, u"Cut")) *command = EditCommand::kCut;
  else if (EqualsNoCase(name, u"Copy")) *command = EditCommand::kCopy;
  else if (EqualsNoCase(name, u"Paste")) *command = EditCommand::kPaste;
  else return false;
  return true;
}

HRESULT ExecEditCommand(Document* document, EditCommand command, bool* done) {
  *done = false;
  EditTarget target;
  if (!document || !FindEditTarget(document, &target)) return S_OK;
  const std::u16string selected = target.value.substr(target.start, target.end - target.start);
  switch (command) {
    case EditCommand::kCopy:
    case EditCommand::kCut: {
      if (selected.empty() || target.secret) return S_OK;
      if (command == EditCommand::kCut && target.readOnly) return S_OK;
      if (!PutClipboardText(selected)) return E_FAIL;
      if (command == EditCommand::kCut) {
        std::u16string value = target.value;
        value.erase(target.start, selected.size());
        HRESULT hr = ReplaceValue(document, target, value, target.start);
        if (FAILED(hr)) return hr;
      }
      *done = true;
      return S_OK;
    }
    case EditCommand::kPaste: {
      std::u16string text;
      if (target.readOnly || !GetClipboardText(&text)) return S_OK;
      text = Insertion(target, std::move(text));
      if (text.empty()) return S_OK;
      std::u16string value = target.value;
      value.replace(target.start, selected.size(), text);
      HRESULT hr = ReplaceValue(document, target, value, target.start + text.size());
      if (FAILED(hr)) return hr;
      *done = true;
      return S_OK;
    }
  }
  ZELORA_UNREACHABLE();
}

}  // namespace zelora::html
