#include "EventObject.h"

#include "Out.h"

namespace zelora::html {

namespace {

HRESULT OutElement(const com::ComPtr<IHTMLElement>& e, IHTMLElement** p) {
  if (!p) return E_POINTER;
  return e.CopyTo(p);
}

HRESULT OutValue(LONG v, LONG* p) { return OutLong(v, p); }

}  // namespace

EventObject* EventObject::From(IUnknown* p) {
  if (!p) return nullptr;
  void* impl = nullptr;
  if (FAILED(p->QueryInterface(IID_ZeloraEventObjectImpl, &impl)) || !impl) return nullptr;
  auto* e = static_cast<EventObject*>(impl);
  e->Release();
  return e;
}

com::ComPtr<EventObject> EventObject::Copy(IUnknown* from) {
  com::ComPtr<EventObject> e = com::Make<EventObject>();
  if (!e) return e;
  if (EventObject* t = From(from)) {
    e->src_ = t->src_;
    e->from_ = t->from_;
    e->to_ = t->to_;
    e->type_ = t->type_;
    e->qualifier_ = t->qualifier_;
    e->alt_ = t->alt_, e->ctrl_ = t->ctrl_, e->shift_ = t->shift_;
    e->keyCode_ = t->keyCode_, e->button_ = t->button_, e->reason_ = t->reason_;
    e->x_ = t->x_, e->y_ = t->y_, e->clientX_ = t->clientX_, e->clientY_ = t->clientY_;
    e->offsetX_ = t->offsetX_, e->offsetY_ = t->offsetY_, e->screenX_ = t->screenX_, e->screenY_ = t->screenY_;
  }
  return e;
}

bool EventObject::Cancelled() const {
  if (returnValue_.vt == VT_EMPTY || returnValue_.vt == VT_NULL) return false;
  com::ComVariant b;
  if (FAILED(VariantChangeType(&b, &returnValue_, 0, VT_BOOL))) return false;
  return b.boolVal == VARIANT_FALSE;
}

void EventObject::TakeAnswer(const VARIANT& answer) {
  if (answer.vt == VT_BOOL && answer.boolVal == VARIANT_FALSE) returnValue_ = answer;
}

HRESULT EventObject::QueryExtraInterface(REFIID iid, void** ppv) {
  if (iid == IID_ZeloraEventObjectImpl) {
    AddRef();
    *ppv = this;
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

HRESULT EventObject::get_srcElement(IHTMLElement** p) { return OutElement(src_, p); }
HRESULT EventObject::get_altKey(VARIANT_BOOL* p) { return OutBool(alt_, p); }
HRESULT EventObject::get_ctrlKey(VARIANT_BOOL* p) { return OutBool(ctrl_, p); }
HRESULT EventObject::get_shiftKey(VARIANT_BOOL* p) { return OutBool(shift_, p); }
HRESULT EventObject::put_returnValue(VARIANT v) {
  com::ComVariant copy;
  HRESULT hr = VariantCopyInd(&copy, &v);
  if (FAILED(hr)) return hr;
  returnValue_ = std::move(copy);
  return S_OK;
}
HRESULT EventObject::get_returnValue(VARIANT* p) {
  if (!p) return E_POINTER;
  VariantInit(p);
  return VariantCopy(p, &returnValue_);
}
HRESULT EventObject::put_cancelBubble(VARIANT_BOOL v) {
  cancelBubble_ = v != VARIANT_FALSE;
  return S_OK;
}
HRESULT EventObject::get_cancelBubble(VARIANT_BOOL* p) { return OutBool(cancelBubble_, p); }
HRESULT EventObject::get_fromElement(IHTMLElement** p) { return OutElement(from_, p); }
HRESULT EventObject::get_toElement(IHTMLElement** p) { return OutElement(to_, p); }
HRESULT EventObject::put_keyCode(LONG v) {
  keyCode_ = v;
  return S_OK;
}
HRESULT EventObject::get_keyCode(LONG* p) { return OutValue(keyCode_, p); }
HRESULT EventObject::get_button(LONG* p) { return OutValue(button_, p); }
HRESULT EventObject::get_type(BSTR* p) { return OutBstr(type_, p); }
HRESULT EventObject::get_qualifier(BSTR* p) { return OutBstr(qualifier_, p); }
HRESULT EventObject::get_reason(LONG* p) { return OutValue(reason_, p); }
HRESULT EventObject::get_x(LONG* p) { return OutValue(x_, p); }
HRESULT EventObject::get_y(LONG* p) { return OutValue(y_, p); }
HRESULT EventObject::get_clientX(LONG* p) { return OutValue(clientX_, p); }
HRESULT EventObject::get_clientY(LONG* p) { return OutValue(clientY_, p); }
HRESULT EventObject::get_offsetX(LONG* p) { return OutValue(offsetX_, p); }
HRESULT EventObject::get_offsetY(LONG* p) { return OutValue(offsetY_, p); }
HRESULT EventObject::get_screenX(LONG* p) { return OutValue(screenX_, p); }
HRESULT EventObject::get_screenY(LONG* p) { return OutValue(screenY_, p); }

HRESULT EventObject::put_srcElement(IHTMLElement* v) {
  src_ = v;
  return S_OK;
}
HRESULT EventObject::put_altKey(VARIANT_BOOL v) {
  alt_ = v != VARIANT_FALSE;
  return S_OK;
}
HRESULT EventObject::put_ctrlKey(VARIANT_BOOL v) {
  ctrl_ = v != VARIANT_FALSE;
  return S_OK;
}
HRESULT EventObject::put_shiftKey(VARIANT_BOOL v) {
  shift_ = v != VARIANT_FALSE;
  return S_OK;
}
HRESULT EventObject::put_fromElement(IHTMLElement* v) {
  from_ = v;
  return S_OK;
}
HRESULT EventObject::put_toElement(IHTMLElement* v) {
  to_ = v;
  return S_OK;
}
HRESULT EventObject::put_button(LONG v) {
  button_ = v;
  return S_OK;
}
HRESULT EventObject::put_type(BSTR v) {
  type_ = std::u16string(In(v));
  return S_OK;
}
HRESULT EventObject::put_qualifier(BSTR v) {
  qualifier_ = std::u16string(In(v));
  return S_OK;
}
HRESULT EventObject::put_reason(LONG v) {
  reason_ = v;
  return S_OK;
}
HRESULT EventObject::put_x(LONG v) {
  x_ = v;
  return S_OK;
}
HRESULT EventObject::put_y(LONG v) {
  y_ = v;
  return S_OK;
}
HRESULT EventObject::put_clientX(LONG v) {
  clientX_ = v;
  return S_OK;
}
HRESULT EventObject::put_clientY(LONG v) {
  clientY_ = v;
  return S_OK;
}
HRESULT EventObject::put_offsetX(LONG v) {
  offsetX_ = v;
  return S_OK;
}
HRESULT EventObject::put_offsetY(LONG v) {
  offsetY_ = v;
  return S_OK;
}
HRESULT EventObject::put_screenX(LONG v) {
  screenX_ = v;
  return S_OK;
}
HRESULT EventObject::put_screenY(LONG v) {
  screenY_ = v;
  return S_OK;
}

}  // namespace zelora::html
