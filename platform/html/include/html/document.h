// Documents, their windows and locations.
//
// - body is the BODY element, or the FRAMESET element of a frameset page.
// - title is the text of the first TITLE element, white space collapsed and trimmed; writing it sets that
//   text (making a TITLE in the HEAD when there is none).
// - URL and location are the document's address as the browser control gave it (html/page.h); relative
//   addresses are resolved against the base address: the first BASE element's href (itself resolved against
//   the document's address), else the document's address.
// - getElementsByTagName takes a tag name in any case ("*" for all elements); getElementById finds the first
//   element in document order whose id is the text, else the first MAP whose name is the text.
// - createElement takes any tag name, also unknown ones ("ORVZELBR"), and makes a new element outside the
//   tree; createTextNode makes a new #text node outside the tree holding the text, as writing innerText or a
//   text node's data does. Put into the tree (appendChild, insertBefore ...), either is a node of the page as
//   a parsed one is.
// - activeElement is the element focused last (IHTMLElement2::focus), else the BODY.
// - parentWindow: the document's window. Its name is the FRAME/IFRAME element's name when the document was
//   attached to one (html/page.h), else empty, and can be written; parent is the window of the document
//   holding the frame element (the window itself for a top-level document); top is the outermost; frames
//   (the window itself, as the platform's was) lists the windows of the documents attached to the FRAME and
//   IFRAME elements of the document, in document order; item takes an index or a frame's name.
// - execCommand: "SelectAll" selects the text of the whole BODY (the document's selection); "Cut", "Copy" and
//   "Paste" work on the active element when it is an enabled text or password INPUT or a TEXTAREA: its
//   selection (without one, the caret at the end of its text) with the station's clipboard (CF_UNICODETEXT);
//   paste takes an INPUT's first line and its maxLength into account and leaves the caret after the text;
//   read-only controls take no cut or paste, password fields give no cut or copy. The other commands go to the page host (html/page.h): the browser control's "SaveAs" writes the page as it was
//   received to the file named by value (a VT_BSTR path), else to a file the control's host chooses when
//   showUI is true. An unknown command answers E_INVALIDARG; pfRet tells whether the command was done.
// - The browser control adds to its documents IOleWindow (GetWindow: the control's page window) and
//   IOleCommandTarget, which answers in the CGID_MSHTML group HTMLID_VIEWSOURCE: the page's source as it
//   was received is written to "source.txt" in the data folder (0600, replacing the last one) and the
//   control opens that file as its page.
// - What belongs to the browser control (events, timers, script, scrolling by the page, navigation through
//   location.href) goes to the page host of html/page.h; without a host those calls answer E_NOTIMPL
//   (fireEvent answers S_OK and not cancelled).
#pragma once

#include "com/commandtarget.h"
#include "html/dom.h"
#include "html/elements.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

struct IHTMLEventObj;  // the page's event object, provided by the browser control
struct IHTMLLocation;
struct IHTMLWindow2;
struct IHTMLFramesCollection2;
struct IHTMLSelectionObject;

ZELORA_DEFINE_GUID(IID_IHTMLDocument2, "0179EB55-743F-4900-9290-E21052311711");
ZELORA_DEFINE_GUID(IID_IHTMLDocument3, "375DA609-6270-46AE-AEAB-283617996BE8");
ZELORA_DEFINE_GUID(IID_IHTMLDocument4, "B0CF32D1-CAA4-4044-8974-01242306F4CF");
ZELORA_DEFINE_GUID(IID_IHTMLLocation, "2E5A1EAB-B29B-4740-8776-B95BD99B6CB0");
ZELORA_DEFINE_GUID(IID_IHTMLFramesCollection2, "A648834E-DF4E-4727-B089-5DBCAA13A47D");
ZELORA_DEFINE_GUID(IID_IHTMLWindow2, "915FE35D-60F5-4D55-BD01-B5C505D875F8");
ZELORA_DEFINE_GUID(IID_IHTMLSelectionObject, "1CDA8C2B-AB79-412B-8B90-1BDF328D01E3");
DEFINE_GUID(CGID_MSHTML, 0xDE4BA900, 0x59CA, 0x11CF, 0x95, 0x92, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00);

// Commands of the CGID_MSHTML group that the browser control's documents answer.
#define HTMLID_VIEWSOURCE 2

// The document's selection: type is "Text" while a range with text is selected (IHTMLTxtRange::select),
// else "None"; createRange gives a new range (IHTMLTxtRange) over the selection, collapsed at the BODY's
// start when there is none; empty clears it.
struct IHTMLSelectionObject : public IDispatch {
  STDMETHOD(createRange)(IDispatch** range) PURE;
  STDMETHOD(empty)() PURE;
  STDMETHOD(get_type)(BSTR* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLSelectionObject, IDispatch, IID_IHTMLSelectionObject);

struct IHTMLDocument2 : public IDispatch {
  STDMETHOD(get_all)(IHTMLElementCollection** p) PURE;
  STDMETHOD(get_body)(IHTMLElement** p) PURE;
  STDMETHOD(get_activeElement)(IHTMLElement** p) PURE;
  STDMETHOD(put_title)(BSTR v) PURE;
  STDMETHOD(get_title)(BSTR* p) PURE;
  STDMETHOD(get_URL)(BSTR* p) PURE;
  STDMETHOD(get_location)(IHTMLLocation** p) PURE;
  STDMETHOD(get_parentWindow)(IHTMLWindow2** p) PURE;
  STDMETHOD(get_frames)(IHTMLFramesCollection2** p) PURE;
  STDMETHOD(get_charset)(BSTR* p) PURE;
  STDMETHOD(createElement)(BSTR eTag, IHTMLElement** newElem) PURE;
  STDMETHOD(get_selection)(IHTMLSelectionObject** p) PURE;
  // The element under a point of the page window (the BODY where no element is), null outside it.
  STDMETHOD(elementFromPoint)(LONG x, LONG y, IHTMLElement** elementHit) PURE;
  STDMETHOD(execCommand)(BSTR cmdID, VARIANT_BOOL showUI, VARIANT value, VARIANT_BOOL* pfRet) PURE;
};
ZELORA_INTERFACE_ID(IHTMLDocument2, IDispatch, IID_IHTMLDocument2);

struct IHTMLDocument3 : public IDispatch {
  STDMETHOD(get_documentElement)(IHTMLElement** p) PURE;
  STDMETHOD(getElementsByTagName)(BSTR v, IHTMLElementCollection** pelColl) PURE;
  STDMETHOD(getElementById)(BSTR v, IHTMLElement** pel) PURE;
  STDMETHOD(createTextNode)(BSTR text, IHTMLDOMNode** newTextNode) PURE;
};
ZELORA_INTERFACE_ID(IHTMLDocument3, IDispatch, IID_IHTMLDocument3);

struct IHTMLDocument4 : public IDispatch {
  STDMETHOD(fireEvent)(BSTR bstrEventName, VARIANT* pvarEventObject, VARIANT_BOOL* pfCancelled) PURE;
  STDMETHOD(createEventObject)(VARIANT* pvarEventObject, IHTMLEventObj** ppEventObj) PURE;
};
ZELORA_INTERFACE_ID(IHTMLDocument4, IDispatch, IID_IHTMLDocument4);

// The parts of the document's address: protocol "http:", host "name:port" (the port only when the address
// has one), hostname, port, pathname "/dir/page.html", search "?q=1", hash "#part" (each empty when the
// address has no such part). Writing href asks the page host to navigate.
struct IHTMLLocation : public IDispatch {
  STDMETHOD(put_href)(BSTR v) PURE;
  STDMETHOD(get_href)(BSTR* p) PURE;
  STDMETHOD(get_protocol)(BSTR* p) PURE;
  STDMETHOD(get_host)(BSTR* p) PURE;
  STDMETHOD(get_hostname)(BSTR* p) PURE;
  STDMETHOD(get_port)(BSTR* p) PURE;
  STDMETHOD(get_pathname)(BSTR* p) PURE;
  STDMETHOD(get_search)(BSTR* p) PURE;
  STDMETHOD(get_hash)(BSTR* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLLocation, IDispatch, IID_IHTMLLocation);

// item: by index (a number) or by the frame's window name (text); the result is the frame's window as
// VT_DISPATCH, VT_EMPTY with E_INVALIDARG when there is no such frame.
struct IHTMLFramesCollection2 : public IDispatch {
  STDMETHOD(item)(VARIANT* pvarIndex, VARIANT* pvarResult) PURE;
  STDMETHOD(get_length)(LONG* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLFramesCollection2, IDispatch, IID_IHTMLFramesCollection2);

struct IHTMLWindow2 : public IHTMLFramesCollection2 {
  STDMETHOD(get_frames)(IHTMLFramesCollection2** p) PURE;
  STDMETHOD(put_name)(BSTR v) PURE;
  STDMETHOD(get_name)(BSTR* p) PURE;
  STDMETHOD(get_parent)(IHTMLWindow2** p) PURE;
  STDMETHOD(get_top)(IHTMLWindow2** p) PURE;
  STDMETHOD(get_document)(IHTMLDocument2** p) PURE;
  STDMETHOD(get_location)(IHTMLLocation** p) PURE;
  STDMETHOD(get_event)(IHTMLEventObj** p) PURE;
  STDMETHOD(setInterval)(BSTR expression, LONG msec, VARIANT* language, LONG* timerID) PURE;
  STDMETHOD(clearInterval)(LONG timerID) PURE;
  STDMETHOD(execScript)(BSTR code, BSTR language, VARIANT* pvarRet) PURE;
  // Scrolls the page, kept within it.
  STDMETHOD(scrollBy)(LONG x, LONG y) PURE;
};
ZELORA_INTERFACE_ID(IHTMLWindow2, IHTMLFramesCollection2, IID_IHTMLWindow2);

ZELORA_API_END
