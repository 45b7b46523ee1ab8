#include "dax/model/nodes/NodeIFRAME.h"

#include "dax/document/ZelDom.h"
#include "html/elements.h"
#include "dax/model/DomException.h"
#include "html/browser.h"

using zelora::com::ComPtr;

CNodeIFRAME::CNodeIFRAME(CNodeSelector* selector) : CNodeObject(selector) {
  ComPtr<IDispatch> element, document;
  ComPtr<IWebBrowser2> browser;
  ComPtr<IHTMLDocument2> document2;
  if (!node_ || FAILED(node_->QueryInterface(element.Out())) || !element ||
      FAILED(element->QueryInterface(browser.Out())) || !browser || FAILED(browser->get_Document(document.Out())) ||
      !document || FAILED(document->QueryInterface(document2.Out())) || !document2)
    return;
  CZelDom* dom = GetDom();
  if (dom && dom->GetCollector()) frameDom_ = dom->GetCollector()->FindDocument(document2);
}

CDaxString CNodeIFRAME::Render() {
  if (!frameDom_) return Message(DaxMessage::IFrameNodeRenderErr1);
  CDaxString title = frameDom_->GetQuickSummary().title;
  title.TrimLeft(CDaxString::kBlankSet);
  title.TrimRight(CDaxString::kBlankSet);
  if (title.GetLength() == 0) title = Message(DaxMessage::FRAME_NOTITLE);
  CDaxString text;
  text.Format(Message(DaxMessage::IFrameNodeRendering).CStr(), frameDom_->GetFrameIndex() + 1, title);
  return text;
}
