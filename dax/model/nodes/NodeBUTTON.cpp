#include "dax/model/nodes/NodeBUTTON.h"

#include "dax/model/DaxSettings.h"
#include "dax/model/DomException.h"
#include "dax/model/nodes/NodeINPUT.h"
#include "dax/model/ZelTreeWalker.h"
#include "html/elements.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

namespace {
struct KindRow {
  long start, endStructured, endPlain, whereTerse, whereVerbose;
};
constexpr KindRow kKinds[] = {{6, 9, 33, 90, 99}, {7, 10, 37, 96, 105}, {8, 11, 38, 97, 106}};

ComPtr<IHTMLButtonElement> ButtonOf(IHTMLDOMNode* node) {
  ComPtr<IHTMLButtonElement> button;
  if (!node || FAILED(node->QueryInterface(button.Out())) || !button) DAX_THROW_HERE();
  return button;
}
}  // namespace

CNodeBUTTON::CNodeBUTTON(CNodeSelector* selector) : CNodeObject(selector) {
  ComPtr<IHTMLButtonElement> button = ButtonOf(node_);
  ComBstr type;
  if (SUCCEEDED(button->get_type(type.Out()))) {
    const std::u16string lower = CNodeINPUT::LowerCase(type.View());
    kind_ = lower == u"button" ? 0 : lower == u"reset" ? 1 : 2;
  }
  accessKey_ = CNodeINPUT::AccessKeyOf(*selector_);
}

CNodeAttributes CNodeBUTTON::GetAttributes() {
  CNodeAttributes record = CNodeObject::GetAttributes();
  record.Set(CNodeAttributes::kLink, IsActivateable(DAXKEY_NONE) == 1);
  return record;
}

long CNodeBUTTON::GetRenderableCount(DAXCTX context) {
  return context == DAXCTX_PLAY && selector_->IsVisible() && IsRenderable() ? 1 : 0;
}

bool CNodeBUTTON::IsStructured() const {
  CNodeSelector start(*selector_);
  start.SetAtEnd(/*atEnd=*/false);
  CZelTreeWalker walker(*selector_);
  walker.SetAtEnd(/*atEnd=*/true);
  bool passedBoundary = false;
  while (walker.MovePrev() && !walker.IsEqual(start)) {
    if (passedBoundary && walker.IsRenderable(1)) return true;
    if (walker.IsBlockBoundary()) passedBoundary = true;
  }
  return false;
}

bool CNodeBUTTON::IsRenderable() {
  if (!selector_->IsVisible()) return false;
  if (selector_->IsAtEnd() || IsDisabled()) return true;
  return IsStructured();
}

CDaxString CNodeBUTTON::RenderPhrase(DAXCTX context, long phrase) {
  if (phrase != 0) DAX_THROW_HERE();
  const KindRow& row = kKinds[kind_];
  const CDaxString caption =
      context == DAXCTX_LINK ? CNodeINPUT::ControlCaption(*selector_, /*first=*/true) : CDaxString();
  CDaxString text;
  if (selector_->IsAtEnd()) {
    if (IsStructured()) {
      text.FormatMessage(Message(row.endStructured).CStr(), caption);
      return text;
    }
    text.FormatMessage(Message(row.endPlain).CStr(), caption);
    text.renderEnd = RenderBound(text.GetLength());
    text += CNodeINPUT::AccessKeyText(*this, accessKey_);
    return text;
  }
  if (IsDisabled()) return Message(DaxMessage::DISABLED_RENDER);
  if (!IsRenderable()) return text;
  const bool events = HasEventHandlers();
  const long setting = CNodeINPUT::SettingInt(*this, EVENT_ANNOUNCEMENT);
  if (events && setting == 2) text += Message(DaxMessage::EVENT_RENDER);
  CDaxString start;
  start.FormatMessage(Message(row.start).CStr(), caption);
  const long before = text.GetLength();
  text = text + start;
  text.renderStart = RenderBound(before);
  text.renderEnd = RenderBound(text.GetLength());
  if (events && setting == 1) text += Message(DaxMessage::EVENT_RENDER);
  return text;
}

CDaxString CNodeBUTTON::WhereAmIPart(long terse, long) {
  ComPtr<IHTMLButtonElement> button = ButtonOf(node_);
  ComPtr<IHTMLFormElement> form;
  if (FAILED(button->get_form(form.Out()))) form = nullptr;
  const KindRow& row = kKinds[kind_];
  CDaxString text = CNodeINPUT::FormWhereAmI(*this, *selector_, form, terse, row.whereTerse, row.whereVerbose);
  CNodeINPUT::AppendKeyLines(text, *this, accessKey_);
  return text;
}

IHTMLTxtRange* CNodeBUTTON::CreateTextRange() {
  IHTMLTxtRange* range = nullptr;
  if (FAILED(ButtonOf(node_)->createTextRange(&range)) || !range) DAX_THROW_HERE();
  return range;
}
