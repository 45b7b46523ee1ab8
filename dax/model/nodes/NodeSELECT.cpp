#include "dax/model/nodes/NodeSELECT.h"

#include "dax/document/ZelDom.h"
#include "dax/document/ZelDomEventCallback.h"
#include "dax/model/DaxSettings.h"
#include "dax/model/DomException.h"
#include "dax/model/nodes/NodeINPUT.h"
#include "dax/model/nodes/NodeOPTION.h"
#include "dax/model/ZelTreeWalker.h"

using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {
const CDaxString& SwitchName() {
  static const CDaxString name(u"OrvZelSelectMenu");
  return name;
}

ComPtr<IHTMLSelectElement> SelectOf(IHTMLDOMNode* node) {
  ComPtr<IHTMLSelectElement> select;
  if (!node || FAILED(node->QueryInterface(select.Out())) || !select) DAX_THROW_HERE();
  return select;
}
}  // namespace

// Whether an onchange value is a handler of the page's own (a function object, or the attribute's script).
bool CNodeSELECT::IsPageHandler(const VARIANT& value, IDispatch* own) {
  if (value.vt == VT_DISPATCH) return value.pdispVal && value.pdispVal != own;
  if (value.vt == VT_BSTR) return CDaxString(value.bstrVal).HasText();
  return false;
}

CNodeSELECT::CNodeSELECT(CNodeSelector* selector) : CNodeObject(selector) {
  ComPtr<IHTMLSelectElement> select = SelectOf(node_);
  VARIANT_BOOL multiple = VARIANT_FALSE;
  if (SUCCEEDED(select->get_multiple(&multiple)) && multiple == VARIANT_TRUE) multiple_ = true;
  CZelDomEventCallback* callback = nullptr;
  ComVariant handler;
  const bool read = SUCCEEDED(select->get_onchange(&handler));
  if ((!read || !IsPageHandler(handler, nullptr)) && GetDom() &&
      GetDom()->GetEventCallback(CZelDomEventCallback::kSelectChange, callback)) {
    ComVariant value;
    value.vt = VT_DISPATCH;
    value.pdispVal = callback;
    callback->AddRef();
    select->put_onchange(value);
  }
  EnableShowChildren(IsAllowShowChildren());
}

bool CNodeSELECT::IsAllowShowChildren() {
  bool show = false;
  return selector_->GetAttributeBool(SwitchName(), show) && show;
}

void CNodeSELECT::EnableShowChildren(bool show) { selector_->SetAttributeBool(SwitchName(), show); }

CNodeAttributes CNodeSELECT::GetPhraseAttributes(DAXCTX, long phrase) {
  if (phrase != 0) DAX_THROW_HERE();
  CNodeAttributes record = CNodeObject::GetAttributes();
  record.Set(CNodeAttributes::kLink, IsActivateable(DAXKEY_NONE) == 1);
  return record;
}

CDaxString CNodeSELECT::GetLabel() { return CNodeINPUT::ControlCaption(*selector_, /*first=*/true); }

CDaxString CNodeSELECT::Render() {
  if (selector_->IsAtEnd()) return Message(DaxMessage::SELECT_END);
  LONG count = 0;
  if (FAILED(SelectOf(node_)->get_length(&count))) DAX_THROW_HERE();
  CDaxString announcement;
  announcement.Format(Message(multiple_ ? DaxMessage::SELECT_MULTI_BEGIN : DaxMessage::SELECT_BEGIN).CStr(),
                      static_cast<long>(count));
  return WithEventAnnouncement(announcement);
}

CDaxString CNodeSELECT::RenderPhrase(DAXCTX context, long phrase) {
  if (phrase != 0) DAX_THROW_HERE();
  const CDaxString shown =
      Message(IsAllowShowChildren() ? DaxMessage::SELECT_OPTIONS_SHOWN : DaxMessage::SELECT_OPTIONS_HIDDEN);
  if (selector_->IsAtEnd()) return Render();
  const CDaxString disabled = IsDisabled() ? Message(DaxMessage::DISABLED_RENDER) : CDaxString();
  CDaxString text;
  if (context == DAXCTX_JUMPF || context == DAXCTX_JUMPB) {
    text = disabled + Message(multiple_ ? DaxMessage::SELECT_JUMP_MULTI_BEGIN : DaxMessage::SELECT_JUMP_BEGIN);
    text = text + shown;
    return text;
  }
  CDaxString lead(disabled);
  if (context == DAXCTX_LINK) lead = lead + GetLabel();
  text = lead + Render();
  text = text + shown;
  if (context == DAXCTX_PLAY && !IsAllowShowChildren()) text = text + SelectedOptionsText();
  return text;
}

CDaxString CNodeSELECT::SelectedOptionsText() {
  CDaxString text;
  ComPtr<IHTMLSelectElement> select;
  if (!node_ || FAILED(node_->QueryInterface(select.Out())) || !select) return text;
  LONG selected = -1;
  if (FAILED(select->get_selectedIndex(&selected)) || selected < 0) return text;
  LONG count = 0;
  if (FAILED(select->get_length(&count))) count = 0;
  CZelDom* dom = GetDom();
  for (LONG i = selected; i < count; ++i) {
    ComPtr<IDispatch> item;
    ComPtr<IHTMLDOMNode> optionNode;
    if (FAILED(select->item(ComVariant(static_cast<LONG>(i)), ComVariant(static_cast<LONG>(i)), item.Out())) ||
        !item || FAILED(item->QueryInterface(optionNode.Out())) || !optionNode)
      DAX_THROW_HERE();
    CZelTreeWalker option(CNodeSelector(dom, optionNode, /*atEnd=*/true));
    option.BuildAncestorStack();
    if (!CNodeOPTION::IsSelected(option)) continue;
    const bool children = option.HasChildren();
    CNodeSelector start(option);
    start.SetAtEnd(/*atEnd=*/false);
    CNodeSelector end(option);
    end.SetAtEnd(children);
    text += CDaxString(u" ");
    text += dom->RenderTextRange(start, end);
    text += Message(DaxMessage::OPTION_SELECTED);
  }
  return text;
}

CDaxString CNodeSELECT::WhereAmIPart(long terse, long first) {
  static constexpr long kMessages[12] = {120, 121, 122, 122, 123, 123, 124, 125, 126, 126, 127, 127};
  const long index = (first ? (selector_->IsAtEnd() ? 4 : 2) : 0) + (terse ? 0 : 1) + (multiple_ ? 6 : 0);
  const long message = kMessages[index];
  CDaxString text = Message(message);
  if (message == DaxMessage::WAISELECT_START || message == DaxMessage::WAISELECT_M_START) {
    const CDaxString caption = CNodeINPUT::ControlCaption(*selector_, /*first=*/false);
    if (caption.HasText()) CNodeINPUT::AppendCaptionLine(text, *this, caption);
  }
  if (HasEventHandlers()) {
    text += CDaxString(u"\n");
    text += Message(DaxMessage::WAIEVENT);
  }
  return text;
}
