#include "dax/model/nodes/NodeFORM.h"

#include <algorithm>
#include <vector>

#include "dax/document/ZelDom.h"
#include "dax/model/DaxCollection.h"
#include "dax/model/DaxSettings.h"
#include "dax/model/DomException.h"
#include "dax/model/nodes/NodeINPUT.h"
#include "dax/model/NodeOrdinal.h"
#include "dax/model/ZelTreeWalker.h"
#include "html/elements.h"
#include "html/events.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

// The form of an element through its own interface; null when it has none.
template <class I>
ComPtr<IHTMLFormElement> FormThrough(IHTMLDOMNode* node) {
  ComPtr<I> element;
  ComPtr<IHTMLFormElement> form;
  if (!node || FAILED(node->QueryInterface(element.Out())) || !element || FAILED(element->get_form(form.Out())))
    DAX_THROW_HERE();
  return form;
}

}  // namespace

CNodeFORM::CNodeFORM(CNodeSelector* selector) : CNodeObject(selector) {
  hasSubmitButton_ = HasSubmitButton(*selector_);
}

bool CNodeFORM::HasSubmitButton(const CNodeSelector& form) {
  CZelDom* dom = form.GetDocument();
  if (!dom) DAX_THROW_HERE();
  return dom->FormRecords().HasSubmitButton(form.GetNode());
}

void CNodeFORM::FormIndex(const CNodeSelector& form, long& index, long& count) {
  CZelDom* dom = form.GetDocument();
  if (!dom) DAX_THROW_HERE();
  dom->FormRecords().FormIndex(form.GetNode(), index, count);
}

CNodeSelector CNodeFORM::GetFormOf(const CNodeSelector& control) {
  ComPtr<IHTMLFormElement> form;
  switch (control.GetTagEnum()) {
    case DAX_BUTTON: form = FormThrough<IHTMLButtonElement>(control.GetNode()); break;
    case DAX_INPUT: form = FormThrough<IHTMLInputElement>(control.GetNode()); break;
    case DAX_SELECT: form = FormThrough<IHTMLSelectElement>(control.GetNode()); break;
    case DAX_TEXTAREA: form = FormThrough<IHTMLTextAreaElement>(control.GetNode()); break;
    default: DAX_THROW_HERE();  // only the four controls have a form
  }
  if (!form) DAX_THROW_HERE();
  ComPtr<IHTMLDOMNode> node;
  if (FAILED(form->QueryInterface(node.Out())) || !node) DAX_THROW_HERE();
  CNodeSelector out(control);
  out.SetAtEnd(/*atEnd=*/false);
  out.SetOffset(-1);
  out.SetNode(node);
  out.BuildAncestorStack();
  return out;
}

bool CNodeFORM::ContainsControl(const CNodeSelector& form, const CNodeSelector& control) {
  try {
    CNodeSelector owner = GetFormOf(control);
    CNodeSelector start(form);
    start.SetAtEnd(/*atEnd=*/false);
    return owner.IsEqual(start);
  } catch (const CDomException&) {
    return false;
  }
}

void CNodeFORM::ControlPosition(const CNodeSelector& form, const CNodeSelector& control, long& position,
                                long& count) {
  CZelDom* dom = form.GetDocument();
  CNodeSelector target(control);
  target.SetAtEnd(/*atEnd=*/false);
  // The form's controls of the four tags, each with its place in the document.
  std::vector<std::pair<CNodeOrdinal, bool>> controls;  // ordinal, is the control asked about
  for (const char16_t* tagName : {u"BUTTON", u"INPUT", u"SELECT", u"TEXTAREA"}) {
    CDaxCollection items(dom->GetHTMLDocument3(), CDaxString(tagName));
    for (bool more = true; more; more = items.MoveNext()) {
      ComPtr<IHTMLDOMNode> node;
      node.Attach(items.GetItemNode());
      if (!node) break;
      CZelTreeWalker element(CNodeSelector(dom, node));
      element.BuildAncestorStack();
      if (element.GetTagEnum() == DAX_INPUT && !element.IsRenderable(0)) continue;
      if (!ContainsControl(form, element)) continue;
      controls.emplace_back(CNodeOrdinal(element), element.IsEqual(target));
    }
  }
  std::stable_sort(controls.begin(), controls.end(),
                   [](const auto& a, const auto& b) { return a.first.Compare(b.first) < 0; });
  count = static_cast<long>(controls.size());
  position = count + 1;
  for (size_t i = 0; i < controls.size(); ++i)
    if (controls[i].second) {
      position = static_cast<long>(i) + 1;
      break;
    }
}

void CNodeFORM::Activate(DAXKEY_COMBO) {
  ComPtr<IHTMLFormElement> form;
  if (!node_ || FAILED(node_->QueryInterface(form.Out())) || !form) DAX_THROW_HERE();
  // The page's own check runs first, at the FORM; a handler that cancels keeps the form from being sent.
  ComPtr<IHTMLElement3> element;
  if (SUCCEEDED(node_->QueryInterface(element.Out())) && element) {
    ComPtr<IDispatch> eventObject;
    CreateEventObj(eventObject.Out());
    ComVariant argument;
    if (eventObject) {
      argument.vt = VT_DISPATCH;
      argument.pdispVal = eventObject.Get();
      eventObject->AddRef();
    }
    VARIANT_BOOL cancelled = VARIANT_FALSE;
    CZelDom* dom = GetDom();
    if (dom) dom->MarkProgrammaticEvent();
    const HRESULT fired = element->fireEvent(ComBstr(u"onsubmit"), &argument, &cancelled);
    if (dom) dom->ClearProgrammaticEvent();
    if (SUCCEEDED(fired) && cancelled == VARIANT_TRUE) return;
  }
  if (FAILED(form->submit())) DAX_THROW_HERE();
}

CNodeAttributes CNodeFORM::GetPhraseAttributes(DAXCTX context, long phrase) {
  if ((context != DAXCTX_JUMPF && context != DAXCTX_JUMPB) || phrase != 0) DAX_THROW_HERE();
  return CNodeObject::GetAttributes();
}

CNodeAttributes CNodeFORM::GetAttributes() {
  CNodeAttributes record = CNodeObject::GetAttributes();
  record.Set(CNodeAttributes::kLink, IsActivateable(DAXKEY_NONE) == 1);
  return record;
}

long CNodeFORM::GetRenderableCount(DAXCTX context) {
  if (!selector_->IsVisible()) return 0;
  switch (context) {
    case DAXCTX_DEFAULT: case DAXCTX_JUMPF: case DAXCTX_JUMPB: case DAXCTX_PLAY: return 1;
    default: return 0;
  }
}

long CNodeFORM::IsActivateable(DAXKEY_COMBO) {
  return selector_->IsAtEnd() || hasSubmitButton_ || IsDisabled() ? 0 : 1;
}

CDaxString CNodeFORM::RenderPhrase(DAXCTX context, long phrase) {
  if (phrase != 0 || context == DAXCTX_JUMPTABLE || context < DAXCTX_DEFAULT || context > DAXCTX_LINK)
    DAX_THROW_HERE();
  return Render();
}

CDaxString CNodeFORM::Render() {
  long index = 0;
  long count = 0;
  FormIndex(*selector_, index, count);
  CDaxString announcement;
  announcement.Format(Message(selector_->IsAtEnd() ? DaxMessage::FORM_END : DaxMessage::FORM_BEGIN).CStr(), index);
  return WithEventAnnouncement(u" " + announcement);
}

CDaxString CNodeFORM::WhereAmIPart(long terse, long) {
  CNodeSelector form(*selector_);
  long formIndex = 0;
  long formCount = 0;
  FormIndex(form, formIndex, formCount);
  long position = 0;
  long controls = 0;
  ControlPosition(form, form, position, controls);
  CDaxString index, total, number, text;
  index.Format(u"%d", formIndex);
  total.Format(u"%d", formCount);
  number.Format(u"%d", controls);
  text.FormatMessage(Message(terse ? DaxMessage::WAIFORM : DaxMessage::WAIFORM_V).CStr(), index, total, number);
  text += HandlersSuffix();
  return text;
}
