#include "dax/model/NodeOPTION.h"

#include "dax/model/DomException.h"
#include "html/elements.h"

bool CNodeOPTION::IsSelected(const CNodeSelector& position) {
  zelora::com::ComPtr<IHTMLOptionElement> option;
  VARIANT_BOOL selected = VARIANT_FALSE;
  IHTMLDOMNode* node = position.GetNode();
  if (!node || FAILED(node->QueryInterface(option.Out())) || !option || FAILED(option->get_selected(&selected)))
    DAX_THROW_HERE();
  return selected == VARIANT_TRUE;
}
