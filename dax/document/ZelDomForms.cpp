// CZelDom: event positions, the change callback, the header cell by id and the entry points of forms.
#include <cstdlib>
#include <string>

#include "dax/com/CollectorServices.h"
#include "dax/document/FormSubmission.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/ElementAttributes.h"
#include "dax/model/NodeOrdinal.h"
#include "dax/model/NodeProxy.h"
#include "dax/model/WalkCache.h"
#include "dax/model/ZelTreeWalker.h"
#include "html/elements.h"
#include "html/events.h"
#include "html/page.h"
#include "html/view.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

// The BODY's zoom factor: "150%" is 1.5, "2" is 2; "normal", none or a value that is not above 0 give 1.
double ZoomOf(const CNodeSelector& body) {
  CDaxString zoom;
  if (!body.GetStyleAttribute(CDaxString(u"zoom"), zoom) || zoom.GetLength() == 0 || zoom == u"normal") return 1.0;
  std::string number = zoom.ToUtf8();
  double scale = 1.0;
  if (!number.empty() && number.back() == '%') {
    number.pop_back();
    scale = 0.01;
  }
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end) * scale;
  return value > 0 && value < 1e6 ? value : 1.0;
}

bool SameObject(IUnknown* a, IUnknown* b) {
  ComPtr<IUnknown> x, y;
  if (!a || !b || FAILED(a->QueryInterface(x.Out())) || FAILED(b->QueryInterface(y.Out()))) return false;
  return x.Get() == y.Get();
}

bool HasText(const CDaxString& text) { return text.HasText(); }

}  // namespace

void CZelDom::PositionFromEvent(IHTMLEventObj* event, CNodeSelector& position, long& offset) {
  LONG x = 0, y = 0;
  ComPtr<IHTMLElement> source;
  ComPtr<IHTMLDOMNode> node;
  if (!event || FAILED(event->get_clientX(&x)) || FAILED(event->get_clientY(&y))) DAX_THROW_HERE();
  const double zoom = ZoomOf(bodyPosition_);
  x = static_cast<LONG>(x / zoom);
  y = static_cast<LONG>(y / zoom);
  if (FAILED(event->get_srcElement(source.Out())) || !source || FAILED(source->QueryInterface(node.Out())) || !node)
    DAX_THROW_HERE();
  CZelTreeWalker element(CNodeSelector(this, node));
  element.BuildAncestorStack();
  position = element;
  if (!element.HasChildren()) return;
  try {
    ComPtr<IHTMLElement> body;
    ComPtr<IHTMLBodyElement> bodyElement;
    ComPtr<IHTMLTxtRange> range;
    ComPtr<IHTMLElement> parent;
    if (FAILED(document_->get_body(body.Out())) || !body || FAILED(body->QueryInterface(bodyElement.Out())) ||
        !bodyElement || FAILED(bodyElement->createTextRange(range.Out())) || !range ||
        FAILED(range->moveToPoint(x, y)) || FAILED(range->parentElement(parent.Out())) || !parent ||
        !SameObject(parent, source))
      return;
    CZelTreeWalker inside(element);
    if (!inside.MoveFirstChild(/*atEnd=*/false)) return;
    CNodeSelector found(inside);
    long at = offset;
    LocateRangeEnd(range, found, at);
    position = found;
    offset = at;
  } catch (const CDomException&) {
    // The element itself stands.
  }
}

void CZelDom::RecordMouseDown(IHTMLEventObj* event) {
  CNodeSelector position;
  long offset = 0;
  PositionFromEvent(event, position, offset);
  mouseDownPosition_.MoveTo(position);
  mouseDownOffset_ = offset;
}

void CZelDom::RecordMouseUp(IHTMLEventObj* event) {
  CNodeSelector position;
  long offset = 0;
  PositionFromEvent(event, position, offset);
  const CNodeOrdinal up(position);
  const CNodeOrdinal down(mouseDownPosition_);
  const int order = up.Compare(down);
  if (order < 0 || (order == 0 && offset < mouseDownOffset_)) {
    mouseUpPosition_.MoveTo(position);
    mouseUpOffset_ = offset;
    return;
  }
  CDaxString text;
  ComPtr<IHTMLTxtRange> selection;
  selection.Attach(GetSelectionText(text));
  if (!selection || !HasText(text)) return;
  ComPtr<IHTMLElement> parent;
  ComPtr<IHTMLDOMNode> parentNode;
  if (FAILED(selection->parentElement(parent.Out())) || !parent || FAILED(parent->QueryInterface(parentNode.Out())) ||
      !parentNode)
    return;
  CZelTreeWalker inside(CNodeSelector(this, parentNode));
  inside.BuildAncestorStack();
  if (!inside.MoveFirstChild(/*atEnd=*/false)) return;
  ComPtr<IHTMLTxtRange> end;
  if (FAILED(selection->duplicate(end.Out())) || !end) return;
  CNodeSelector found(inside);
  long at = 0;
  LocateRangeEnd(end, found, at);
  mouseUpPosition_.MoveTo(found);
  mouseUpOffset_ = at;
}

void CZelDom::MovePorToEvent(IHTMLEventObj* event) {
  CNodeSelector position;
  long offset = 0;
  PositionFromEvent(event, position, offset);
  SetPOR(position);
  SetPOROffset(offset);
}

bool CZelDom::GetClientSize(long& width, long& height) {
  ComPtr<IHTMLElement> root;
  LONG w = 0, h = 0;
  if (FAILED(document3_->get_documentElement(root.Out())) || !root || FAILED(root->get_offsetWidth(&w)) ||
      FAILED(root->get_offsetHeight(&h)))
    return false;
  width = w;
  height = h;
  return true;
}

CZelDomEventCallback* CZelDom::CreateEventCallback(long kind) {
  if (kind != CZelDomEventCallback::kSelectChange) return nullptr;
  selectChangeCallback_.reset(new CZelDomEventCallback(this, kind));
  return selectChangeCallback_.get();
}

bool CZelDom::GetEventCallback(long kind, CZelDomEventCallback*& callback) const {
  if (kind != CZelDomEventCallback::kSelectChange || !selectChangeCallback_) return false;
  callback = selectChangeCallback_.get();
  return true;
}

void CZelDom::OnEventCallback(long kind) {
  if (kind == CZelDomEventCallback::kSelectChange && collector_) collector_->FireSelectChange();
}

CFormSubmission* CZelDom::CreateFormSubmission() {
  auto* submission = new CFormSubmission();
  submission->AddRef();
  try {
    submission->BuildFromEntry(GetPOR());
  } catch (...) {
    submission->Release();
    throw;
  }
  return submission;
}

void CZelDom::RunFormSubmission(CFormSubmission& submission, const CDaxString& text) { submission.Submit(this, text); }

bool CZelDom::RunImpliedSubmission() {
  const CNodeSelector por = GetPOR();
  if (!por.IsAncestorTag(DAX_FORM)) return false;
  CZelTreeWalker form(por);
  while (form.GetTagEnum() != DAX_FORM)
    if (!form.MoveParent(/*atEnd=*/false)) return false;
  form.SetAtEnd(/*atEnd=*/false);
  CNodeProxy proxy(form);
  if (!proxy.IsActivateable(DAXKEY_NONE)) return false;
  proxy.Activate(DAXKEY_NONE);
  return true;
}

void CZelDom::AttributelessElementInserted(uint64_t generationBefore) {
  IHTMLDocument2* page = GetHTMLDocument();
  if (page && anyDisabled_ >= 0 && anyDisabledGeneration_ == generationBefore)
    anyDisabledGeneration_ = zelora::html::ReaderGeneration(page);
  CWalkCache::AttributelessElementInserted(this);
}

bool CZelDom::AnyElementDisabled() {
  IHTMLDocument2* page = GetHTMLDocument();
  if (!page) return true;
  const uint64_t generation = zelora::html::ReaderGeneration(page);
  if (anyDisabled_ < 0 || anyDisabledGeneration_ != generation) {
    bool any = false;
    const HRESULT hr = zelora::html::ForEachElementWithAttribute(
        page,
        [&any](const zelora::html::AttributeView& attribute) {
          if (!any && IsAttributeNamed(attribute.name, u"disabled")) any = true;
          return false;
        },
        [](IHTMLElement*) {});
    anyDisabled_ = FAILED(hr) || any ? 1 : 0;
    anyDisabledGeneration_ = generation;
  }
  return anyDisabled_ == 1;
}
