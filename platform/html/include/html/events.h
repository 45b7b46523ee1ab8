// The page's events: the event object (window.event) and the event interfaces that the connection points of
// documents, elements and windows raise.
//
// How events travel (the old platform model, which the system's code relies on):
// - An event has a source element (srcElement) and climbs from it through its ancestors to the root element.
//   At each element the page's own handler of the event runs (the "on..." attribute, for events that bubble;
//   for events that do not bubble only at the source), then the sinks advised on that element's
//   HTMLElementEvents connection point. An element's connection point therefore hears the events of all its
//   descendants, also focus and blur, which do not bubble to page handlers: a sink on the root element hears
//   the whole page. Bubbling events of HTMLDocumentEvents then reach the document's connection point.
//   Window events (load, unload, resize) go to the window's HTMLWindowEvents connection point only.
// - While handlers and sinks run, the window's event (IHTMLWindow2::get_event) is the event object; it is
//   null outside an event. Events raised inside a sink nest: the inner event is current until it ends.
// - A sink or handler cancels the event's default action by setting returnValue to false (VT_BOOL), or by
//   answering Invoke with a VT_BOOL false result; cancelBubble stops the climb.
// - Handlers: an "on..." attribute that holds an object (written with setAttribute as VT_DISPATCH) is called
//   with DISPID_VALUE and no arguments. Handler text (script in the markup) is compiled by the page's script
//   host on first use (its scope: the element, its form, the document) and run the same way; its return
//   value false cancels. The element's on... properties read such text as the compiled function object.
// - fireEvent(name, template) raises the named event ("onclick") at the element or document with a new event
//   object copied from the template (when one is given), through handlers and sinks; it runs no default action.
//   *pfCancelled is VARIANT_TRUE when a handler or sink set returnValue to false. An unknown name is refused
//   with E_INVALIDARG.
#pragma once

#include "html/document.h"
#include "win/user.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

ZELORA_DEFINE_GUID(IID_IHTMLEventObj, "D65DE413-2CC9-4BD9-869A-29C023752B87");
ZELORA_DEFINE_GUID(IID_IHTMLEventObj2, "65FFFF62-608C-4EAB-91AB-6A646C8BAC3B");
ZELORA_DEFINE_GUID(DIID_HTMLDocumentEvents, "C0571120-9B83-4B31-B533-A4B4693C31D7");
ZELORA_DEFINE_GUID(DIID_HTMLElementEvents, "40455EAC-AFBB-4273-867D-12BE78902367");
ZELORA_DEFINE_GUID(DIID_HTMLWindowEvents, "9317F1C4-5F83-48D4-81DE-A5F5E4D60B68");

// The event object. type is the event's name without "on" ("click"); returnValue is VT_EMPTY until written;
// button is 1 for the left button; keyCode the virtual-key code of key events; the positions are in pixels
// of the page window (x, y and clientX, clientY alike: there is no scrolling or layout here), 0 for events
// without a position. fromElement and toElement are null unless set.
struct IHTMLEventObj : public IDispatch {
  STDMETHOD(get_srcElement)(IHTMLElement** p) PURE;
  STDMETHOD(get_altKey)(VARIANT_BOOL* p) PURE;
  STDMETHOD(get_ctrlKey)(VARIANT_BOOL* p) PURE;
  STDMETHOD(get_shiftKey)(VARIANT_BOOL* p) PURE;
  STDMETHOD(put_returnValue)(VARIANT v) PURE;
  STDMETHOD(get_returnValue)(VARIANT* p) PURE;
  STDMETHOD(put_cancelBubble)(VARIANT_BOOL v) PURE;
  STDMETHOD(get_cancelBubble)(VARIANT_BOOL* p) PURE;
  STDMETHOD(get_fromElement)(IHTMLElement** p) PURE;
  STDMETHOD(get_toElement)(IHTMLElement** p) PURE;
  STDMETHOD(put_keyCode)(LONG v) PURE;
  STDMETHOD(get_keyCode)(LONG* p) PURE;
  STDMETHOD(get_button)(LONG* p) PURE;
  STDMETHOD(get_type)(BSTR* p) PURE;
  STDMETHOD(get_qualifier)(BSTR* p) PURE;
  STDMETHOD(get_reason)(LONG* p) PURE;
  STDMETHOD(get_x)(LONG* p) PURE;
  STDMETHOD(get_y)(LONG* p) PURE;
  STDMETHOD(get_clientX)(LONG* p) PURE;
  STDMETHOD(get_clientY)(LONG* p) PURE;
  STDMETHOD(get_offsetX)(LONG* p) PURE;
  STDMETHOD(get_offsetY)(LONG* p) PURE;
  STDMETHOD(get_screenX)(LONG* p) PURE;
  STDMETHOD(get_screenY)(LONG* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLEventObj, IDispatch, IID_IHTMLEventObj);

// The writable face of the event object (what createEventObject's caller fills in before fireEvent).
struct IHTMLEventObj2 : public IDispatch {
  STDMETHOD(put_srcElement)(IHTMLElement* v) PURE;
  STDMETHOD(get_srcElement)(IHTMLElement** p) PURE;
  STDMETHOD(put_altKey)(VARIANT_BOOL v) PURE;
  STDMETHOD(get_altKey)(VARIANT_BOOL* p) PURE;
  STDMETHOD(put_ctrlKey)(VARIANT_BOOL v) PURE;
  STDMETHOD(get_ctrlKey)(VARIANT_BOOL* p) PURE;
  STDMETHOD(put_shiftKey)(VARIANT_BOOL v) PURE;
  STDMETHOD(get_shiftKey)(VARIANT_BOOL* p) PURE;
  STDMETHOD(put_fromElement)(IHTMLElement* v) PURE;
  STDMETHOD(get_fromElement)(IHTMLElement** p) PURE;
  STDMETHOD(put_toElement)(IHTMLElement* v) PURE;
  STDMETHOD(get_toElement)(IHTMLElement** p) PURE;
  STDMETHOD(put_button)(LONG v) PURE;
  STDMETHOD(get_button)(LONG* p) PURE;
  STDMETHOD(put_type)(BSTR v) PURE;
  STDMETHOD(get_type)(BSTR* p) PURE;
  STDMETHOD(put_qualifier)(BSTR v) PURE;
  STDMETHOD(get_qualifier)(BSTR* p) PURE;
  STDMETHOD(put_reason)(LONG v) PURE;
  STDMETHOD(get_reason)(LONG* p) PURE;
  STDMETHOD(put_x)(LONG v) PURE;
  STDMETHOD(get_x)(LONG* p) PURE;
  STDMETHOD(put_y)(LONG v) PURE;
  STDMETHOD(get_y)(LONG* p) PURE;
  STDMETHOD(put_clientX)(LONG v) PURE;
  STDMETHOD(get_clientX)(LONG* p) PURE;
  STDMETHOD(put_clientY)(LONG v) PURE;
  STDMETHOD(get_clientY)(LONG* p) PURE;
  STDMETHOD(put_offsetX)(LONG v) PURE;
  STDMETHOD(get_offsetX)(LONG* p) PURE;
  STDMETHOD(put_offsetY)(LONG v) PURE;
  STDMETHOD(get_offsetY)(LONG* p) PURE;
  STDMETHOD(put_screenX)(LONG v) PURE;
  STDMETHOD(get_screenX)(LONG* p) PURE;
  STDMETHOD(put_screenY)(LONG v) PURE;
  STDMETHOD(get_screenY)(LONG* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLEventObj2, IDispatch, IID_IHTMLEventObj2);

// DISPIDs of the event interfaces (the platform's numbers). The same event has the same DISPID in every
// interface that has it.
#define DISPID_HTMLELEMENTEVENTS_ONCLICK (-600)
#define DISPID_HTMLELEMENTEVENTS_ONDBLCLICK (-601)
#define DISPID_HTMLELEMENTEVENTS_ONKEYDOWN (-602)
#define DISPID_HTMLELEMENTEVENTS_ONKEYPRESS (-603)
#define DISPID_HTMLELEMENTEVENTS_ONKEYUP (-604)
#define DISPID_HTMLELEMENTEVENTS_ONMOUSEDOWN (-605)
#define DISPID_HTMLELEMENTEVENTS_ONMOUSEMOVE (-606)
#define DISPID_HTMLELEMENTEVENTS_ONMOUSEUP (-607)
#define DISPID_HTMLELEMENTEVENTS_ONMOUSEOUT (-2147418103)
#define DISPID_HTMLELEMENTEVENTS_ONMOUSEOVER (-2147418104)
#define DISPID_HTMLELEMENTEVENTS_ONHELP (-2147418102)
#define DISPID_HTMLELEMENTEVENTS_ONFOCUS (-2147418111)
#define DISPID_HTMLELEMENTEVENTS_ONBLUR (-2147418112)
#define DISPID_HTMLELEMENTEVENTS_ONACTIVATE 1044
#define DISPID_HTMLELEMENTEVENTS_ONDEACTIVATE 1045
#define DISPID_HTMLELEMENTEVENTS_ONCHANGE 1001
#define DISPID_HTMLELEMENTEVENTS_ONSELECT 1006
#define DISPID_HTMLELEMENTEVENTS_ONSUBMIT 1007
#define DISPID_HTMLELEMENTEVENTS_ONRESET 1015

#define DISPID_HTMLDOCUMENTEVENTS_ONCLICK (-600)
#define DISPID_HTMLDOCUMENTEVENTS_ONDBLCLICK (-601)
#define DISPID_HTMLDOCUMENTEVENTS_ONKEYDOWN (-602)
#define DISPID_HTMLDOCUMENTEVENTS_ONKEYPRESS (-603)
#define DISPID_HTMLDOCUMENTEVENTS_ONKEYUP (-604)
#define DISPID_HTMLDOCUMENTEVENTS_ONMOUSEDOWN (-605)
#define DISPID_HTMLDOCUMENTEVENTS_ONMOUSEMOVE (-606)
#define DISPID_HTMLDOCUMENTEVENTS_ONMOUSEUP (-607)
#define DISPID_HTMLDOCUMENTEVENTS_ONMOUSEOUT (-2147418103)
#define DISPID_HTMLDOCUMENTEVENTS_ONMOUSEOVER (-2147418104)
#define DISPID_HTMLDOCUMENTEVENTS_ONHELP (-2147418102)
#define DISPID_HTMLDOCUMENTEVENTS_ONACTIVATE 1044
#define DISPID_HTMLDOCUMENTEVENTS_ONDEACTIVATE 1045
#define DISPID_HTMLDOCUMENTEVENTS_ONSTOP 1026

#define DISPID_HTMLWINDOWEVENTS_ONLOAD 1003
#define DISPID_HTMLWINDOWEVENTS_ONUNLOAD 1008
#define DISPID_HTMLWINDOWEVENTS_ONRESIZE 1016

namespace zelora::html {

// Whether an event was made from the user's input: S_OK with the page window's key or mouse message as the window
// received it (its hwnd, message, wParam and lParam: for keys the repeat count and the extended-key flag) for a
// key or mouse event the page window raised from that message, also for the click that a button release makes;
// S_FALSE with *msg zeroed for an event raised by fireEvent, the page's script or a host, and for an event object
// that is not the page's; E_POINTER without event or msg.
HRESULT GetEventInput(IHTMLEventObj* event, MSG* msg);

}  // namespace zelora::html

ZELORA_API_END
