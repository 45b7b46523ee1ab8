#include "dax/model/nodes/NodeTEXTAREA.h"

#include "dax/com/CollectorServices.h"
#include "dax/document/TextHighlighter.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DaxSettings.h"
#include "dax/model/DomException.h"
#include "dax/model/nodes/NodeINPUT.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

CNodeTEXTAREA::CNodeTEXTAREA(CNodeSelector* selector) : CNodeObject(selector) {
  if (!node_ || FAILED(node_->QueryInterface(&textArea_)) || !textArea_) DAX_THROW_HERE();
  ComBstr value;
  if (FAILED(textArea_->get_value(value.Out()))) DAX_THROW_HERE();
  value_ = CDaxString(value.View());
  if (FAILED(textArea_->createTextRange(&textRange_)) || !textRange_) DAX_THROW_HERE();
  VARIANT_BOOL readOnly = VARIANT_FALSE;
  if (SUCCEEDED(textArea_->get_readOnly(&readOnly)) && readOnly == VARIANT_TRUE) readOnly_ = true;
  accessKey_ = CNodeINPUT::AccessKeyOf(*selector_);
}

CNodeTEXTAREA::~CNodeTEXTAREA() {
  if (textRange_) textRange_->Release();
  if (textArea_) textArea_->Release();
}

CNodeAttributes CNodeTEXTAREA::GetAttributes() {
  CNodeAttributes record = CNodeObject::GetAttributes();
  record.Set(CNodeAttributes::kLink, !IsDisabled());
  return record;
}

CDaxString CNodeTEXTAREA::GetLabel() { return CNodeINPUT::ControlCaption(*selector_, /*first=*/true); }

CDaxString CNodeTEXTAREA::RenderPhrase(DAXCTX context, long phrase) {
  if (phrase != 0) DAX_THROW_HERE();
  CDaxString prefix;
  if (IsDisabled()) prefix = Message(DaxMessage::DISABLED_RENDER);
  if (IsReadOnly()) prefix = Message(DaxMessage::READONLY_RENDER);
  if (context == DAXCTX_LINK) prefix = GetLabel();
  CDaxString text;
  if (value_.HasText())
    text.FormatMessage(Message(DaxMessage::TEXTAREA_RENDER).CStr(), value_, prefix);
  else
    text.FormatMessage(Message(DaxMessage::TEXTAREA_EMPTY_RENDER).CStr(), prefix);
  lastRender_ = text + CNodeINPUT::AccessKeyText(*this, accessKey_);
  lastRender_.renderStart = 0;
  lastRender_.renderEnd = RenderBound(text.GetLength());
  return lastRender_;
}

void CNodeTEXTAREA::PutText(CDaxString text) {
  const bool changed = !(text == value_);
  value_ = text;
  if (FAILED(textArea_->put_value(ComBstr(text.View())))) DAX_THROW_HERE();
  if (changed) selector_->InvokeByName(CDaxString(u"onchange"));
}

void CNodeTEXTAREA::Highlight(long offset) {
  CZelDom* dom = GetDom();
  if (!dom || !dom->GetCollector() || !dom->GetCollector()->IsHighlighting()) return;
  textRange_->collapse(VARIANT_TRUE);
  textRange_->select();
  const std::u16string_view value = value_.View();
  const size_t at = value.empty() ? std::u16string_view::npos : lastRender_.View().find(value);
  if (at == std::u16string_view::npos) {
    CNodeObject::Highlight(offset);
  } else if (const long i = offset - static_cast<long>(at); i >= static_cast<long>(value.size())) {
    CNodeObject::Highlight(offset);
  } else if (i >= 0) {
    // The field's range counts a line break as one character: take off the line feeds up to the character.
    long t = i;
    for (long k = 0; k <= i; ++k)
      if (value[static_cast<size_t>(k)] == u'\n') --t;
    ComPtr<IHTMLTxtRange> duplicate;
    if (t >= 0 && SUCCEEDED(textRange_->duplicate(duplicate.Out())) && duplicate)
      CTextHighlighter::HighlightRange(duplicate, dom, t, lastRender_, offset);
  }
  dom->SetPOR(*selector_);
}

CDaxString CNodeTEXTAREA::WhereAmIPart(long terse, long) {
  ComPtr<IHTMLFormElement> form;
  if (FAILED(textArea_->get_form(form.Out()))) form = nullptr;
  CDaxString text = CNodeINPUT::FormWhereAmI(*this, *selector_, form, terse, DaxMessage::WAITEXTAREA,
                                             DaxMessage::WAITEXTAREA_V);
  CNodeINPUT::AppendCaptionLine(text, *this, GetLabel());
  CNodeINPUT::AppendKeyLines(text, *this, accessKey_);
  return text;
}
