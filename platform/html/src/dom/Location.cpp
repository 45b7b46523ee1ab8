#include "Location.h"

#include "Document.h"
#include "Out.h"
#include "Url.h"

namespace zelora::html {

HRESULT Location::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IHTMLLocation) return E_NOINTERFACE;
  *ppv = static_cast<IHTMLLocation*>(this);
  AddRef();
  return S_OK;
}

ULONG Location::AddRef() { return document_->AddRef(); }
ULONG Location::Release() { return document_->Release(); }

HRESULT Location::put_href(BSTR v) {
  if (PageHost* h = document_->host()) return h->Navigate(document_->Resolve(In(v)));
  return E_NOTIMPL;
}

HRESULT Location::get_href(BSTR* p) { return OutBstr(document_->Address(), p); }

HRESULT Location::get_protocol(BSTR* p) {
  Url::Parts u = Url::Split(document_->Address());
  if (!u.scheme.empty()) u.scheme.push_back(u':');
  return OutBstr(u.scheme, p);
}

HRESULT Location::get_host(BSTR* p) { return OutBstr(Url::Split(document_->Address()).host, p); }
HRESULT Location::get_hostname(BSTR* p) { return OutBstr(Url::Split(document_->Address()).hostname, p); }
HRESULT Location::get_port(BSTR* p) { return OutBstr(Url::Split(document_->Address()).port, p); }

HRESULT Location::get_pathname(BSTR* p) {
  Url::Parts u = Url::Split(document_->Address());
  if (u.hasAuthority && u.path.empty()) u.path.assign(1, u'/');
  return OutBstr(u.path, p);
}

HRESULT Location::get_search(BSTR* p) {
  Url::Parts u = Url::Split(document_->Address());
  if (!u.hasQuery || u.query.empty()) return OutBstr(u"", p);
  u.query.insert(u.query.begin(), u'?');
  return OutBstr(u.query, p);
}

HRESULT Location::get_hash(BSTR* p) { return OutBstr(Url::Hash(document_->Address()), p); }

}  // namespace zelora::html
