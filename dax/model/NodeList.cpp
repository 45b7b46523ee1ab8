#include "dax/model/NodeList.h"

#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/ElementAttributes.h"
#include "html/elements.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {
bool IsLetterType(const ComBstr& type) { return type.View() == u"A" || type.View() == u"a"; }

bool IsListName(std::u16string_view name) { return name == u"OL" || name == u"UL"; }
}  // namespace

std::vector<ComPtr<IHTMLDOMNode>> CNodeList::OwnItems(IHTMLDOMNode* list) {
  ComPtr<IHTMLElement> element;
  ComPtr<IDispatch> all, tagged;
  ComPtr<IHTMLElementCollection> allItems, items;
  if (!list || FAILED(list->QueryInterface(element.Out())) || FAILED(element->get_all(all.Out())) || !all ||
      FAILED(all->QueryInterface(allItems.Out())) || FAILED(allItems->tags(ComVariant(u"LI"), tagged.Out())) ||
      !tagged || FAILED(tagged->QueryInterface(items.Out())))
    DAX_THROW_HERE();
  LONG length = 0;
  if (FAILED(items->get_length(&length))) DAX_THROW_HERE();
  std::vector<ComPtr<IHTMLDOMNode>> own;
  for (LONG i = 0; i < length; ++i) {
    ComPtr<IDispatch> item;
    ComPtr<IHTMLDOMNode> node;
    if (FAILED(items->item(ComVariant(static_cast<LONG>(i)), ComVariant(), item.Out())) || !item ||
        FAILED(item->QueryInterface(node.Out())))
      DAX_THROW_HERE();
    ComPtr<IHTMLDOMNode> up;
    node->get_parentNode(up.Out());
    while (up) {
      ComBstr name;
      up->get_nodeName(name.Out());
      if (IsListName(name.View())) break;
      ComPtr<IHTMLDOMNode> next;
      up->get_parentNode(next.Out());
      up = next;
    }
    if (up.Get() == list) own.push_back(node);
  }
  return own;
}

void CNodeList::NumberItems(IHTMLDOMNode* list) {
  ComPtr<IHTMLOListElement> ol;
  if (!list || FAILED(list->QueryInterface(ol.Out()))) DAX_THROW_HERE();
  LONG start = 1;
  long number = SUCCEEDED(ol->get_start(&start)) ? start - 1 : 0;
  ComBstr type;
  if (FAILED(ol->get_type(type.Out()))) DAX_THROW_HERE();
  bool letters = IsLetterType(type);
  for (const auto& item : OwnItems(list)) {
    ComPtr<IHTMLLIElement> li;
    ComPtr<IHTMLElement> element;
    LONG value = 0;
    ComBstr itemType;
    if (FAILED(item->QueryInterface(li.Out())) || FAILED(item->QueryInterface(element.Out())) ||
        FAILED(li->get_value(&value)) || FAILED(li->get_type(itemType.Out())))
      DAX_THROW_HERE();
    if (itemType.Length() > 0) letters = IsLetterType(itemType);
    number = value != 0 ? value : number + 1;
    // The letter mark is written both ways, so that a list whose type changed is read as it is now.
    if (!SetElementAttributeLong(element, CDaxString(u"OrvZelNumber"), number) ||
        !SetElementAttributeLong(element, CDaxString(u"OrvZelLIType"), letters ? 1 : 0))
      DAX_THROW_HERE();
  }
}

CNodeList::CNodeList(CNodeSelector* selector) : CNodeObject(selector) {
  if (selector_->GetTagEnum() == DAX_OL) NumberItems(node_);
}

CNodeAttributes CNodeList::GetPhraseAttributes(DAXCTX context, long phrase) {
  if (phrase != 0 || (context != DAXCTX_JUMPF && context != DAXCTX_JUMPB)) DAX_THROW_HERE();
  return GetAttributes();
}

long CNodeList::GetRenderableCount(DAXCTX context) {
  return (context == DAXCTX_JUMPF || context == DAXCTX_JUMPB) && selector_->IsVisible() ? 1 : 0;
}

CDaxString CNodeList::RenderPhrase(DAXCTX context, long phrase) {
  long kind = 0;
  switch (selector_->GetTagEnum()) {
    case DAX_OL: kind = 0; break;
    case DAX_UL: kind = 1; break;
    case DAX_DL: kind = 2; break;
    default: DAX_THROW_HERE();
  }
  if (phrase != 0 || (context != DAXCTX_JUMPF && context != DAXCTX_JUMPB)) DAX_THROW_HERE();
  long message = 40 + kind;                                           // top
  if (selector_->IsAtEnd()) message = (context == DAXCTX_JUMPB ? 43 : 46) + kind;  // bottom, leaving
  return Message(message);
}

CDaxString CNodeList::WhereAmIPart(long, long) {
  long message = 0;
  switch (selector_->GetTagEnum()) {
    case DAX_OL: message = 111; break;
    case DAX_UL: message = 112; break;
    case DAX_DL: message = 113; break;
    default: return CDaxString();
  }
  CDaxString piece = Message(message);
  piece += HandlersSuffix();
  return piece;
}
