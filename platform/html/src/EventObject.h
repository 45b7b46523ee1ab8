// The page's event object (window.event): what an event carries while handlers and sinks run.
#pragma once

#include <string>

#include "OpaqueDispatch.h"
#include "com/com.h"
#include "html/events.h"

namespace zelora::html {

ZELORA_DEFINE_GUID(IID_ZeloraEventObjectImpl, "3F513970-2566-4160-B3F6-328F19DFBD6E");

class EventObject final : public com::Implements<IHTMLEventObj, IHTMLEventObj2> {
 public:
  // Our event object behind an interface, or null (no reference is taken).
  static EventObject* From(IUnknown* p);
  // A new event object with the properties of `from` (when it is one of ours).
  static com::ComPtr<EventObject> Copy(IUnknown* from);

  // Whether a handler or sink set returnValue to false.
  bool Cancelled() const;
  bool BubbleCancelled() const { return cancelBubble_; }
  const std::u16string& Type() const { return type_; }
  void SetType(std::u16string type) { type_ = std::move(type); }
  void SetSource(IHTMLElement* element) { src_ = element; }
  IHTMLElement* Source() const { return src_.Get(); }
  void SetKeys(bool alt, bool ctrl, bool shift) { alt_ = alt, ctrl_ = ctrl, shift_ = shift; }
  void SetPosition(LONG x, LONG y) { x_ = clientX_ = x, y_ = clientY_ = y; }
  void SetKeyCode(LONG code) { keyCode_ = code; }
  void SetButton(LONG button) { button_ = button; }
  // Takes a handler's or sink's VT_BOOL false answer as returnValue false.
  void TakeAnswer(const VARIANT& answer);

  // ---- IDispatch (no type information; members are called through the interfaces) ----
  ZELORA_HTML_OPAQUE_DISPATCH

  // ---- IHTMLEventObj and IHTMLEventObj2 (shared getters) ----
  HRESULT STDMETHODCALLTYPE get_srcElement(IHTMLElement** p) override;
  HRESULT STDMETHODCALLTYPE get_altKey(VARIANT_BOOL* p) override;
  HRESULT STDMETHODCALLTYPE get_ctrlKey(VARIANT_BOOL* p) override;
  HRESULT STDMETHODCALLTYPE get_shiftKey(VARIANT_BOOL* p) override;
  HRESULT STDMETHODCALLTYPE put_returnValue(VARIANT v) override;
  HRESULT STDMETHODCALLTYPE get_returnValue(VARIANT* p) override;
  HRESULT STDMETHODCALLTYPE put_cancelBubble(VARIANT_BOOL v) override;
  HRESULT STDMETHODCALLTYPE get_cancelBubble(VARIANT_BOOL* p) override;
  HRESULT STDMETHODCALLTYPE get_fromElement(IHTMLElement** p) override;
  HRESULT STDMETHODCALLTYPE get_toElement(IHTMLElement** p) override;
  HRESULT STDMETHODCALLTYPE put_keyCode(LONG v) override;
  HRESULT STDMETHODCALLTYPE get_keyCode(LONG* p) override;
  HRESULT STDMETHODCALLTYPE get_button(LONG* p) override;
  HRESULT STDMETHODCALLTYPE get_type(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE get_qualifier(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE get_reason(LONG* p) override;
  HRESULT STDMETHODCALLTYPE get_x(LONG* p) override;
  HRESULT STDMETHODCALLTYPE get_y(LONG* p) override;
  HRESULT STDMETHODCALLTYPE get_clientX(LONG* p) override;
  HRESULT STDMETHODCALLTYPE get_clientY(LONG* p) override;
  HRESULT STDMETHODCALLTYPE get_offsetX(LONG* p) override;
  HRESULT STDMETHODCALLTYPE get_offsetY(LONG* p) override;
  HRESULT STDMETHODCALLTYPE get_screenX(LONG* p) override;
  HRESULT STDMETHODCALLTYPE get_screenY(LONG* p) override;

  // ---- IHTMLEventObj2 setters ----
  HRESULT STDMETHODCALLTYPE put_srcElement(IHTMLElement* v) override;
  HRESULT STDMETHODCALLTYPE put_altKey(VARIANT_BOOL v) override;
  HRESULT STDMETHODCALLTYPE put_ctrlKey(VARIANT_BOOL v) override;
  HRESULT STDMETHODCALLTYPE put_shiftKey(VARIANT_BOOL v) override;
  HRESULT STDMETHODCALLTYPE put_fromElement(IHTMLElement* v) override;
  HRESULT STDMETHODCALLTYPE put_toElement(IHTMLElement* v) override;
  HRESULT STDMETHODCALLTYPE put_button(LONG v) override;
  HRESULT STDMETHODCALLTYPE put_type(BSTR v) override;
  HRESULT STDMETHODCALLTYPE put_qualifier(BSTR v) override;
  HRESULT STDMETHODCALLTYPE put_reason(LONG v) override;
  HRESULT STDMETHODCALLTYPE put_x(LONG v) override;
  HRESULT STDMETHODCALLTYPE put_y(LONG v) override;
  HRESULT STDMETHODCALLTYPE put_clientX(LONG v) override;
  HRESULT STDMETHODCALLTYPE put_clientY(LONG v) override;
  HRESULT STDMETHODCALLTYPE put_offsetX(LONG v) override;
  HRESULT STDMETHODCALLTYPE put_offsetY(LONG v) override;
  HRESULT STDMETHODCALLTYPE put_screenX(LONG v) override;
  HRESULT STDMETHODCALLTYPE put_screenY(LONG v) override;

 protected:
  HRESULT QueryExtraInterface(REFIID iid, void** ppv) override;

 private:
  com::ComPtr<IHTMLElement> src_, from_, to_;
  std::u16string type_, qualifier_;
  com::ComVariant returnValue_;
  bool cancelBubble_ = false;
  bool alt_ = false, ctrl_ = false, shift_ = false;
  LONG keyCode_ = 0, button_ = 0, reason_ = 0;
  LONG x_ = 0, y_ = 0, clientX_ = 0, clientY_ = 0, offsetX_ = 0, offsetY_ = 0, screenX_ = 0, screenY_ = 0;
};

}  // namespace zelora::html
