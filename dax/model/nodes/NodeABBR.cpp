#include "dax/model/nodes/NodeABBR.h"

#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

CNodeABBR::CNodeABBR(CNodeSelector* selector) : CNodeObject(selector) {
  ComPtr<IHTMLElement> element;
  if (FAILED(selector_->GetElement(element.Out())) || !element) DAX_THROW_HERE();
  ComBstr title;
  if (SUCCEEDED(element->get_title(title.Out())) && title.Get()) title_ = CDaxString(title.View());
}

bool CNodeABBR::IsRenderable() {
  CZelDom* dom = GetDom();
  return selector_->IsVisible() && !selector_->IsAtEnd() && dom && dom->GetSettings() &&
         dom->GetSettings()->GetBool(TXT_VIEW_ABBREV_EXPAND) &&
         HasWords(title_);
}
