// The per-tag element interfaces. An element answers QueryInterface for the interface of its own tag only
// (an A for IHTMLAnchorElement ...), besides the common ones of html/dom.h.
//
// Properties that reflect an attribute read an empty text when the attribute is absent, except where a rule
// below says otherwise; writing one writes the attribute. Addresses:
// - A href, AREA href, IMG src and INPUT src are absolute: resolved against the document's base address
//   (the first BASE element's href, itself resolved against the document's address, else the document's
//   address). An absent href reads as an empty text. hash is "#" and the fragment, or empty without one.
// - EMBED src, OBJECT data, FRAME/IFRAME src, FORM action and BASE href are the attribute as written.
#pragma once

#include "html/dom.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

struct IHTMLFormElement;
struct IHTMLTableCaption;
struct IHTMLWindow2;

ZELORA_DEFINE_GUID(IID_IHTMLAnchorElement, "0F2F935E-5275-48C0-B5CE-9A2F8CF05477");
ZELORA_DEFINE_GUID(IID_IHTMLAreaElement, "7444A922-6755-4F04-A2E7-8F5EA4AD960E");
ZELORA_DEFINE_GUID(IID_IHTMLMapElement, "4AA8E6FB-7B98-4855-9602-05E9B7F00471");
ZELORA_DEFINE_GUID(IID_IHTMLImgElement, "5E1572DE-1AC4-43CB-B5D7-88A4E34FD2C6");
ZELORA_DEFINE_GUID(IID_IHTMLEmbedElement, "8D5513F6-305D-41C9-B88E-919891185DF1");
ZELORA_DEFINE_GUID(IID_IHTMLObjectElement, "0BEA7E40-12EF-4D22-A129-C40741201625");
ZELORA_DEFINE_GUID(IID_IHTMLInputElement, "BA00F752-8760-4942-A823-614C3ADF33E1");
ZELORA_DEFINE_GUID(IID_IHTMLButtonElement, "3B83E8F1-44CF-48CA-8A10-C017FDBC9668");
ZELORA_DEFINE_GUID(IID_IHTMLTextAreaElement, "95F9C91D-43AA-4E27-A13B-617337F4A347");
ZELORA_DEFINE_GUID(IID_IHTMLLabelElement, "F8370245-D3E5-4540-A6C3-B9184E3FF32B");
ZELORA_DEFINE_GUID(IID_IHTMLSelectElement, "4C65A2F0-3C1F-4802-BD85-DA2BBC45B1E5");
ZELORA_DEFINE_GUID(IID_IHTMLOptionElement, "C41AE6DC-C89A-40DC-BA3D-C87F5100684F");
ZELORA_DEFINE_GUID(IID_IHTMLFormElement, "66509E2A-F244-42BD-903B-9FC0ABB58A9A");
ZELORA_DEFINE_GUID(IID_IHTMLOListElement, "ADC804AD-82F0-450C-A4E9-59EA3A712138");
ZELORA_DEFINE_GUID(IID_IHTMLLIElement, "D2613D47-CE5C-4101-BC44-6C8BE8A842FA");
ZELORA_DEFINE_GUID(IID_IHTMLTable, "195A0B4B-D4DB-4054-807D-50484FF03D62");
ZELORA_DEFINE_GUID(IID_IHTMLTableCaption, "0E269139-7D6E-43D8-9F66-D27B1C6D67CE");
ZELORA_DEFINE_GUID(IID_IHTMLTableRow, "272517DC-DAEF-4E59-977C-A483AF57C338");
ZELORA_DEFINE_GUID(IID_IHTMLTableCell, "0F2B517F-320C-41D2-BF7E-83B558532137");
ZELORA_DEFINE_GUID(IID_IHTMLMetaElement, "DDA96976-58DA-446C-847E-0BDEEF0B6BF0");
ZELORA_DEFINE_GUID(IID_IHTMLBaseElement, "94AAC7C8-56DD-4D37-9368-AB0AA324ABA8");
ZELORA_DEFINE_GUID(IID_IHTMLFrameBase, "76525303-039E-487A-B5CB-77CD8AE2B667");
ZELORA_DEFINE_GUID(IID_IHTMLFrameBase2, "2ABBA373-3C74-410D-A14F-5CF42D47D0E2");
ZELORA_DEFINE_GUID(IID_IHTMLBodyElement, "8E0B1C5D-5F37-4A49-9F0B-0C6E2B9D41A7");

// A.
struct IHTMLAnchorElement : public IDispatch {
  STDMETHOD(put_href)(BSTR v) PURE;
  STDMETHOD(get_href)(BSTR* p) PURE;
  STDMETHOD(put_target)(BSTR v) PURE;
  STDMETHOD(get_target)(BSTR* p) PURE;
  STDMETHOD(put_name)(BSTR v) PURE;
  STDMETHOD(get_name)(BSTR* p) PURE;
  STDMETHOD(get_hash)(BSTR* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLAnchorElement, IDispatch, IID_IHTMLAnchorElement);

// AREA. alt is null when the attribute is absent.
struct IHTMLAreaElement : public IDispatch {
  STDMETHOD(put_href)(BSTR v) PURE;
  STDMETHOD(get_href)(BSTR* p) PURE;
  STDMETHOD(put_target)(BSTR v) PURE;
  STDMETHOD(get_target)(BSTR* p) PURE;
  STDMETHOD(put_alt)(BSTR v) PURE;
  STDMETHOD(get_alt)(BSTR* p) PURE;
  STDMETHOD(get_hash)(BSTR* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLAreaElement, IDispatch, IID_IHTMLAreaElement);

// MAP. areas: the AREA elements inside the map, live.
struct IHTMLMapElement : public IDispatch {
  STDMETHOD(get_areas)(IHTMLAreasCollection** p) PURE;
  STDMETHOD(put_name)(BSTR v) PURE;
  STDMETHOD(get_name)(BSTR* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLMapElement, IDispatch, IID_IHTMLMapElement);

// IMG. alt is null when the attribute is absent; isMap is the ismap attribute; useMap is the attribute as
// written ("#m").
struct IHTMLImgElement : public IDispatch {
  STDMETHOD(put_isMap)(VARIANT_BOOL v) PURE;
  STDMETHOD(get_isMap)(VARIANT_BOOL* p) PURE;
  STDMETHOD(put_useMap)(BSTR v) PURE;
  STDMETHOD(get_useMap)(BSTR* p) PURE;
  STDMETHOD(put_alt)(BSTR v) PURE;
  STDMETHOD(get_alt)(BSTR* p) PURE;
  STDMETHOD(put_src)(BSTR v) PURE;
  STDMETHOD(get_src)(BSTR* p) PURE;
  STDMETHOD(put_name)(BSTR v) PURE;
  STDMETHOD(get_name)(BSTR* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLImgElement, IDispatch, IID_IHTMLImgElement);

// EMBED.
struct IHTMLEmbedElement : public IDispatch {
  STDMETHOD(put_src)(BSTR v) PURE;
  STDMETHOD(get_src)(BSTR* p) PURE;
  STDMETHOD(put_type)(BSTR v) PURE;
  STDMETHOD(get_type)(BSTR* p) PURE;
  STDMETHOD(put_name)(BSTR v) PURE;
  STDMETHOD(get_name)(BSTR* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLEmbedElement, IDispatch, IID_IHTMLEmbedElement);

// OBJECT (and APPLET).
struct IHTMLObjectElement : public IDispatch {
  STDMETHOD(put_data)(BSTR v) PURE;
  STDMETHOD(get_data)(BSTR* p) PURE;
  STDMETHOD(put_type)(BSTR v) PURE;
  STDMETHOD(get_type)(BSTR* p) PURE;
  STDMETHOD(put_name)(BSTR v) PURE;
  STDMETHOD(get_name)(BSTR* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLObjectElement, IDispatch, IID_IHTMLObjectElement);

// INPUT.
// - type is one of the ten HTML 4 types in lower case: "button", "checkbox", "file", "hidden", "image",
//   "password", "radio", "reset", "submit", "text"; any other or no type attribute reads "text".
// - value is the control's current value: the value attribute until value is written ("on" for a checkbox
//   or radio button without one); checked is the current check state, from the checked attribute until it is
//   written; checking a radio button clears the others of its group (same name, same form).
// - alt is null when the attribute is absent; size is 20 and maxLength 2147483647 without their attributes;
//   form is the FORM the control belongs to (its form attribute's FORM, else the nearest enclosing FORM), null
//   when none.
// - createTextRange gives a range over the control's value.
struct IHTMLInputElement : public IDispatch {
  STDMETHOD(put_type)(BSTR v) PURE;
  STDMETHOD(get_type)(BSTR* p) PURE;
  STDMETHOD(put_value)(BSTR v) PURE;
  STDMETHOD(get_value)(BSTR* p) PURE;
  STDMETHOD(put_name)(BSTR v) PURE;
  STDMETHOD(get_name)(BSTR* p) PURE;
  STDMETHOD(put_disabled)(VARIANT_BOOL v) PURE;
  STDMETHOD(get_disabled)(VARIANT_BOOL* p) PURE;
  STDMETHOD(get_form)(IHTMLFormElement** p) PURE;
  STDMETHOD(put_size)(LONG v) PURE;
  STDMETHOD(get_size)(LONG* p) PURE;
  STDMETHOD(put_maxLength)(LONG v) PURE;
  STDMETHOD(get_maxLength)(LONG* p) PURE;
  STDMETHOD(put_readOnly)(VARIANT_BOOL v) PURE;
  STDMETHOD(get_readOnly)(VARIANT_BOOL* p) PURE;
  STDMETHOD(put_checked)(VARIANT_BOOL v) PURE;
  STDMETHOD(get_checked)(VARIANT_BOOL* p) PURE;
  STDMETHOD(put_alt)(BSTR v) PURE;
  STDMETHOD(get_alt)(BSTR* p) PURE;
  STDMETHOD(put_src)(BSTR v) PURE;
  STDMETHOD(get_src)(BSTR* p) PURE;
  STDMETHOD(put_onchange)(VARIANT v) PURE;
  STDMETHOD(get_onchange)(VARIANT* p) PURE;
  STDMETHOD(createTextRange)(IHTMLTxtRange** range) PURE;
};
ZELORA_INTERFACE_ID(IHTMLInputElement, IDispatch, IID_IHTMLInputElement);

// BODY. createTextRange gives a range over the page's rendered text (see IHTMLTxtRange in html/dom.h).
struct IHTMLBodyElement : public IDispatch {
  STDMETHOD(createTextRange)(IHTMLTxtRange** range) PURE;
};
ZELORA_INTERFACE_ID(IHTMLBodyElement, IDispatch, IID_IHTMLBodyElement);

// BUTTON. type is "submit", "reset" or "button" in lower case; "submit" without a type attribute or with
// another value.
struct IHTMLButtonElement : public IDispatch {
  STDMETHOD(get_type)(BSTR* p) PURE;
  STDMETHOD(put_value)(BSTR v) PURE;
  STDMETHOD(get_value)(BSTR* p) PURE;
  STDMETHOD(put_name)(BSTR v) PURE;
  STDMETHOD(get_name)(BSTR* p) PURE;
  STDMETHOD(put_disabled)(VARIANT_BOOL v) PURE;
  STDMETHOD(get_disabled)(VARIANT_BOOL* p) PURE;
  STDMETHOD(get_form)(IHTMLFormElement** p) PURE;
  STDMETHOD(createTextRange)(IHTMLTxtRange** range) PURE;
};
ZELORA_INTERFACE_ID(IHTMLButtonElement, IDispatch, IID_IHTMLButtonElement);

// TEXTAREA. value is the current text, from the element's content until value is written; its line breaks
// are CR LF (a written value's LF and CR are made CR LF).
struct IHTMLTextAreaElement : public IDispatch {
  STDMETHOD(get_type)(BSTR* p) PURE;
  STDMETHOD(put_value)(BSTR v) PURE;
  STDMETHOD(get_value)(BSTR* p) PURE;
  STDMETHOD(put_name)(BSTR v) PURE;
  STDMETHOD(get_name)(BSTR* p) PURE;
  STDMETHOD(put_disabled)(VARIANT_BOOL v) PURE;
  STDMETHOD(get_disabled)(VARIANT_BOOL* p) PURE;
  STDMETHOD(get_form)(IHTMLFormElement** p) PURE;
  STDMETHOD(put_readOnly)(VARIANT_BOOL v) PURE;
  STDMETHOD(get_readOnly)(VARIANT_BOOL* p) PURE;
  STDMETHOD(createTextRange)(IHTMLTxtRange** range) PURE;
};
ZELORA_INTERFACE_ID(IHTMLTextAreaElement, IDispatch, IID_IHTMLTextAreaElement);

// LABEL. htmlFor is the for attribute, null when it is absent.
struct IHTMLLabelElement : public IDispatch {
  STDMETHOD(put_htmlFor)(BSTR v) PURE;
  STDMETHOD(get_htmlFor)(BSTR* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLLabelElement, IDispatch, IID_IHTMLLabelElement);

// SELECT. length is the number of OPTION elements (those inside OPTGROUPs included); options is them, live;
// item(name, index) is options.item. selectedIndex is the index of the first selected option, -1 when none;
// a list that shows one option and has none marked selected selects its first enabled option. Writing
// selectedIndex selects that option alone (-1 or an index past the end selects none). onchange holds what was
// written to it (an IDispatch for a handler object), else the onchange attribute's text, else VT_NULL.
struct IHTMLSelectElement : public IDispatch {
  STDMETHOD(put_multiple)(VARIANT_BOOL v) PURE;
  STDMETHOD(get_multiple)(VARIANT_BOOL* p) PURE;
  STDMETHOD(get_length)(LONG* p) PURE;
  STDMETHOD(put_selectedIndex)(LONG v) PURE;
  STDMETHOD(get_selectedIndex)(LONG* p) PURE;
  STDMETHOD(get_options)(IDispatch** p) PURE;
  STDMETHOD(item)(VARIANT name, VARIANT index, IDispatch** pdisp) PURE;
  STDMETHOD(get_form)(IHTMLFormElement** p) PURE;
  STDMETHOD(put_name)(BSTR v) PURE;
  STDMETHOD(get_name)(BSTR* p) PURE;
  STDMETHOD(put_disabled)(VARIANT_BOOL v) PURE;
  STDMETHOD(get_disabled)(VARIANT_BOOL* p) PURE;
  STDMETHOD(get_type)(BSTR* p) PURE;
  STDMETHOD(put_onchange)(VARIANT v) PURE;
  STDMETHOD(get_onchange)(VARIANT* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLSelectElement, IDispatch, IID_IHTMLSelectElement);

// OPTION. selected is the current selection state (writing true in a single-selection list deselects the
// others); index is the option's place in its SELECT's options (0 outside a SELECT); value is the value
// attribute, else text; text is the option's text with white space collapsed and trimmed.
struct IHTMLOptionElement : public IDispatch {
  STDMETHOD(put_selected)(VARIANT_BOOL v) PURE;
  STDMETHOD(get_selected)(VARIANT_BOOL* p) PURE;
  STDMETHOD(put_value)(BSTR v) PURE;
  STDMETHOD(get_value)(BSTR* p) PURE;
  STDMETHOD(put_text)(BSTR v) PURE;
  STDMETHOD(get_text)(BSTR* p) PURE;
  STDMETHOD(get_index)(LONG* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLOptionElement, IDispatch, IID_IHTMLOptionElement);

// FORM. method is "get" or "post" in lower case ("get" by default); encoding is the enctype attribute in
// lower case when it is "multipart/form-data" or "text/plain", else "application/x-www-form-urlencoded";
// elements is the form's controls (BUTTON, FIELDSET, INPUT, OBJECT, SELECT, TEXTAREA) in document order,
// live; submit goes to the page host (without one it does nothing).
struct IHTMLFormElement : public IDispatch {
  STDMETHOD(put_action)(BSTR v) PURE;
  STDMETHOD(get_action)(BSTR* p) PURE;
  STDMETHOD(put_method)(BSTR v) PURE;
  STDMETHOD(get_method)(BSTR* p) PURE;
  STDMETHOD(put_encoding)(BSTR v) PURE;
  STDMETHOD(get_encoding)(BSTR* p) PURE;
  STDMETHOD(put_target)(BSTR v) PURE;
  STDMETHOD(get_target)(BSTR* p) PURE;
  STDMETHOD(put_name)(BSTR v) PURE;
  STDMETHOD(get_name)(BSTR* p) PURE;
  STDMETHOD(get_elements)(IDispatch** p) PURE;
  STDMETHOD(get_length)(LONG* p) PURE;
  STDMETHOD(submit)() PURE;
};
ZELORA_INTERFACE_ID(IHTMLFormElement, IDispatch, IID_IHTMLFormElement);

// OL. start is 1 without the attribute; type is the attribute as written.
struct IHTMLOListElement : public IDispatch {
  STDMETHOD(put_start)(LONG v) PURE;
  STDMETHOD(get_start)(LONG* p) PURE;
  STDMETHOD(put_type)(BSTR v) PURE;
  STDMETHOD(get_type)(BSTR* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLOListElement, IDispatch, IID_IHTMLOListElement);

// LI. value is 0 without the attribute; type is the attribute as written.
struct IHTMLLIElement : public IDispatch {
  STDMETHOD(put_value)(LONG v) PURE;
  STDMETHOD(get_value)(LONG* p) PURE;
  STDMETHOD(put_type)(BSTR v) PURE;
  STDMETHOD(get_type)(BSTR* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLLIElement, IDispatch, IID_IHTMLLIElement);

// TABLE. rows: the table's own rows in document order (those of its THEAD, TBODY and TFOOT sections and
// direct TR children; not those of nested tables); tBodies: its TBODY sections; caption: its first CAPTION
// child, null without one.
struct IHTMLTable : public IDispatch {
  STDMETHOD(get_rows)(IHTMLElementCollection** p) PURE;
  STDMETHOD(get_tBodies)(IHTMLElementCollection** p) PURE;
  STDMETHOD(get_caption)(IHTMLTableCaption** p) PURE;
  STDMETHOD(put_summary)(BSTR v) PURE;
  STDMETHOD(get_summary)(BSTR* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLTable, IDispatch, IID_IHTMLTable);

// CAPTION (its content is reached through the common element interfaces).
struct IHTMLTableCaption : public IDispatch {};
ZELORA_INTERFACE_ID(IHTMLTableCaption, IDispatch, IID_IHTMLTableCaption);

// TR. cells: its TD and TH children; rowIndex: its index in its table's rows (-1 outside a table);
// sectionRowIndex: its index among the rows of its section.
struct IHTMLTableRow : public IDispatch {
  STDMETHOD(get_cells)(IHTMLElementCollection** p) PURE;
  STDMETHOD(get_rowIndex)(LONG* p) PURE;
  STDMETHOD(get_sectionRowIndex)(LONG* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLTableRow, IDispatch, IID_IHTMLTableRow);

// TD and TH. rowSpan and colSpan are 1 without the attribute or when it is not a number above 0; rowSpan is
// at most 65534 and colSpan at most 1000. headers, abbr and scope are the attributes as written.
struct IHTMLTableCell : public IDispatch {
  STDMETHOD(put_rowSpan)(LONG v) PURE;
  STDMETHOD(get_rowSpan)(LONG* p) PURE;
  STDMETHOD(put_colSpan)(LONG v) PURE;
  STDMETHOD(get_colSpan)(LONG* p) PURE;
  STDMETHOD(get_cellIndex)(LONG* p) PURE;
  STDMETHOD(put_headers)(BSTR v) PURE;
  STDMETHOD(get_headers)(BSTR* p) PURE;
  STDMETHOD(put_abbr)(BSTR v) PURE;
  STDMETHOD(get_abbr)(BSTR* p) PURE;
  STDMETHOD(put_scope)(BSTR v) PURE;
  STDMETHOD(get_scope)(BSTR* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLTableCell, IDispatch, IID_IHTMLTableCell);

// META.
struct IHTMLMetaElement : public IDispatch {
  STDMETHOD(put_httpEquiv)(BSTR v) PURE;
  STDMETHOD(get_httpEquiv)(BSTR* p) PURE;
  STDMETHOD(put_content)(BSTR v) PURE;
  STDMETHOD(get_content)(BSTR* p) PURE;
  STDMETHOD(put_name)(BSTR v) PURE;
  STDMETHOD(get_name)(BSTR* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLMetaElement, IDispatch, IID_IHTMLMetaElement);

// BASE.
struct IHTMLBaseElement : public IDispatch {
  STDMETHOD(put_href)(BSTR v) PURE;
  STDMETHOD(get_href)(BSTR* p) PURE;
  STDMETHOD(put_target)(BSTR v) PURE;
  STDMETHOD(get_target)(BSTR* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLBaseElement, IDispatch, IID_IHTMLBaseElement);

// FRAME and IFRAME. longDesc is the longdesc attribute (the title is the element's title).
struct IHTMLFrameBase : public IDispatch {
  STDMETHOD(put_src)(BSTR v) PURE;
  STDMETHOD(get_src)(BSTR* p) PURE;
  STDMETHOD(put_name)(BSTR v) PURE;
  STDMETHOD(get_name)(BSTR* p) PURE;
  STDMETHOD(put_longDesc)(BSTR v) PURE;
  STDMETHOD(get_longDesc)(BSTR* p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLFrameBase, IDispatch, IID_IHTMLFrameBase);

// The window of the document shown in a FRAME or IFRAME; null until the browser control attaches one
// (html/page.h).
struct IHTMLFrameBase2 : public IDispatch {
  STDMETHOD(get_contentWindow)(IHTMLWindow2** p) PURE;
};
ZELORA_INTERFACE_ID(IHTMLFrameBase2, IDispatch, IID_IHTMLFrameBase2);

ZELORA_API_END
