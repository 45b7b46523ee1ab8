// The access-key index and the tab-order list of CZelDom: built from the page's accesskey and tabIndex
// attributes, with labels and legends standing for the form controls they name.
#include <algorithm>

#include "dax/document/ZelDom.h"
#include "html/elements.h"
#include "html/page.h"
#include "dax/model/DaxCollection.h"
#include "dax/model/ElementAttributes.h"
#include "dax/model/DomException.h"
#include "dax/model/ZelTreeWalker.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

bool CZelDom::FindFormControlInside(CNodeSelector& position) {
  CZelTreeWalker walker(position);
  walker.SetAtEnd(/*atEnd=*/false);
  CNodeSelector end(walker);
  end.SetAtEnd(/*atEnd=*/true);
  if (!walker.MoveFirstChild(/*atEnd=*/false)) return false;
  do {
    if (walker.IsEqual(end)) return false;
    if (walker.IsFormElement()) {
      position = walker;
      return true;
    }
  } while (walker.MoveNext());
  return false;
}

void CZelDom::IndexAccesskeys() { BuildAccesskeyIndex(/*onLoad=*/false); }

void CZelDom::AssociateLabels() { BuildAccesskeyIndex(/*onLoad=*/true); }

void CZelDom::IndexAccesskeysIfDue() {
  if (!accesskeysDue_) return;
  try {
    BuildAccesskeyIndex(/*onLoad=*/false);
  } catch (const CDomException&) {
    accesskeyIndex_.Clear();
    accesskeyList_ = CDaxString();
  }
}

void CZelDom::BuildAccesskeyIndex(bool onLoad) {
  accesskeysDue_ = false;
  static const char16_t* const kTags[] = {u"A",     u"AREA",   u"BUTTON", u"INPUT", u"TEXTAREA",
                                          u"LABEL", u"LEGEND", u"OBJECT", u"SELECT"};
  static const CDaxString kAccesskey(u"accesskey"), kTabIndex(u"tabIndex");
  const size_t tagCount = onLoad ? 9 : 7;
  accesskeyIndex_.Clear();
  if (onLoad) ClearTabIndexList();
  accesskeyIndex_.SetFlags(1);
  std::vector<std::pair<long, std::unique_ptr<CNodeOrdinal>>> tabOrder;
  // Most elements have neither attribute: one look over the page's attributes passes them by, and only those
  // that have one are read and placed in the page, tag by tag in the order above and in page order within a tag.
  std::vector<std::pair<ComPtr<IHTMLDOMNode>, CDaxString>> marked;
  zelora::html::ForEachElementWithAttribute(
      document3_.Get(),
      [&](const zelora::html::AttributeView& attribute) {
        return IsAttributeNamed(attribute.name, u"accesskey") || (onLoad && IsAttributeNamed(attribute.name, u"tabindex"));
      },
      [&](IHTMLElement* element) {
        ComPtr<IHTMLDOMNode> node;
        ComBstr tagName;
        if (SUCCEEDED(element->QueryInterface(node.Out())) && node && SUCCEEDED(element->get_tagName(tagName.Out())))
          marked.emplace_back(node, CDaxString(tagName.View()));
      });
  for (size_t t = 0; t < tagCount; ++t) {
    for (const auto& [node, tagName] : marked) {
      if (tagName.View() != kTags[t]) continue;
      CDaxString key;
      long tabIndex = 0;
      const bool keyed = GetNodeAttributeString(node, kAccesskey, key);
      const bool tabbed = onLoad && GetNodeAttributeLong(node, kTabIndex, tabIndex) && tabIndex > 0;
      if (!keyed && !tabbed) continue;
      CNodeSelector element(this, node);
      const long tag = element.GetTagEnum();
      if (keyed) {
        std::u16string upper(key.View());
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; });
        CNodeSelector target(element);
        bool skip = false;
        if (tag == DAX_LABEL) {
          ComPtr<IHTMLLabelElement> label;
          ComBstr htmlFor;
          if (FAILED(node->QueryInterface(label.Out())) || !label) {
            skip = true;
          } else if (SUCCEEDED(label->get_htmlFor(htmlFor.Out())) && htmlFor.Get()) {
            try {
              target = GetElementById(CDaxString(htmlFor.View()));
            } catch (const CDomException&) {
              // A label for no element keeps the key on itself.
            }
          } else {
            skip = !FindFormControlInside(target);
          }
        } else if (tag == DAX_LEGEND && onLoad && element.IsAncestorTag(DAX_FIELDSET)) {
          CZelTreeWalker fieldset(element);
          while (fieldset.MoveParent(/*atEnd=*/false) && fieldset.GetTagEnum() != DAX_FIELDSET) {
          }
          target = fieldset;
          skip = !FindFormControlInside(target);
        }
        if (!skip) {
          if (target.GetTagEnum() == DAX_BUTTON) target.SetAtEnd(/*atEnd=*/true);
          accesskeyIndex_.Insert(CDaxString(upper), std::make_unique<CNodeOrdinal>(target));
        }
      }
      if (tabbed && tag != DAX_LABEL && tag != DAX_LEGEND)
        tabOrder.emplace_back(tabIndex, std::make_unique<CNodeOrdinal>(element));
    }
  }
  if (onLoad) {
    std::stable_sort(tabOrder.begin(), tabOrder.end(), [](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      return a.second->Compare(*b.second) < 0;
    });
    tabIndexList_ = std::move(tabOrder);
    tabCursor_ = 0;
  }
  // A run that finds no key leaves no key listed.
  accesskeyList_ = CDaxString();
  std::u16string list;
  if (accesskeyIndex_.First()) {
    do list += accesskeyIndex_.GetKey().View();
    while (accesskeyIndex_.Next());
  }
  accesskeyList_ = CDaxString(list);
}
