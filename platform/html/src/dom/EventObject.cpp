#include "EventObject.h"

#include "Out.h"

namespace zelora::html {

namespace {

HRESULT OutElement(const com::ComPtr<IHTMLElement>& e, IHTMLElement** p) {
  if (!p) return E_POINTER;
  return e.CopyTo(p);
}

HRESULT OutValue(LONG v, LONG* p) { return OutLong(v, p); }

template <class Field, class Value>
HRESULT Store(Field& field, Value value) {
  field = std::move(value);
  return S_OK;
}

HRESULT StoreFlag(bool& field, VARIANT_BOOL value) { return Store(field, value != VARIANT_FALSE); }

}  // namespace

EventObject* EventObject::From(IUnknown* p) { return com::ImplementationOf<EventObject>(p, IID_ZeloraEventObjectImpl); }

com::ComPtr<EventObject> EventObject::Copy(IUnknown* from) {
  com::ComPtr<EventObject> e = com::Make<EventObject>();
  if (!e) return e;
  if (EventObject* t = From(from)) e->props_ = t->props_;
  return e;
}

bool EventObject::Cancelled() const {
  if (returnValue_.vt == VT_EMPTY || returnValue_.vt == VT_NULL) return false;
  com::ComVariant b;
  if (FAILED(VariantChangeType(&b, &returnValue_, 0, VT_BOOL))) return false;
  return b.boolVal == VARIANT_FALSE;
}

bool EventObject::Input(MSG* message) const {
  if (fromInput_) *message = input_;
  return fromInput_;
}

HRESULT GetEventInput(IHTMLEventObj* event, MSG* msg) {
  if (!event || !msg) return E_POINTER;
  *msg = MSG{};
  EventObject* e = EventObject::From(event);
  return e && e->Input(msg) ? S_OK : S_FALSE;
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

HRESULT EventObject::get_srcElement(IHTMLElement** p) { return OutElement(props_.src, p); }
HRESULT EventObject::get_altKey(VARIANT_BOOL* p) { return OutBool(props_.alt, p); }
HRESULT EventObject::get_ctrlKey(VARIANT_BOOL* p) { return OutBool(props_.ctrl, p); }
HRESULT EventObject::get_shiftKey(VARIANT_BOOL* p) { return OutBool(props_.shift, p); }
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
HRESULT EventObject::put_cancelBubble(VARIANT_BOOL v) { return StoreFlag(cancelBubble_, v); }
HRESULT EventObject::get_cancelBubble(VARIANT_BOOL* p) { return OutBool(cancelBubble_, p); }
HRESULT EventObject::get_fromElement(IHTMLElement** p) { return OutElement(props_.from, p); }
HRESULT EventObject::get_toElement(IHTMLElement** p) { return OutElement(props_.to, p); }
HRESULT EventObject::put_keyCode(LONG v) { return Store(props_.keyCode, v); }
HRESULT EventObject::get_keyCode(LONG* p) { return OutValue(props_.keyCode, p); }
HRESULT EventObject::get_button(LONG* p) { return OutValue(props_.button, p); }
HRESULT EventObject::get_type(BSTR* p) { return OutBstr(props_.type, p); }
HRESULT EventObject::get_qualifier(BSTR* p) { return OutBstr(props_.qualifier, p); }
HRESULT EventObject::get_reason(LONG* p) { return OutValue(props_.reason, p); }
HRESULT EventObject::get_x(LONG* p) { return OutValue(props_.x, p); }
HRESULT EventObject::get_y(LONG* p) { return OutValue(props_.y, p); }
HRESULT EventObject::get_clientX(LONG* p) { return OutValue(props_.clientX, p); }
HRESULT EventObject::get_clientY(LONG* p) { return OutValue(props_.clientY, p); }
HRESULT EventObject::get_offsetX(LONG* p) { return OutValue(props_.offsetX, p); }
HRESULT EventObject::get_offsetY(LONG* p) { return OutValue(props_.offsetY, p); }
HRESULT EventObject::get_screenX(LONG* p) { return OutValue(props_.screenX, p); }
HRESULT EventObject::get_screenY(LONG* p) { return OutValue(props_.screenY, p); }

HRESULT EventObject::put_srcElement(IHTMLElement* v) { return Store(props_.src, v); }
HRESULT EventObject::put_altKey(VARIANT_BOOL v) { return StoreFlag(props_.alt, v); }
HRESULT EventObject::put_ctrlKey(VARIANT_BOOL v) { return StoreFlag(props_.ctrl, v); }
HRESULT EventObject::put_shiftKey(VARIANT_BOOL v) { return StoreFlag(props_.shift, v); }
HRESULT EventObject::put_fromElement(IHTMLElement* v) { return Store(props_.from, v); }
HRESULT EventObject::put_toElement(IHTMLElement* v) { return Store(props_.to, v); }
HRESULT EventObject::put_button(LONG v) { return Store(props_.button, v); }
HRESULT EventObject::put_type(BSTR v) { return Store(props_.type, std::u16string(In(v))); }
HRESULT EventObject::put_qualifier(BSTR v) { return Store(props_.qualifier, std::u16string(In(v))); }
HRESULT EventObject::put_reason(LONG v) { return Store(props_.reason, v); }
HRESULT EventObject::put_x(LONG v) { return Store(props_.x, v); }
HRESULT EventObject::put_y(LONG v) { return Store(props_.y, v); }
HRESULT EventObject::put_clientX(LONG v) { return Store(props_.clientX, v); }
HRESULT EventObject::put_clientY(LONG v) { return Store(props_.clientY, v); }
HRESULT EventObject::put_offsetX(LONG v) { return Store(props_.offsetX, v); }
HRESULT EventObject::put_offsetY(LONG v) { return Store(props_.offsetY, v); }
HRESULT EventObject::put_screenX(LONG v) { return Store(props_.screenX, v); }
HRESULT EventObject::put_screenY(LONG v) { return Store(props_.screenY, v); }

}  // namespace zelora::html
