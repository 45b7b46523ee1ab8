#include "dax/model/nodes/NodeOPTION.h"

#include "dax/document/ZelDom.h"
#include "dax/document/ZelDomEventCallback.h"
#include "dax/model/DaxSettings.h"
#include "dax/model/DomException.h"
#include "dax/model/nodes/NodeINPUT.h"
#include "dax/model/NodeProxy.h"
#include "dax/model/nodes/NodeSELECT.h"
#include "dax/model/ZelTreeWalker.h"

using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {
// The nearest SELECT at or above the position; false when there is none.
bool UpToSelectNode(const CNodeSelector& position, CZelTreeWalker& select) {
  select = CZelTreeWalker(position);
  while (select.GetTagEnum() != DAX_SELECT)
    if (!select.MoveParent(/*atEnd=*/false)) return false;
  return true;
}
}  // namespace

bool CNodeOPTION::IsSelected(const CNodeSelector& position) {
  ComPtr<IHTMLOptionElement> option;
  VARIANT_BOOL selected = VARIANT_FALSE;
  IHTMLDOMNode* node = position.GetNode();
  if (!node || FAILED(node->QueryInterface(option.Out())) || !option || FAILED(option->get_selected(&selected)))
    DAX_THROW_HERE();
  return selected == VARIANT_TRUE;
}

CNodeOPTION::CNodeOPTION(CNodeSelector* selector) : CNodeObject(selector) {
  if (!node_ || FAILED(node_->QueryInterface(&option_)) || !option_) DAX_THROW_HERE();
  if (!selector_->GetAttributeString(CDaxString(u"label"), label_)) label_ = CDaxString();
}

CNodeOPTION::~CNodeOPTION() {
  if (option_) option_->Release();
}

bool CNodeOPTION::Selected() const {
  VARIANT_BOOL selected = VARIANT_FALSE;
  return SUCCEEDED(option_->get_selected(&selected)) && selected == VARIANT_TRUE;
}

CNodeAttributes CNodeOPTION::GetAttributes() {
  CNodeAttributes record = CNodeObject::GetAttributes();
  record.Set(CNodeAttributes::kLink, IsActivateable(DAXKEY_NONE) == 1);
  return record;
}

bool CNodeOPTION::IsRenderable() {
  return selector_->IsVisible() && (Selected() || selector_->AncestorAllowsChildren(DAX_SELECT));
}

long CNodeOPTION::GetRenderableCount(DAXCTX context) {
  if (!selector_->IsVisible()) return 0;
  if (context == DAXCTX_PLAY) return IsRenderable() && Selected() ? 1 : 0;
  if (context == DAXCTX_LINK) return selector_->AncestorAllowsChildren(DAX_SELECT) ? 1 : 0;
  return IsRenderable() ? 1 : 0;
}

long CNodeOPTION::IsActivateable(DAXKEY_COMBO) {
  if (IsDisabled() || selector_->IsInsideDisabled(DAX_OPTGROUP) || selector_->IsInsideDisabled(DAX_SELECT)) return 0;
  return selector_->AncestorAllowsChildren(DAX_SELECT) ? 1 : 0;
}

CDaxString CNodeOPTION::RenderPhrase(DAXCTX context, long phrase) {
  if (phrase != 0) DAX_THROW_HERE();
  if (context == DAXCTX_PLAY) return CDaxString();
  return Render();
}

CDaxString CNodeOPTION::OptionCaption(const CNodeSelector& position, bool firstOnly) {
  CDaxString text = CNodeINPUT::FindControlLabel(position, DAX_OPTGROUP, firstOnly);
  text += label_;
  if (text.HasText()) {
    const bool blankFirst = text.View().front() == u' ';
    if (text.View().back() != u' ') text += CDaxString(u" ");
    if (!blankFirst) text = u" " + text;
  }
  return text;
}

CDaxString CNodeOPTION::Render() {
  if (selector_->IsAtEnd())
    return Message(Selected() ? DaxMessage::OPTION_SELECTED : DaxMessage::OPTION_NOT_SELECTED);
  // An option of a disabled group is disabled with it, and is said to be, as one disabled itself.
  const bool disabled = IsDisabled() || selector_->IsInsideDisabled(DAX_OPTGROUP);
  CDaxString text = disabled ? Message(DaxMessage::DISABLED_RENDER) : CDaxString();
  const long start = text.GetLength();
  text += OptionCaption(*selector_, /*firstOnly=*/true);
  text.renderStart = RenderBound(start);
  text.renderEnd = RenderBound(text.GetLength());
  return text;
}

void CNodeOPTION::Activate(DAXKEY_COMBO keys) {
  CZelTreeWalker selectPosition;
  if (!UpToSelectNode(*selector_, selectPosition)) return;
  VARIANT_BOOL before = VARIANT_FALSE;
  if (FAILED(option_->get_selected(&before))) DAX_THROW_HERE();
  ComPtr<IHTMLSelectElement> select;
  if (FAILED(selectPosition.GetNode()->QueryInterface(select.Out())) || !select) DAX_THROW_HERE();
  if (keys == DAXKEY_CONTROL) {
    VARIANT_BOOL now = VARIANT_FALSE;
    if (FAILED(option_->get_selected(&now)) ||
        FAILED(option_->put_selected(now == VARIANT_TRUE ? VARIANT_FALSE : VARIANT_TRUE)))
      DAX_THROW_HERE();
  } else {
    LONG index = 0;
    if (FAILED(option_->get_index(&index)) || FAILED(select->put_selectedIndex(index))) DAX_THROW_HERE();
  }
  VARIANT_BOOL after = VARIANT_FALSE;
  if (FAILED(option_->get_selected(&after))) DAX_THROW_HERE();
  if (before == after) return;
  ComVariant handler;
  if (FAILED(select->get_onchange(&handler))) DAX_THROW_HERE();
  CZelDomEventCallback* own = nullptr;
  if (GetDom()) GetDom()->GetEventCallback(CZelDomEventCallback::kSelectChange, own);
  if (CNodeSELECT::IsPageHandler(handler, own)) selectPosition.InvokeByName(CDaxString(u"onchange"));
}

CDaxString CNodeOPTION::WhereAmIPart(long terse, long first) {
  CZelTreeWalker selectPosition;
  if (!UpToSelectNode(*selector_, selectPosition)) return CDaxString();
  long index = 0;
  long count = 0;
  CNodeObject::GetTagIndexIn(selectPosition, *selector_, index, count);
  CDaxString number, total, text;
  number.Format(u"%d", index);
  total.Format(u"%d", count);
  text.FormatMessage(Message(terse ? DaxMessage::WAIOPTION : DaxMessage::WAIOPTION_V).CStr(), number, total);
  if (first) {
    const CDaxString caption =
        CNodeINPUT::ControlCaption(selectPosition, /*first=*/false) + OptionCaption(*selector_, /*firstOnly=*/false);
    if (caption.GetLength() > 0) CNodeINPUT::AppendCaptionLine(text, *this, caption);
  }
  if (HasEventHandlers()) {
    text += CDaxString(u"\n");
    text += Message(DaxMessage::WAIEVENT);
  }
  return text;
}
