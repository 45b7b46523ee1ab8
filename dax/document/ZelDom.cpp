#include "dax/document/ZelDom.h"

#include "dax/model/DomException.h"
#include "dax/model/ZelTreeWalker.h"

using zelora::com::ComPtr;

CZelDom::CZelDom(const CFrameRecord& frame, long frameIndex, ICollectorServices* collector, CDaxSettings* settings)
    : frameTitle_(frame.title),
      frameLongdesc_(frame.longdesc),
      frameIndex_(frameIndex),
      collector_(collector),
      settings_(settings) {
  document_ = frame.document;
  if (document_) document_->AddRef();
  parentDocument_ = frame.parentDocument;
  if (parentDocument_) parentDocument_->AddRef();
  frameElement_ = frame.frameElement;
  if (frameElement_) frameElement_->AddRef();

  ComPtr<IHTMLElement> root, body;
  ComPtr<IHTMLDOMNode> bodyNode;
  if (!document_ || FAILED(document_->QueryInterface(&document3_)) || !document3_ ||
      FAILED(document3_->get_documentElement(root.Out())) || !root || FAILED(root->QueryInterface(&rootNode_)) ||
      !rootNode_ || FAILED(document_->get_body(body.Out())) || !body || FAILED(body->QueryInterface(bodyNode.Out())))
    throw CDomException(DAXERR_DocCreateFail);
  bodyPosition_ = CNodeSelector(this, bodyNode);
  if (parentDocument_ && collector_) parentDom_ = collector_->FindDocument(parentDocument_);
  if (collector_) documentEvents_.reset(collector_->ConnectDocumentEvents(this, frameIndex_));
}

CZelDom::~CZelDom() {
  porProxy_.Unbind();
  documentEvents_.reset();
  if (highlightRange_) highlightRange_->Release();
  if (rootNode_) rootNode_->Release();
  if (document3_) document3_->Release();
  if (frameElement_) frameElement_->Release();
  if (parentDocument_) parentDocument_->Release();
  if (document_) document_->Release();
}

HRESULT CZelDom::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (iid == IID_IUnknown || iid == IID_ZelDomPrivate) {
    *ppv = static_cast<IUnknown*>(this);
    return S_OK;
  }
  return E_NOINTERFACE;
}

void CZelDom::MarkProgrammaticEvent() {
  if (documentEvents_) documentEvents_->SetProgrammaticEvent();
}

CNodeSelector CZelDom::GetPOR() const { return CNodeSelector(porProxy_); }

void CZelDom::SetPOR(const CNodeSelector& position) {
  porProxy_.MoveTo(position);
  porOffset_ = 0;
}

void CZelDom::SetHighlightRange(IHTMLTxtRange* range) {
  if (highlightRange_) {
    highlightRange_->collapse(VARIANT_TRUE);
    highlightRange_->select();
    highlightRange_->Release();
    highlightRange_ = nullptr;
  }
  if (range && FAILED(range->duplicate(&highlightRange_))) highlightRange_ = nullptr;
}

CDaxString CZelDom::RenderText(const CNodeSelector& start, const CNodeSelector& end) {
  CZelTreeWalker walker(start);
  CDaxString result;
  bool first = true;
  auto append = [&](CZelTreeWalker& at) {
    CNodeProxy proxy(at);
    CDaxString piece = proxy.Render();
    if (first) {
      result = piece;
      first = false;
      return;
    }
    result += CDaxString(u" ");
    result += piece;
  };
  if (walker.IsRenderable(1)) append(walker);
  while (!walker.IsEqual(end) && walker.MoveNext())
    if (walker.IsRenderable(1)) append(walker);
  return result;
}

CDaxString CZelDom::RenderTextRange(const CNodeSelector& start, const CNodeSelector& end) {
  CZelTreeWalker walker(start);
  std::u16string text;
  auto isText = [](const CZelTreeWalker& w) { return w.GetTagEnum() == DAX_TEXT; };
  auto take = [&](CZelTreeWalker& at) {
    CNodeProxy proxy(at);
    text.append(proxy.GetText().View());
  };
  if (isText(walker)) take(walker);
  while (!walker.IsEqual(end)) {
    if (walker.GetTagEnum() == DAX_SELECT && !walker.IsAtEnd()) {
      // Skip the options: on to the SELECT's end.
      while (!walker.IsEqual(end) && walker.MoveNext() && walker.GetTagEnum() != DAX_SELECT) {
      }
      if (walker.IsEqual(end)) break;
    }
    if (!walker.MoveNext()) break;
    if (isText(walker)) take(walker);
  }
  return CDaxString(text);
}
