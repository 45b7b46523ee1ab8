// The page's event object (window.event): what an event carries while handlers and sinks run.
#pragma once

#include <string>

#include "OpaqueDispatch.h"
#include "com/com.h"
#include "html/events.h"
#include "win/user.h"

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
  const std::u16string& Type() const { return props_.type; }
  void SetType(std::u16string type) { props_.type = std::move(type); }
  void SetSource(IHTMLElement* element) { props_.src = element; }
  IHTMLElement* Source() const { return props_.src.Get(); }
  void SetKeys(bool alt, bool ctrl, bool shift) { props_.alt = alt, props_.ctrl = ctrl, props_.shift = shift; }
  void SetPosition(LONG x, LONG y) { props_.x = props_.clientX = x, props_.y = props_.clientY = y; }
  void SetScreenPosition(LONG x, LONG y) { props_.screenX = x, props_.screenY = y; }
  void SetKeyCode(LONG code) { props_.keyCode = code; }
  void SetButton(LONG button) { props_.button = button; }
  // Takes a handler's or sink's VT_BOOL false answer as returnValue false.
  void TakeAnswer(const VARIANT& answer);
  // The page window's input message this event was made from; a copy (fireEvent's template) has none.
  void SetInput(const MSG& message) { input_ = message, fromInput_ = true; }
  bool Input(MSG* message) const;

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
  // What an event carries, and what Copy passes on (returnValue and cancelBubble belong to each raising).
  struct Properties {
    com::ComPtr<IHTMLElement> src, from, to;
    std::u16string type, qualifier;
    bool alt = false, ctrl = false, shift = false;
    LONG keyCode = 0, button = 0, reason = 0;
    LONG x = 0, y = 0, clientX = 0, clientY = 0, offsetX = 0, offsetY = 0, screenX = 0, screenY = 0;
  };

  Properties props_;
  com::ComVariant returnValue_;
  bool cancelBubble_ = false;
  MSG input_{};
  bool fromInput_ = false;
};

}  // namespace zelora::html
