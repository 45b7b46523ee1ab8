// Making a page's document and what the browser control adds to it.
//
// A document is made from the bytes of a page, its address and the charset the transport named
// (CreateDocument). The browser control then gives it a page host, which carries out what the DOM passes on
// to the browser (clicks, events, form submission, focus, timers, script, navigation), attaches the
// documents of FRAME and IFRAME elements, and reads what the DOM recorded for the view (the last
// scrollIntoView, the selection of a text range). Navigation, loading, events and script are the browser
// control's; this layer only hands the calls over.
//
// Where Linux differs, this layer decides:
// - Parsing is HTML5's (gumbo), with the old platform DOM's results where the system's code relies on them
//   (see html/dom.h). Any input makes a document: empty input gives HTML, HEAD and BODY; bytes that are not
//   valid text become U+FFFD; markup nested deeper than 512 levels is flattened at that depth, a tag's
//   attributes after the 256th are dropped, and a page's markup after its first GB is left out.
// - Linked style sheets (and their @imports) are read through the loader of PageSource while the document is
//   made, and when a LINK appears later; a sheet the loader cannot give is left out.
// - Frames: AttachFrame ties a document to its FRAME or IFRAME element. The element then reaches it through
//   IHTMLFrameBase2::contentWindow and the window's document, the document's parentWindow reaches the
//   element's window as parent, and the parent's frames collection lists it. The frame's browser object, when
//   given, answers every interface the element itself does not (as the platform's frame element answered for
//   its IWebBrowser2).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "html/document.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::html {

// A linked style sheet: its bytes and the charset its transport named (may be empty).
struct StyleSheetBytes {
  std::string bytes;
  std::string charset;
};

// Gives a linked style sheet by its absolute address, or nullopt.
using StyleSheetLoader = std::function<std::optional<StyleSheetBytes>(const std::u16string& url)>;

struct PageSource {
  std::string_view bytes;          // the page as received
  std::u16string url;              // the document's address
  std::string charset;             // charset label of the transport (Content-Type), empty when none
  StyleSheetLoader styleSheets;    // empty: linked style sheets are left out
  std::u16string base = {};        // the address its links are read against when not its own (a srcdoc's)
};

HRESULT CreateDocument(const PageSource& source, IHTMLDocument2** document);
// A document from text already decoded (about:blank, pages made by the program).
HRESULT CreateDocumentFromText(std::u16string_view html, std::u16string_view url, IHTMLDocument2** document);

// What the browser control does for the DOM. Every member has a default for a document without a real
// browser: clicks, submission, focus and scrolling do nothing more than the DOM records; fireEvent answers
// not cancelled; the rest answer E_NOTIMPL.
class PageHost {
 public:
  virtual ~PageHost();
  virtual HRESULT Click(IHTMLElement* element);
  virtual HRESULT FireEvent(IDispatch* target, BSTR eventName, VARIANT* eventObject, VARIANT_BOOL* cancelled);
  virtual HRESULT CreateEventObject(VARIANT* from, IHTMLEventObj** eventObject);
  virtual HRESULT GetEvent(IHTMLEventObj** eventObject);
  virtual HRESULT Submit(IHTMLFormElement* form);
  virtual void Focus(IHTMLElement* element);
  virtual void Blur(IHTMLElement* element);
  virtual void ScrollIntoView(IHTMLElement* element, bool alignToTop);
  // Calls an event handler given as markup text (element.onchange() on an "onchange" attribute).
  virtual HRESULT InvokeHandler(IHTMLElement* element, std::u16string_view name, std::u16string_view script);
  // Runs what the host does for its user in the page's script (an element's handler called by its name from
  // outside the script): the script may then do what only the user's own action allows (open a window).
  virtual HRESULT ForUser(const std::function<HRESULT()>& run);
  // The function object of a handler given as markup text (what the element's on... property reads).
  virtual HRESULT CompileHandler(IHTMLElement* element, std::u16string_view name, std::u16string_view script,
                                 IDispatch** function);
  virtual HRESULT Navigate(std::u16string_view url);
  // window.open: the address in the window or frame of that name, a new window for "_blank", no name or one
  // that no frame has. *opened: a new window was asked for.
  virtual HRESULT OpenWindow(std::u16string_view url, std::u16string_view target, bool* opened);
  // location.replace: the address takes the place of the page shown in the history instead of adding to it.
  virtual HRESULT Replace(std::u16string_view url);
  // history.back (-1), forward (1) and go.
  virtual HRESULT GoHistory(LONG delta);
  virtual HRESULT SetInterval(BSTR expression, LONG msec, VARIANT* language, LONG* timerID);
  virtual HRESULT ClearInterval(LONG timerID);
  virtual HRESULT ExecScript(BSTR code, BSTR language, VARIANT* result);
  // The page window's client size for the page's layout; false when there is none (800×600 then).
  virtual bool ViewportSize(LONG* width, LONG* height);
  // The zoom of the page's text in per cent (100 by default).
  virtual LONG ZoomPercent();
  // IHTMLElement3::setActive (the DOM has already made the element the document's active element).
  virtual void Activate(IHTMLElement* element);
  // Interfaces the browser control adds to the page's objects (the connection points of the document, its
  // elements and its window; the document's container of frames): asked for an interface that the document,
  // element or window (object, its IUnknown) does not have itself. Must answer E_NOINTERFACE or a
  // referenced pointer whose QueryInterface leads back to object.
  virtual HRESULT QueryPageObject(IUnknown* object, REFIID iid, void** ppv);
  // IHTMLDocument2::execCommand for the commands the DOM does not do itself: done tells whether it was done;
  // E_INVALIDARG for a command the host does not know.
  virtual HRESULT ExecCommand(std::u16string_view command, bool showUI, const VARIANT& value, bool* done);
  // A FRAME or IFRAME element may have come into the document or left it, or one's attributes changed: told as
  // the change happens, in the middle of the page's script, so the host must not change the page then.
  virtual void FramesChanged();
};

// The host of a document (null: the defaults). The host is shared with the document, which keeps it as
// long as it lives.
HRESULT SetPageHost(IHTMLDocument2* document, std::shared_ptr<PageHost> host);

// Ties a frame's document to its FRAME or IFRAME element (a second call replaces the first); frameBrowser
// may be null. The element must be a FRAME or IFRAME of another document than the frame's. The frame's
// window takes the element's name attribute as its name.
HRESULT AttachFrame(IHTMLElement* frameElement, IHTMLDocument2* frameDocument, IUnknown* frameBrowser);
HRESULT DetachFrame(IHTMLElement* frameElement);
// The FRAME or IFRAME element a document was attached to (null for a top-level document).
HRESULT GetFrameElement(IHTMLDocument2* document, IHTMLElement** frameElement);

// The document's address after the browser moved within the page (a fragment) or was redirected.
HRESULT SetDocumentUrl(IHTMLDocument2* document, std::u16string_view url);

// What the DOM recorded for the view.
struct ScrollRecord {
  com::ComPtr<IHTMLElement> element;  // null when nothing was scrolled into view yet
  bool alignToTop = true;
  unsigned long count = 0;            // scrollIntoView calls so far
};
HRESULT GetScrollRecord(IHTMLDocument2* document, ScrollRecord* record);

struct SelectionRecord {
  com::ComPtr<IHTMLElement> element;  // the element of the selected text range, null when none
  LONG start = 0;                     // character offsets in the element's text
  LONG end = 0;
};
HRESULT GetSelectionRecord(IHTMLDocument2* document, SelectionRecord* record);

// An element's attributes in one pass, in their order: each one's name as written, and its value as
// getAttribute(name, 0) reads it (but for "tabIndex", read as its property): text, from the markup or written
// as text, in `text` with `typed` null, or the typed value setAttribute wrote in `typed`. What visit is given
// is valid during the call only, and visit must not change the page. E_INVALIDARG for an object that is not
// an element of a page.
struct AttributeView {
  std::u16string_view name;
  std::u16string_view text;
  const VARIANT* typed = nullptr;
};
HRESULT ForEachAttribute(IHTMLElement* element, const std::function<void(const AttributeView& attribute)>& visit);
// The elements of a document, in document order, of which `wanted` holds for at least one attribute (read as
// ForEachAttribute reads them), each handed to `take` once every element has been looked at; no object is made
// for the others, so the few elements of a large page that carry an attribute are found quickly. E_INVALIDARG
// for an object that is not a document of a page.
HRESULT ForEachElementWithAttribute(IUnknown* document, const std::function<bool(const AttributeView& attribute)>& wanted,
                                    const std::function<void(IHTMLElement* element)>& take);

// A node's name as nodeName gives it, without making a string for it: valid until the page changes. With
// `number`, also a number for that name that is the same in every document: below kNodeNameNumbers for "#text",
// "#comment" and the tags every document knows, kNodeNameNumbers for a tag only this document knows. A reader
// that turns names into values of its own can keep its answer for each number and ask for the name (which
// may then be null) only when it has none. E_INVALIDARG for an object that is not a node of a page.
constexpr uint16_t kNodeNameNumbers = 512;
HRESULT NodeNameView(IHTMLDOMNode* node, std::u16string_view* name, uint16_t* number = nullptr);

// A text node's text as its toString gives it, without making a string: valid until the page changes.
// E_INVALIDARG for an object that is not a text node of a page.
HRESULT TextView(IHTMLDOMNode* node, std::u16string_view* text);

// An element's "lang" attribute as get_lang reads it, without making a string: S_OK with its text (empty when
// the element has none), valid until the page changes; S_FALSE when a script wrote a typed value there, which
// only get_lang turns into text. E_INVALIDARG for an object that is not an element of a page (a text node).
HRESULT LangView(IUnknown* element, std::u16string_view* lang);

// What an element's current style says of its showing, as its currentStyle reads "display" and "visibility",
// in one call that makes no object: readers ask it of every element above each position they read.
// E_INVALIDARG for an object that is not an element of a page.
struct ElementShowing {
  bool displayNone = false;       // display reads "none"
  bool visibilityHidden = false;  // visibility reads "hidden"
};
HRESULT ShowingOf(IUnknown* element, ElementShowing* showing);
// Whether an element's current style and those of the elements above it let it show: its visibility does not
// read "hidden" and neither its display nor that of an element above it reads "none". Kept for each element
// until the page changes. A text node is answered as the element it is in. E_INVALIDARG for an object that is
// neither an element of a page nor a text in one.
HRESULT ShowsFromHereUp(IUnknown* element, bool* shows);
// Whether a value was ever written into an element's inline style under a name that is no style property (an
// expando of the style object) in the document, or in the document of the node, given: until one is, reading
// any such name gives nothing. True for an object that is neither, whose reads cannot be foretold.
bool HasStyleExpandos(IUnknown* documentOrNode);

// One cell of a table, as ForEachTableCell hands it over.
struct TableCellFacts {
  LONG row = 0;          // the index of its row in the table's rows collection
  LONG cell = 0;         // its index in that row's cells collection
  LONG rowSpan = 1;      // its spans as IHTMLTableCell reads them
  LONG colSpan = 1;
  bool th = false;        // a TH
  bool labelled = false;  // it has a "scope" or a "headers" attribute that getAttribute(name, 0) reads as text
};
// The cells of a table's rows, row by row in the order of its rows collection and in each row in the order of
// its cells collection, handed to `visit` until it returns false; no object is made for any of them, so a long
// table is laid out without an object for each of its cells. visit must not change the page. E_INVALIDARG for
// an object that is not a TABLE of a page.
HRESULT ForEachTableCell(IUnknown* table, const std::function<bool(const TableCellFacts& cell)>& visit);

// The rows of a table in the order of its rows collection, as the numbers of their page nodes (PageNodeNumber),
// without an object for any of them. E_INVALIDARG for an object that is not a TABLE of a page.
HRESULT TableRowNumbers(IUnknown* table, std::vector<uint32_t>* rows);
// A page node's number in its document: a node keeps its number while the document lives and no other node of
// the document has it. false when the object is no page node or none of the document `page` (a node) is in.
bool PageNodeNumber(IUnknown* node, IUnknown* page, uint32_t* number);
// The node a number names in the document `page` (a node) is in; E_INVALIDARG when it names none.
HRESULT PageNodeOfNumber(IUnknown* page, uint32_t number, IHTMLDOMNode** node);

// For benchmarks: a function called on this thread at the point of each parse where its memory use is
// highest (the parser's tree and the new nodes both alive); null to stop.
void SetParsePeakProbe(void (*probe)(void* context), void* context);

}  // namespace zelora::html

ZELORA_API_END
