#include "dax/model/DaxCollection.h"

#include "dax/model/DomException.h"

CDaxCollection::CDaxCollection() {
  VariantInit(&index_);
  index_.vt = VT_INT;
  index_.intVal = 0;
}

CDaxCollection::CDaxCollection(IHTMLDocument3* document, const CDaxString& tagName) : CDaxCollection() {
  if (!Open(document, tagName)) DAX_THROW_HERE();
}

CDaxCollection::~CDaxCollection() { Close(); }

bool CDaxCollection::Open(IHTMLDocument3* document, const CDaxString& tagName) {
  if (!document) return false;
  Close();
  zelora::com::ComBstr name(tagName.View());
  IHTMLElementCollection* collection = nullptr;
  if (FAILED(document->getElementsByTagName(name, &collection)) || !collection) return false;
  LONG length = 0;
  if (FAILED(collection->get_length(&length))) {
    collection->Release();
    return false;
  }
  collection_ = collection;
  length_ = length;
  index_.vt = VT_INT;
  index_.intVal = 0;
  return true;
}

void CDaxCollection::Close() {
  if (collection_) {
    collection_->Release();
    collection_ = nullptr;
  }
  length_ = 0;
  VariantClear(&index_);
  index_.vt = VT_INT;
  index_.intVal = 0;
}

IDispatch* CDaxCollection::GetItem() {
  if (!collection_ || index_.intVal < 0 || index_.intVal >= length_) return nullptr;
  IDispatch* item = nullptr;
  if (FAILED(collection_->item(index_, index_, &item))) DAX_THROW_HERE();
  return item;
}

IHTMLDOMNode* CDaxCollection::GetItemNode() {
  IDispatch* item = GetItem();
  if (!item) return nullptr;
  IHTMLDOMNode* node = nullptr;
  HRESULT hr = item->QueryInterface(IID_IHTMLDOMNode, reinterpret_cast<void**>(&node));
  item->Release();
  if (FAILED(hr) || !node) DAX_THROW_HERE();
  return node;
}

bool CDaxCollection::MoveNext() {
  ++index_.intVal;
  return index_.intVal < length_;
}
