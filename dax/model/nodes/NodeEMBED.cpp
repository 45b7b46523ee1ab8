#include "dax/model/nodes/NodeEMBED.h"

#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/nodes/NodeANCHOR.h"
#include "dax/model/nodes/NodeAPPLET.h"
#include "dax/model/nodes/NodeObjectElement.h"
#include "html/elements.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

namespace {

// The address made absolute as the page's own links are: against the document's base address (its BASE
// element, else its own address). Unchanged when the page cannot resolve it.
CDaxString Absolute(CZelDom* dom, const CDaxString& address) {
  if (!dom || !dom->GetHTMLDocument()) return address;
  ComPtr<IHTMLElement> element;
  ComPtr<IHTMLAnchorElement> anchor;
  ComBstr resolved;
  if (FAILED(dom->GetHTMLDocument()->createElement(ComBstr(u"A"), element.Out())) || !element ||
      FAILED(element->QueryInterface(anchor.Out())) || !anchor || FAILED(anchor->put_href(address.GetBSTR())) ||
      FAILED(anchor->get_href(resolved.Out())) || !resolved.Get())
    return address;
  return CDaxString(resolved.View());
}

}  // namespace

CNodeEMBED::CNodeEMBED(CNodeSelector* selector) : CNodeObject(selector) {
  ComPtr<IHTMLEmbedElement> embed;
  if (!node_ || FAILED(node_->QueryInterface(embed.Out())) || !embed) DAX_THROW_HERE();
  ComBstr src;
  if (FAILED(embed->get_src(src.Out())) || !src.Get()) return;
  src_ = CDaxString(src.View());
  src_.TrimLeft(CDaxString::kBlankSet);
  src_.TrimRight(CDaxString::kBlankSet);
  name_ = CNodeANCHOR::NameFromHref(src_);
  src_ = Absolute(GetDom(), src_);
}

long CNodeEMBED::IsActivateable(DAXKEY_COMBO) { return CNodeAPPLET::ActivationStyle(*this); }

CDaxString CNodeEMBED::Render() { return CNodeObjectElement::RenderName(*this, name_); }

void CNodeEMBED::Activate(DAXKEY_COMBO) {
  if (IsActivateable(DAXKEY_COMBO{}) == 0) return;
  if (CZelDom* dom = GetDom()) dom->OpenInSeparateBrowser(src_);
}
