// The page DOM: nodes, elements, text nodes, collections, inline and computed style, and text ranges.
//
// These are the browser control's DOM interfaces as the system's code calls them: C++ interfaces with the
// platform's member names and HRESULT/out-parameter shapes, each deriving from IDispatch. The identifiers are
// this layer's own (no outside binary talks to these objects). Documents, windows and locations are in
// html/document.h, the per-tag element interfaces in html/elements.h, and how a page is built in html/page.h.
//
// Rules the layer keeps everywhere (they are the old platform DOM's, which the system's code relies on):
// - One object per node for the node's whole life: asking twice for the same node gives the same object, so
//   comparing IUnknown pointers compares nodes. Node objects share their document's lifetime: a node object
//   (and every node of a page, also one removed from the tree) lives as long as anything holds its
//   document, one of its nodes, or one of its collections.
// - nodeName is the upper-case tag name for elements (also for unknown tags: "ORVZELBR"), "#text" for text
//   and "#comment" for comments; nodeType is 1, 3 or 8. The root element's parentNode is null.
// - Text as the old DOM kept it: every run of white space outside preformatted text reads as one blank; white
//   space next to a block boundary (the start or end of a block-level element, BR, or the page's head
//   elements) is dropped, so white space between two blocks makes no text node, while white space between
//   inline elements stays as one blank. Inside PRE, XMP, LISTING, PLAINTEXT and TEXTAREA text is kept as
//   written, with every line break as CR LF. SCRIPT and STYLE text is kept as written.
// - getAttribute(name, flags): attributes from the markup read as VT_BSTR; an attribute written with
//   setAttribute keeps the VARIANT type it was written with (numbers stay numbers) unless the name is an HTML
//   attribute of the element, which is stored as text; an absent attribute reads as VT_NULL. Names are
//   matched without regard to case unless flags has bit 1 (1). "tabIndex" reads as VT_I2 (the tabIndex
//   property), "className" and "htmlFor" name the class and for attributes. Event-handler attributes
//   ("onclick" ...) read as their text, so they are non-null when present.
// - alt and title read as a null BSTR when the attribute is absent (an empty one when it is empty).
// - sourceIndex is the element's index in document order among all elements of the document, the index
//   that document.all.item takes; an element outside the tree has -1.
// - Collections are live: each call sees the tree as it is now.
// - A failing call leaves its out parameter null (or VT_EMPTY) and answers E_POINTER, E_INVALIDARG,
//   E_NOTIMPL or DISP_E_MEMBERNOTFOUND; reads of absent things answer S_OK with a null result.
#pragma once

#include "com/com.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

struct IHTMLDOMNode;
struct IHTMLElement;
struct IHTMLElementCollection;
struct IHTMLStyle;
struct IHTMLCurrentStyle;
struct IHTMLTxtRange;
struct IHTMLRect;

ZELORA_DEFINE_GUID(IID_IHTMLDOMNode, "636427B6-8BAE-4ABC-B367-C5738990D8A6");
ZELORA_DEFINE_GUID(IID_IHTMLDOMTextNode, "4CB53BD0-0442-4E1D-BBB3-0882F1F946A7");
ZELORA_DEFINE_GUID(IID_IHTMLDOMChildrenCollection, "7D713BEF-0C78-4BBF-A98B-AEEEE4022F50");
ZELORA_DEFINE_GUID(IID_IHTMLElement, "DB547A82-FADC-45D5-B3A0-813A4EF49CC6");
ZELORA_DEFINE_GUID(IID_IHTMLElement2, "3A4CB7CB-D329-4CB1-8A96-03E0FA378266");
ZELORA_DEFINE_GUID(IID_IHTMLElement3, "F6965DB2-84F2-41C9-9E8A-F50A9D061DE1");
ZELORA_DEFINE_GUID(IID_IHTMLElementCollection, "46B23B33-6A21-4D52-B668-5B4CDAE74178");
ZELORA_DEFINE_GUID(IID_IHTMLAreasCollection, "BEB2D6CB-56F6-4BC7-8FC2-4820775015BA");
ZELORA_DEFINE_GUID(IID_IHTMLStyle, "56FB77D6-6AD1-440A-A27A-2A713C35B9DA");
ZELORA_DEFINE_GUID(IID_IHTMLCurrentStyle, "A7A14959-A8EC-495D-9228-7F9B57B7FE07");
ZELORA_DEFINE_GUID(IID_IHTMLTxtRange, "70A6BE7B-836B-4A6C-9882-18F1D9BA277F");
ZELORA_DEFINE_GUID(IID_IHTMLRect, "0E3F5B6A-9C41-4D27-8A53-6F1B2C7D8E94");

// A rectangle in pixels (getBoundingClientRect).
struct IHTMLRect : public IDispatch {
  STDMETHOD(get_left)(LONG* p) PURE;
  STDMETHOD(get_top)(LONG* p) PURE;
  STDMETHOD(get_right)(LONG* p) PURE;
  STDMETHOD(get_bottom)(LONG* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLRect, IDispatch, IID_IHTMLRect);

// ---- Nodes ------------------------------------------------------------------------------------------------

// Every node of a page. insertBefore/appendChild/replaceChild move a node that is already in a tree; a node
// of another document, or one that would become its own ancestor, is refused with E_INVALIDARG.
// insertBefore's refChild is an IHTMLDOMNode in VT_DISPATCH or VT_UNKNOWN, or VT_EMPTY/VT_NULL/VT_ERROR for
// "at the end". removeNode(true) takes the node out with its subtree; removeNode(false) takes out the node
// alone and leaves its children in its place. nodeValue is the text of a text or comment node and VT_NULL
// for an element.
struct IHTMLDOMNode : public IDispatch {
  STDMETHOD(get_nodeType)(LONG* p) PURE;
  STDMETHOD(get_parentNode)(IHTMLDOMNode** p) PURE;
  STDMETHOD(hasChildNodes)(VARIANT_BOOL* fChildren) PURE;
  STDMETHOD(get_childNodes)(IDispatch** p) PURE;
  STDMETHOD(insertBefore)(IHTMLDOMNode* newChild, VARIANT refChild, IHTMLDOMNode** node) PURE;
  STDMETHOD(removeChild)(IHTMLDOMNode* oldChild, IHTMLDOMNode** node) PURE;
  STDMETHOD(replaceChild)(IHTMLDOMNode* newChild, IHTMLDOMNode* oldChild, IHTMLDOMNode** node) PURE;
  STDMETHOD(cloneNode)(VARIANT_BOOL fDeep, IHTMLDOMNode** clonedNode) PURE;
  STDMETHOD(removeNode)(VARIANT_BOOL fDeep, IHTMLDOMNode** removed) PURE;
  STDMETHOD(appendChild)(IHTMLDOMNode* newChild, IHTMLDOMNode** node) PURE;
  STDMETHOD(get_nodeName)(BSTR* p) PURE;
  STDMETHOD(put_nodeValue)(VARIANT v) PURE;
  STDMETHOD(get_nodeValue)(VARIANT* p) PURE;
  STDMETHOD(get_firstChild)(IHTMLDOMNode** p) PURE;
  STDMETHOD(get_lastChild)(IHTMLDOMNode** p) PURE;
  STDMETHOD(get_previousSibling)(IHTMLDOMNode** p) PURE;
  STDMETHOD(get_nextSibling)(IHTMLDOMNode** p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLDOMNode, IDispatch, IID_IHTMLDOMNode);

// A #text node. toString and data give the same text; splitText keeps the first offset characters and puts
// the rest into a new text node right after this one.
struct IHTMLDOMTextNode : public IDispatch {
  STDMETHOD(put_data)(BSTR v) PURE;
  STDMETHOD(get_data)(BSTR* p) PURE;
  STDMETHOD(toString)(BSTR* String) PURE;
  STDMETHOD(get_length)(LONG* p) PURE;
  STDMETHOD(splitText)(LONG offset, IHTMLDOMNode** pRetNode) PURE;
};
ZELORA_INTERFACE_ID(IHTMLDOMTextNode, IDispatch, IID_IHTMLDOMTextNode);

// childNodes: every child node (text and comments included).
struct IHTMLDOMChildrenCollection : public IDispatch {
  STDMETHOD(get_length)(LONG* p) PURE;
  STDMETHOD(get__newEnum)(IUnknown** p) PURE;
  STDMETHOD(item)(LONG index, IDispatch** ppItem) PURE;
};
ZELORA_INTERFACE_ID(IHTMLDOMChildrenCollection, IDispatch, IID_IHTMLDOMChildrenCollection);

// ---- Elements ---------------------------------------------------------------------------------------------

// Geometry comes from the page's layout (html/page.h): offsetLeft and offsetTop are the element's box in the
// page (its offsetParent is the BODY), offsetWidth and offsetHeight its size; clientWidth and clientHeight
// are the viewport's for the HTML and BODY elements and the box's size for others; getBoundingClientRect is
// the box in the page window (scrolled). An element that is not laid out (hidden) has an empty box.
// innerHTML/outerHTML write markup as the old DOM did: upper-case tag names, and attribute values without
// quotes when they consist of letters, digits, '-', '_' and '.' only (name=m), else in double quotes.
// innerText is the text of the element's descendants with a CR LF at each line break (BR) and between
// blocks; setting it replaces the content with that text. insertAdjacentHTML's where is "beforeBegin",
// "afterBegin", "beforeEnd" or "afterEnd" (any case). scrollIntoView is recorded for the view (see
// html/page.h). click goes to the page host (html/page.h); without one it does nothing.
struct IHTMLElement : public IDispatch {
  STDMETHOD(setAttribute)(BSTR strAttributeName, VARIANT AttributeValue, LONG lFlags) PURE;
  STDMETHOD(getAttribute)(BSTR strAttributeName, LONG lFlags, VARIANT* AttributeValue) PURE;
  STDMETHOD(removeAttribute)(BSTR strAttributeName, LONG lFlags, VARIANT_BOOL* pfSuccess) PURE;
  STDMETHOD(put_className)(BSTR v) PURE;
  STDMETHOD(get_className)(BSTR* p) PURE;
  STDMETHOD(put_id)(BSTR v) PURE;
  STDMETHOD(get_id)(BSTR* p) PURE;
  STDMETHOD(get_tagName)(BSTR* p) PURE;
  STDMETHOD(get_parentElement)(IHTMLElement** p) PURE;
  STDMETHOD(get_style)(IHTMLStyle** p) PURE;
  STDMETHOD(put_title)(BSTR v) PURE;
  STDMETHOD(get_title)(BSTR* p) PURE;
  STDMETHOD(put_lang)(BSTR v) PURE;
  STDMETHOD(get_lang)(BSTR* p) PURE;
  STDMETHOD(scrollIntoView)(VARIANT varargStart) PURE;
  STDMETHOD(contains)(IHTMLElement* pChild, VARIANT_BOOL* pfResult) PURE;
  STDMETHOD(get_sourceIndex)(LONG* p) PURE;
  STDMETHOD(get_document)(IDispatch** p) PURE;
  STDMETHOD(put_innerHTML)(BSTR v) PURE;
  STDMETHOD(get_innerHTML)(BSTR* p) PURE;
  STDMETHOD(put_innerText)(BSTR v) PURE;
  STDMETHOD(get_innerText)(BSTR* p) PURE;
  STDMETHOD(put_outerHTML)(BSTR v) PURE;
  STDMETHOD(get_outerHTML)(BSTR* p) PURE;
  STDMETHOD(insertAdjacentHTML)(BSTR where, BSTR html) PURE;
  STDMETHOD(click)() PURE;
  STDMETHOD(get_children)(IDispatch** p) PURE;
  STDMETHOD(get_all)(IDispatch** p) PURE;
  STDMETHOD(get_offsetLeft)(LONG* p) PURE;
  STDMETHOD(get_offsetTop)(LONG* p) PURE;
  STDMETHOD(get_offsetWidth)(LONG* p) PURE;
  STDMETHOD(get_offsetHeight)(LONG* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLElement, IDispatch, IID_IHTMLElement);

// tabIndex is the tabindex attribute (0 when it is absent or not a number). insertAdjacentElement moves the
// element (taking it out of where it was) and gives it back. focus makes the element the document's
// activeElement and tells the page host; blur gives the focus back to the BODY.
struct IHTMLElement2 : public IDispatch {
  STDMETHOD(get_currentStyle)(IHTMLCurrentStyle** p) PURE;
  STDMETHOD(put_tabIndex)(short v) PURE;
  STDMETHOD(get_tabIndex)(short* p) PURE;
  STDMETHOD(focus)() PURE;
  STDMETHOD(blur)() PURE;
  STDMETHOD(insertAdjacentElement)(BSTR where, IHTMLElement* insertedElement, IHTMLElement** inserted) PURE;
  STDMETHOD(getElementsByTagName)(BSTR v, IHTMLElementCollection** pelColl) PURE;
  STDMETHOD(get_clientWidth)(LONG* p) PURE;
  STDMETHOD(get_clientHeight)(LONG* p) PURE;
  STDMETHOD(getBoundingClientRect)(IHTMLRect** pRect) PURE;
};
ZELORA_INTERFACE_ID(IHTMLElement2, IDispatch, IID_IHTMLElement2);

// disabled is the disabled attribute of the element itself; fireEvent goes to the page host (without one it
// answers S_OK and *pfCancelled false). setActive makes the element the document's activeElement without
// focusing it and tells the page host.
struct IHTMLElement3 : public IDispatch {
  STDMETHOD(put_disabled)(VARIANT_BOOL v) PURE;
  STDMETHOD(get_disabled)(VARIANT_BOOL* p) PURE;
  STDMETHOD(fireEvent)(BSTR bstrEventName, VARIANT* pvarEventObject, VARIANT_BOOL* pfCancelled) PURE;
  STDMETHOD(setActive)() PURE;
};
ZELORA_INTERFACE_ID(IHTMLElement3, IDispatch, IID_IHTMLElement3);

// A live list of elements in document order. item(name, index): a number (or numeric text) as name is a
// position (null past the end); any other text finds the elements whose id or name attribute equals it
// (exactly): one element gives that element, several give a collection of them, or, with index, the index-th
// of them; none gives null. tags(name) is the elements of the collection with that tag name (any case).
struct IHTMLElementCollection : public IDispatch {
  STDMETHOD(get_length)(LONG* p) PURE;
  STDMETHOD(get__newEnum)(IUnknown** p) PURE;
  STDMETHOD(item)(VARIANT name, VARIANT index, IDispatch** pdisp) PURE;
  STDMETHOD(tags)(VARIANT tagName, IDispatch** pdisp) PURE;
};
ZELORA_INTERFACE_ID(IHTMLElementCollection, IDispatch, IID_IHTMLElementCollection);

// A MAP's areas, with the members and rules of IHTMLElementCollection.
struct IHTMLAreasCollection : public IDispatch {
  STDMETHOD(get_length)(LONG* p) PURE;
  STDMETHOD(get__newEnum)(IUnknown** p) PURE;
  STDMETHOD(item)(VARIANT name, VARIANT index, IDispatch** pdisp) PURE;
  STDMETHOD(tags)(VARIANT tagName, IDispatch** pdisp) PURE;
};
ZELORA_INTERFACE_ID(IHTMLAreasCollection, IDispatch, IID_IHTMLAreasCollection);

// ---- Style ------------------------------------------------------------------------------------------------

// An element's inline style: the declarations of its style attribute. Any property can be read and written
// by name through getAttribute/setAttribute, also names that are not CSS ("media"); names are the DOM
// property names ("borderLeftStyle"), and the CSS names ("border-left-style") name the same property, both
// without regard to case unless lFlags has bit 1. CSS properties are written back to the style attribute;
// other names live on the style object only. Shorthands (border, borderWidth ...) set their longhands, and
// reading a shorthand gives the longhands' common value, or the four of them when they differ. A property
// that is not set reads as an empty text (getAttribute: VT_NULL for a name that is neither set nor a
// property the layer knows).
struct IHTMLStyle : public IDispatch {
  STDMETHOD(put_display)(BSTR v) PURE;
  STDMETHOD(get_display)(BSTR* p) PURE;
  STDMETHOD(put_visibility)(BSTR v) PURE;
  STDMETHOD(get_visibility)(BSTR* p) PURE;
  STDMETHOD(put_color)(VARIANT v) PURE;
  STDMETHOD(get_color)(VARIANT* p) PURE;
  STDMETHOD(put_backgroundColor)(VARIANT v) PURE;
  STDMETHOD(get_backgroundColor)(VARIANT* p) PURE;
  STDMETHOD(put_borderColor)(BSTR v) PURE;
  STDMETHOD(get_borderColor)(BSTR* p) PURE;
  STDMETHOD(put_borderTopColor)(VARIANT v) PURE;
  STDMETHOD(get_borderTopColor)(VARIANT* p) PURE;
  STDMETHOD(put_borderRightColor)(VARIANT v) PURE;
  STDMETHOD(get_borderRightColor)(VARIANT* p) PURE;
  STDMETHOD(put_borderBottomColor)(VARIANT v) PURE;
  STDMETHOD(get_borderBottomColor)(VARIANT* p) PURE;
  STDMETHOD(put_borderLeftColor)(VARIANT v) PURE;
  STDMETHOD(get_borderLeftColor)(VARIANT* p) PURE;
  STDMETHOD(put_borderWidth)(BSTR v) PURE;
  STDMETHOD(get_borderWidth)(BSTR* p) PURE;
  STDMETHOD(put_borderTopWidth)(VARIANT v) PURE;
  STDMETHOD(get_borderTopWidth)(VARIANT* p) PURE;
  STDMETHOD(put_borderRightWidth)(VARIANT v) PURE;
  STDMETHOD(get_borderRightWidth)(VARIANT* p) PURE;
  STDMETHOD(put_borderBottomWidth)(VARIANT v) PURE;
  STDMETHOD(get_borderBottomWidth)(VARIANT* p) PURE;
  STDMETHOD(put_borderLeftWidth)(VARIANT v) PURE;
  STDMETHOD(get_borderLeftWidth)(VARIANT* p) PURE;
  STDMETHOD(put_borderStyle)(BSTR v) PURE;
  STDMETHOD(get_borderStyle)(BSTR* p) PURE;
  STDMETHOD(put_borderTopStyle)(BSTR v) PURE;
  STDMETHOD(get_borderTopStyle)(BSTR* p) PURE;
  STDMETHOD(put_borderRightStyle)(BSTR v) PURE;
  STDMETHOD(get_borderRightStyle)(BSTR* p) PURE;
  STDMETHOD(put_borderBottomStyle)(BSTR v) PURE;
  STDMETHOD(get_borderBottomStyle)(BSTR* p) PURE;
  STDMETHOD(put_borderLeftStyle)(BSTR v) PURE;
  STDMETHOD(get_borderLeftStyle)(BSTR* p) PURE;
  STDMETHOD(put_cssText)(BSTR v) PURE;
  STDMETHOD(get_cssText)(BSTR* p) PURE;
  STDMETHOD(setAttribute)(BSTR strAttributeName, VARIANT AttributeValue, LONG lFlags) PURE;
  STDMETHOD(getAttribute)(BSTR strAttributeName, LONG lFlags, VARIANT* AttributeValue) PURE;
  STDMETHOD(removeAttribute)(BSTR strAttributeName, LONG lFlags, VARIANT_BOOL* pfSuccess) PURE;
};
ZELORA_INTERFACE_ID(IHTMLStyle, IDispatch, IID_IHTMLStyle);

// The cascaded style of an element: the user-agent sheet (the display of every HTML 4 element; display
// none for HEAD, SCRIPT, STYLE, TITLE, META, LINK and [hidden]), the page's STYLE elements and linked style
// sheets in document order, and the inline style, by importance, specificity and order. No layout is done.
// Values are the declared text in lower case ("none", "2px", "red", "#ff0000"): display (not inherited,
// "inline" by default), visibility and color (inherited; "visible" and "#000000" at the root),
// backgroundColor ("transparent"), the border styles ("none"), widths ("medium") and colours (the element's
// color by default). borderStyle, borderWidth and borderColor give the sides' common value, or the four
// values (top, right, bottom, left) when they differ. The object reads the element's style at each call, so
// it follows later changes of the page.
struct IHTMLCurrentStyle : public IDispatch {
  STDMETHOD(get_display)(BSTR* p) PURE;
  STDMETHOD(get_visibility)(BSTR* p) PURE;
  STDMETHOD(get_color)(VARIANT* p) PURE;
  STDMETHOD(get_backgroundColor)(VARIANT* p) PURE;
  STDMETHOD(get_borderColor)(BSTR* p) PURE;
  STDMETHOD(get_borderTopColor)(VARIANT* p) PURE;
  STDMETHOD(get_borderRightColor)(VARIANT* p) PURE;
  STDMETHOD(get_borderBottomColor)(VARIANT* p) PURE;
  STDMETHOD(get_borderLeftColor)(VARIANT* p) PURE;
  STDMETHOD(get_borderWidth)(BSTR* p) PURE;
  STDMETHOD(get_borderTopWidth)(VARIANT* p) PURE;
  STDMETHOD(get_borderRightWidth)(VARIANT* p) PURE;
  STDMETHOD(get_borderBottomWidth)(VARIANT* p) PURE;
  STDMETHOD(get_borderLeftWidth)(VARIANT* p) PURE;
  STDMETHOD(get_borderStyle)(BSTR* p) PURE;
  STDMETHOD(get_borderTopStyle)(BSTR* p) PURE;
  STDMETHOD(get_borderRightStyle)(BSTR* p) PURE;
  STDMETHOD(get_borderBottomStyle)(BSTR* p) PURE;
  STDMETHOD(get_borderLeftStyle)(BSTR* p) PURE;
  // Any property by its DOM or CSS name: the cascaded value, VT_NULL when no rule sets it and the layer has no
  // default for it.
  STDMETHOD(getAttribute)(BSTR strAttributeName, LONG lFlags, VARIANT* AttributeValue) PURE;
};
ZELORA_INTERFACE_ID(IHTMLCurrentStyle, IDispatch, IID_IHTMLCurrentStyle);

// ---- Text ranges ------------------------------------------------------------------------------------------

// A range over the rendered text of a container: the BODY (IHTMLBodyElement::createTextRange, the
// document's selection), or one control (createTextRange of INPUT and TEXTAREA: the value; of BUTTON: its
// content). The rendered text is the one the BODY's innerText gives:
// - a text node gives its data; a block boundary or BR gives one CR LF (a block boundary right after another
//   break adds none), and there is none at the container's ends;
// - display:none elements, HEAD, SCRIPT, STYLE and elements of unknown tags ("ORVZELBR") give nothing, so
//   inserting one moves no offset; IMG, INPUT, SELECT, BUTTON, OBJECT, EMBED and IFRAME are one unit that
//   has no text; a TEXTAREA gives its value, and one such unit after it.
// Moves by "character" (any case) count a CR LF as one unit and stop at the container's ends; *actual is
// the number of units moved (negative backwards). A start moved past the end takes the end along, and the
// other way round. The ends are kept as places in nodes, so a range held across changes of the page keeps
// covering the same text; an end whose node left the document goes to the container's start.
// - moveToElementText: the text of an element, or of a text node (its data), inside the container.
// - setEndPoint(how, other) and compareEndPoints(how, other): how is "StartToStart", "StartToEnd",
//   "EndToStart" or "EndToEnd" (any case): this range's end named first, the other's second;
//   compareEndPoints gives -1, 0 or 1. A range of another container is refused with E_INVALIDARG.
// - expand("textedit") covers the whole container (*success VARIANT_TRUE); other units are not expanded.
// - moveToPoint puts a collapsed range on the character under a point of the page window (html/page.h).
// - select makes the range the document's selection (no focus or selection event); a collapsed range leaves
//   no text selected.
struct IHTMLTxtRange : public IDispatch {
  STDMETHOD(get_text)(BSTR* p) PURE;
  STDMETHOD(parentElement)(IHTMLElement** parent) PURE;
  STDMETHOD(duplicate)(IHTMLTxtRange** Duplicate) PURE;
  STDMETHOD(collapse)(VARIANT_BOOL Start) PURE;
  STDMETHOD(select)() PURE;
  STDMETHOD(moveToElementText)(IHTMLElement* element) PURE;
  STDMETHOD(expand)(BSTR Unit, VARIANT_BOOL* Success) PURE;
  STDMETHOD(moveStart)(BSTR Unit, LONG Count, LONG* ActualCount) PURE;
  STDMETHOD(moveEnd)(BSTR Unit, LONG Count, LONG* ActualCount) PURE;
  STDMETHOD(setEndPoint)(BSTR how, IHTMLTxtRange* SourceRange) PURE;
  STDMETHOD(compareEndPoints)(BSTR how, IHTMLTxtRange* SourceRange, LONG* ret) PURE;
  STDMETHOD(moveToPoint)(LONG x, LONG y) PURE;
};
ZELORA_INTERFACE_ID(IHTMLTxtRange, IDispatch, IID_IHTMLTxtRange);

ZELORA_API_END
