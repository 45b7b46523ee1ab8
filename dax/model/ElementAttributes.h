// Reading and writing attributes and inline style of page elements, on a DOM node or an element. Reads answer
// false and leave their out value unchanged when the node, the element, the style or the attribute is
// missing; writes answer false when they fail. Attribute reads ask for the value with flags 0 and accept only
// the types each function names.
#pragma once

#include "dax/model/DaxString.h"
#include "html/dom.h"

// Whether an attribute's name as the element lists it (html::ForEachAttribute) names the attribute `lower`
// (given in lower case): getAttribute matches names without regard to ASCII case.
bool IsAttributeNamed(std::u16string_view written, std::u16string_view lower);
// A text attribute (a non-null BSTR) of the node's element.
bool GetNodeAttributeString(IHTMLDOMNode* node, const CDaxString& name, CDaxString& value);
// A number attribute (VT_I2 sign-extended, VT_I4, VT_INT) of the node's element.
bool GetNodeAttributeLong(IHTMLDOMNode* node, const CDaxString& name, long& value);
bool GetElementAttributeString(IHTMLElement* element, const CDaxString& name, CDaxString& value);
bool GetElementAttributeLong(IHTMLElement* element, const CDaxString& name, long& value);
bool SetElementAttributeString(IHTMLElement* element, const CDaxString& name, const CDaxString& value);
// Writes the number as VT_INT; false on any failure.
bool SetElementAttributeLong(IHTMLElement* element, const CDaxString& name, long value);
// A property of the element's inline style (BSTR values only).
bool GetNodeStyleAttribute(IHTMLDOMNode* node, const CDaxString& name, CDaxString& value);
bool SetNodeStyleAttribute(IHTMLDOMNode* node, const CDaxString& name, const CDaxString& value);

// The border properties by index: 0 borderStyle, 1 borderWidth, 2 borderColor, then style, width and colour of
// the left (3-5), right (6-8), top (9-11) and bottom (12-14) sides. False for an index outside 0..14.
bool GetCurrentBorderProperty(IHTMLCurrentStyle* style, int index, CDaxString& value);
bool SetBorderProperty(IHTMLStyle* style, int index, const CDaxString& value);
