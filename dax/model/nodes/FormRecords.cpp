#include "dax/model/nodes/FormRecords.h"

#include <algorithm>

#include "dax/document/ZelDom.h"
#include "dax/model/DaxCollection.h"
#include "dax/model/DomException.h"
#include "dax/model/nodes/NodeINPUT.h"
#include "html/elements.h"
#include "html/view.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

namespace {

// The object's identity; throws when it has none.
ComPtr<IUnknown> IdentityOrThrow(IUnknown* object) {
  ComPtr<IUnknown> identity;
  if (!object || FAILED(object->QueryInterface(IID_IUnknown, identity.OutVoid())) || !identity) DAX_THROW_HERE();
  return identity;
}

// The identity of an object the caller holds, which keeps it for as long.
IUnknown* BorrowedIdentity(IUnknown* object) { return IdentityOrThrow(object).Get(); }

}  // namespace

IUnknown* CFormRecords::Hold(IUnknown* object) {
  held_.push_back(IdentityOrThrow(object));
  return held_.back().Get();
}

void CFormRecords::FormIndex(IHTMLDOMNode* form, long& index, long& count) {
  Update();
  IUnknown* identity = BorrowedIdentity(form);
  const auto at = std::lower_bound(forms_.begin(), forms_.end(), std::make_pair(identity, 0L));
  count = formCount_;
  index = at != forms_.end() && at->first == identity ? at->second : formCount_;
}

bool CFormRecords::HasSubmitButton(IHTMLDOMNode* form) {
  Update();
  return std::binary_search(submitOwners_.begin(), submitOwners_.end(), BorrowedIdentity(form));
}

void CFormRecords::Update() {
  IHTMLDocument2* page = dom_->GetHTMLDocument();
  if (!page) DAX_THROW_HERE();
  const uint64_t generation = zelora::html::ReaderGeneration(page);
  if (generation != 0 && generation == generation_) return;
  generation_ = 0;  // until the page is read whole
  forms_.clear();
  submitOwners_.clear();
  held_.clear();
  CDaxCollection forms(dom_->GetHTMLDocument3(), CDaxString(u"FORM"));
  formCount_ = forms.GetLength();
  for (bool more = true; more; more = forms.MoveNext()) {
    ComPtr<IDispatch> item;
    item.Attach(forms.GetItem());
    if (!item) break;
    forms_.emplace_back(Hold(item), static_cast<long>(forms_.size()) + 1);
  }
  std::sort(forms_.begin(), forms_.end());
  ReadSubmitOwners<IHTMLButtonElement>(u"BUTTON");
  ReadSubmitOwners<IHTMLInputElement>(u"INPUT");
  std::sort(submitOwners_.begin(), submitOwners_.end());
  submitOwners_.erase(std::unique(submitOwners_.begin(), submitOwners_.end()), submitOwners_.end());
  generation_ = generation;
}

template <class I>
void CFormRecords::ReadSubmitOwners(const char16_t* tagName) {
  CDaxCollection items(dom_->GetHTMLDocument3(), CDaxString(tagName));
  for (bool more = true; more; more = items.MoveNext()) {
    ComPtr<IDispatch> item;
    item.Attach(items.GetItem());
    if (!item) break;
    ComPtr<I> element;
    ComBstr type;
    if (FAILED(item->QueryInterface(element.Out())) || !element || FAILED(element->get_type(type.Out())) ||
        CNodeINPUT::LowerCase(type.View()) != u"submit")
      continue;
    ComPtr<IHTMLFormElement> owner;
    if (SUCCEEDED(element->get_form(owner.Out())) && owner) submitOwners_.push_back(Hold(owner));
  }
}
