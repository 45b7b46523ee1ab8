#include "dax/com/CoDaxPacketAttributes.h"

#include <utility>

using zelora::com::ComPtr;

IDispatch* CoDaxPacketAttributes::FromRecord(CNodeAttributes record) {
  ComPtr<CoDaxPacketAttributes> made;
  if (FAILED(zelora::com::MakeObject(&made))) return nullptr;
  made->Assign(std::move(record));
  return static_cast<IDaxPacketAttributes*>(made.Detach());
}

void CoDaxPacketAttributes::Assign(CNodeAttributes record) {
  eltClass_ = record.eltClass;
  visitedLink_ = record.Has(CNodeAttributes::kVisitedLink) ? 1 : 0;
  link_ = record.Has(CNodeAttributes::kLink) ? 1 : 0;
  listItem_ = record.Has(CNodeAttributes::kListItem) ? 1 : 0;
  metaText_ = record.Has(CNodeAttributes::kMetaText) ? 1 : 0;
  header_ = record.Has(CNodeAttributes::kHeader) ? 1 : 0;
  item_ = record.Has(CNodeAttributes::kItem) ? 1 : 0;
  searchResult_ = record.Has(CNodeAttributes::kSearchResult) ? 1 : 0;
  activateableEvents_ = record.activateableEvents;
  linkHref_ = std::move(record.linkHref);
}

STDMETHODIMP CoDaxPacketAttributes::get_ELTCLASS(ELTCLASS* v) {
  if (!v) return E_POINTER;
  *v = static_cast<ELTCLASS>(eltClass_);
  return S_OK;
}

STDMETHODIMP CoDaxPacketAttributes::put_ELTCLASS(ELTCLASS v) {
  eltClass_ = v;
  return S_OK;
}

STDMETHODIMP CoDaxPacketAttributes::IsEqual(IDispatch* rhs, LONG* result) {
  if (!result) return E_POINTER;
  ComPtr<IDaxPacketAttributes> other;
  if (!rhs || FAILED(rhs->QueryInterface(other.Out())) || !other) return E_FAIL;
  LONG header = 0, item = 0, link = 0, listItem = 0, metaText = 0, search = 0, visited = 0, events = 0;
  ELTCLASS cls = ELTCLASS_DEFAULT;
  if (FAILED(other->get_Header(&header)) || FAILED(other->get_Item(&item)) || FAILED(other->get_Link(&link)) ||
      FAILED(other->get_ListItem(&listItem)) || FAILED(other->get_MetaText(&metaText)) ||
      FAILED(other->get_SearchResult(&search)) || FAILED(other->get_VisitedLink(&visited)) ||
      FAILED(other->get_ELTCLASS(&cls)) || FAILED(other->get_ActivateableEvents(&events)))
    return E_FAIL;
  *result = header == header_ && item == item_ && link == link_ && listItem == listItem_ && metaText == metaText_ &&
                    search == searchResult_ && visited == visitedLink_ && cls == eltClass_ &&
                    events == activateableEvents_
                ? 1
                : 0;
  return S_OK;
}

STDMETHODIMP CoDaxPacketAttributes::get_LinkHref(BSTR* v) {
  if (!v) return E_POINTER;
  if (linkHref_.IsNull()) {
    *v = nullptr;
    return S_OK;
  }
  *v = zelora::com::AllocBstr(linkHref_.View());
  return *v ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CoDaxPacketAttributes::put_LinkHref(BSTR v) {
  linkHref_ = v ? CDaxString(zelora::com::BstrView(v)) : CDaxString(static_cast<const WCHAR*>(nullptr));
  return S_OK;
}
