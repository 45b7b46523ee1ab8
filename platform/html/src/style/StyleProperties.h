// The style properties that both style objects of an element offer (IHTMLStyle and IHTMLCurrentStyle), as one
// table: X(DOM name, CSS name, kind). The kind is the type the property travels as: Bstr (BSTR) or Variant
// (VARIANT, as text). Each style object expands the table into its own members.
#pragma once

#define ZELORA_HTML_STYLE_PROPERTIES(X)                  \
  X(display, u"display", Bstr)                           \
  X(visibility, u"visibility", Bstr)                     \
  X(color, u"color", Variant)                            \
  X(backgroundColor, u"background-color", Variant)       \
  X(borderColor, u"border-color", Bstr)                  \
  X(borderTopColor, u"border-top-color", Variant)        \
  X(borderRightColor, u"border-right-color", Variant)    \
  X(borderBottomColor, u"border-bottom-color", Variant)  \
  X(borderLeftColor, u"border-left-color", Variant)      \
  X(borderWidth, u"border-width", Bstr)                  \
  X(borderTopWidth, u"border-top-width", Variant)        \
  X(borderRightWidth, u"border-right-width", Variant)    \
  X(borderBottomWidth, u"border-bottom-width", Variant)  \
  X(borderLeftWidth, u"border-left-width", Variant)      \
  X(borderStyle, u"border-style", Bstr)                  \
  X(borderTopStyle, u"border-top-style", Bstr)           \
  X(borderRightStyle, u"border-right-style", Bstr)       \
  X(borderBottomStyle, u"border-bottom-style", Bstr)     \
  X(borderLeftStyle, u"border-left-style", Bstr)
