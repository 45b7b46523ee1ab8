#include "dax/model/NodeOrdinal.h"

#include <algorithm>
#include <cmath>

#include "com/object.h"
#include "dax/com/CoDaxNodeOrdinal.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/ZelTreeWalker.h"

using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {
bool AtEndOrText(const CZelTreeWalker& walker) {
  return walker.IsAtEnd() || CNodeSelector::IsTextNode(walker.GetNode());
}
}  // namespace

CNodeOrdinal::CNodeOrdinal(const CNodeSelector& position) {
  CZelTreeWalker walker(position);
  // Count the walker's own steps back to the anchor (line by line inside PRE/XMP text), so that stepping
  // forward as many times from the anchor comes back to exactly this position.
  while (AtEndOrText(walker)) {
    if (!walker.MovePrev()) DAX_THROW_HERE();
    ++count_;
  }
  ComPtr<IHTMLElement> element;
  LONG index = 0;
  if (FAILED(walker.GetElement(element.Out())) || !element || FAILED(element->get_sourceIndex(&index)))
    DAX_THROW_HERE();
  index_ = index;
}

CNodeOrdinal::CNodeOrdinal(bool last)
    : index_(last ? kAfter : kBefore), count_(last ? kAfter : kBefore), isSentinel_(true) {}

HRESULT CNodeOrdinal::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (iid == IID_IUnknown || iid == IID_NodeOrdinalPrivate) {
    *ppv = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

ULONG CNodeOrdinal::Release() {
  const ULONG left = --refCount_;
  if (left == 0) delete this;
  return left;
}

int CNodeOrdinal::Compare(const CNodeOrdinal& other) const {
  if (index_ != other.index_) return index_ < other.index_ ? -1 : 1;
  if (count_ != other.count_) return count_ < other.count_ ? -1 : 1;
  return 0;
}

bool CNodeOrdinal::PlaceAtAnchor(CZelDom* document, CZelTreeWalker& walker) const {
  if (isSentinel_ || !document) return false;
  ComPtr<IHTMLElementCollection> all;
  ComPtr<IDispatch> item;
  ComPtr<IHTMLDOMNode> node;
  ComVariant at;
  at.vt = VT_INT;
  at.lVal = index_;
  if (FAILED(document->GetHTMLDocument()->get_all(all.Out())) || !all ||
      FAILED(all->item(at, ComVariant(), item.Out())) || !item || FAILED(item->QueryInterface(node.Out())) || !node)
    return false;
  try {
    walker = CZelTreeWalker(CNodeSelector(document, node));
  } catch (const CDomException&) {
    return false;
  }
  return true;
}

bool CNodeOrdinal::ToSelector(CNodeSelector& selector) const {
  CZelTreeWalker walker;
  if (!PlaceAtAnchor(selector.GetDocument(), walker)) return false;
  for (long k = 0; k < count_; ++k)
    if (!walker.MoveNext()) return false;
  selector = walker;
  selector.BuildAncestorStack();
  return true;
}

namespace {
// The walker steps from a position to the next element start (or to the document end): one step, then one
// more for every element end or text position met.
long StepsToNextElementStart(const CZelTreeWalker& from) {
  CZelTreeWalker w(from);
  if (!w.MoveNext()) return 0;
  long steps = 1;
  while (AtEndOrText(w) && w.MoveNext()) ++steps;
  return steps;
}
}  // namespace

double CNodeOrdinal::GetPercent(CZelDom* document) const {
  CZelTreeWalker w0;
  if (!PlaceAtAnchor(document, w0)) return -1;
  for (long k = 0; k < count_; ++k)
    if (!w0.MoveNext()) break;
  const long i = StepsToNextElementStart(w0);
  CZelTreeWalker w(w0);
  w.MoveToDocumentEnd();
  bool found = w.IsRenderable(1);
  while (!found && w.MovePrev()) found = w.IsRenderable(1);
  const CNodeOrdinal last(w);
  long j = 0;
  if (!w.IsAtEnd() && w.MoveNext()) j = 1;
  if (found)
    while (AtEndOrText(w) && w.MoveNext()) ++j;
  w.MoveToDocumentStart();
  bool firstFound = w.IsRenderable(1);
  while (!firstFound && w.MoveNext()) firstFound = w.IsRenderable(1);
  const CNodeOrdinal first(w);
  const long k = StepsToNextElementStart(w);
  if (i == 0 || j == 0 || k == 0) DAX_THROW_HERE();
  // Positions as fractional element indexes: the element's index plus the share of the steps to the next
  // element start. The first renderable position is placed by its own fraction, as the last one is, so that
  // the first maps to 1 and the last to 100 also when they are text positions.
  const double p = index_ + 1.0 + static_cast<double>(count_) / (count_ + i);
  const double e = last.index_ + 1.0 + static_cast<double>(last.count_) / (last.count_ + j);
  const double f = first.index_ + static_cast<double>(first.count_) / (first.count_ + k);
  const float r = static_cast<float>(e - f);
  const float a = static_cast<float>((r * 0.01 - 1.0) * 1.0101010101010102);
  const double result = (p - f + a) / (a + r) * 100.0;
  // A page whose first renderable position is its last (one text) divides by nothing: it is at 1 %, as a result
  // that is not a number is; nothing is above 100 %.
  if (!std::isfinite(result)) return 1.0;
  return std::clamp(result, 1.0, 100.0);
}

IDispatch* CNodeOrdinal::GetDispatch() {
  if (!dispatch_) {
    ComPtr<CoDaxNodeOrdinal> face;
    if (FAILED(zelora::com::MakeObject(&face)) || FAILED(face->put_Adaptee(this))) return nullptr;
    dispatch_ = static_cast<IDaxNodeOrdinal*>(face.Detach());  // the making reference is the caller's
    return dispatch_;
  }
  dispatch_->AddRef();
  return dispatch_;
}
