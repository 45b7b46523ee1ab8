#include "dax/com/HTMLEventSink.h"

#include "dax/com/Collector.h"
#include "dax/model/DomException.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

CHTMLEventSink::CHTMLEventSink(REFIID eventIid, CCollector* core) : core_(core), eventIid_(eventIid) {}

HRESULT CHTMLEventSink::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return E_NOTIMPL;
}

HRESULT CHTMLEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT CHTMLEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT CHTMLEventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) {
  if (!Live()) return S_OK;
  ComPtr<IDispatch> self(static_cast<IDispatch*>(this));
  ComPtr<IDaxBrowser> owner(core_->GetOwner());
  HandleEvent(id, result);
  return S_OK;
}

HRESULT CHTMLEventSink::QueryExtraInterface(REFIID iid, void** ppv) {
  if (iid == eventIid_) {
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  return Implements::QueryExtraInterface(iid, ppv);
}

void CHTMLEventSink::Advise(IUnknown* source) {
  ComPtr<IUnknown> identity;
  if (!source || FAILED(source->QueryInterface(IID_IUnknown, identity.OutVoid())) || !identity) DAX_THROW_HERE();
  if (SUCCEEDED(connection_.Connect(identity, eventIid_, static_cast<IDispatch*>(this))) && connection_.IsConnected())
    source_ = identity;
}

void CHTMLEventSink::Disconnect() {
  ComPtr<IDispatch> self(static_cast<IDispatch*>(this));
  connection_.Disconnect();
  source_ = nullptr;
  core_ = nullptr;
  Forget();
  Release();  // the owner's reference
}

ComPtr<IHTMLEventObj> CHTMLEventSink::EventOf(IHTMLWindow2* window) {
  ComPtr<IHTMLEventObj> event;
  if (!window || FAILED(window->get_event(event.Out()))) return nullptr;
  return event;
}

ComPtr<IHTMLEventObj> CHTMLEventSink::EventOf(IHTMLDocument2* document) {
  ComPtr<IHTMLWindow2> window;
  if (!document || FAILED(document->get_parentWindow(window.Out()))) return nullptr;
  return EventOf(window.Get());
}

void CHTMLEventSink::SetReturnValue(IHTMLEventObj* event, bool allow) {
  if (!event) return;
  if (allow) {
    ComVariant now;
    if (SUCCEEDED(event->get_returnValue(now.Out())) && now.vt == VT_BOOL && now.boolVal == VARIANT_FALSE) return;
  }
  ComVariant value;
  value.vt = VT_BOOL;
  value.boolVal = allow ? VARIANT_TRUE : VARIANT_FALSE;
  event->put_returnValue(value);
}

bool CHTMLEventSink::ReturnsTrue(IHTMLEventObj* event) {
  ComVariant now;
  return event && SUCCEEDED(event->get_returnValue(now.Out())) && now.vt == VT_BOOL && now.boolVal == VARIANT_TRUE;
}

std::u16string CHTMLEventSink::SourceTag(IHTMLEventObj* event) {
  ComPtr<IHTMLElement> source;
  ComBstr tag;
  if (!event || FAILED(event->get_srcElement(source.Out())) || !source || FAILED(source->get_tagName(tag.Out())))
    return std::u16string();
  return std::u16string(tag.View());
}
