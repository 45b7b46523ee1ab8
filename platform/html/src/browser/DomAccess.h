// Reading the page through its DOM interfaces, as the browser side (the engine, the page site, form
// submission) does: an interface of an object when it has one, and the text and flag properties of objects
// that may be null or may fail (both read as empty or false).
#pragma once

#include <string>

#include "Tree.h"
#include "com/com.h"
#include "html/dom.h"

namespace zelora::html {

template <class I>
com::ComPtr<I> As(IUnknown* p) {
  com::ComPtr<I> q;
  if (p) p->QueryInterface(com::IidOf<I>(), reinterpret_cast<void**>(q.Out()));
  return q;
}

template <class I>
std::u16string Text(I* object, HRESULT (STDMETHODCALLTYPE I::*getter)(BSTR*)) {
  com::ComBstr b;
  if (object && SUCCEEDED((object->*getter)(b.Out()))) return std::u16string(b.View());
  return {};
}

template <class I>
bool Flag(I* object, HRESULT (STDMETHODCALLTYPE I::*getter)(VARIANT_BOOL*)) {
  VARIANT_BOOL v = VARIANT_FALSE;
  return object && SUCCEEDED((object->*getter)(&v)) && v != VARIANT_FALSE;
}

// The element's tag name in upper case ("" for null).
inline std::u16string TagOf(IHTMLElement* e) { return UpperAscii(Text(e, &IHTMLElement::get_tagName)); }

}  // namespace zelora::html
