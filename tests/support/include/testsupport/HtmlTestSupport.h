// Helpers for the page DOM tests: documents from text or fixture files, and short ways to read the DOM.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "html/html.h"
#include "testsupport/Support.h"

namespace zelora::test::html {

using com::ComBstr;
using com::ComPtr;
using com::ComVariant;

inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(Fixture("html/" + name), std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline ComPtr<IHTMLDocument2> Parse(std::string_view bytes, std::u16string url = u"http://example.com/dir/page.html",
                                    std::string charset = "utf-8",
                                    zelora::html::StyleSheetLoader loader = nullptr) {
  zelora::html::PageSource source;
  source.bytes = bytes;
  source.url = std::move(url);
  source.charset = std::move(charset);
  source.styleSheets = std::move(loader);
  ComPtr<IHTMLDocument2> doc;
  EXPECT_EQ(zelora::html::CreateDocument(source, doc.Out()), S_OK);
  return doc;
}

inline ComPtr<IHTMLDocument2> Load(const std::string& fixture, std::u16string url = u"http://example.com/dir/page.html") {
  static std::string keep;  // the bytes only need to live during the call
  keep = ReadFixture(fixture);
  return Parse(keep, std::move(url), "");
}

inline ComPtr<IHTMLElement> ById(IHTMLDocument2* doc, const char16_t* id) {
  ComPtr<IHTMLDocument3> d3 = ComPtr<IHTMLDocument2>(doc).As<IHTMLDocument3>();
  ComPtr<IHTMLElement> e;
  if (d3) d3->getElementById(ComBstr(id), e.Out());
  EXPECT_TRUE(e) << "no element with id";
  return e;
}

template <class I>
ComPtr<I> As(IUnknown* p) {
  ComPtr<I> q;
  if (p) p->QueryInterface(com::IidOf<I>(), reinterpret_cast<void**>(q.Out()));
  return q;
}

inline std::u16string Str(BSTR b) { return std::u16string(com::BstrView(b)); }

// Calls a BSTR getter and gives its text.
template <class I>
std::u16string Get(I* object, HRESULT (STDMETHODCALLTYPE I::*getter)(BSTR*)) {
  ComBstr b;
  EXPECT_EQ((object->*getter)(b.Out()), S_OK);
  return std::u16string(b.View());
}

inline std::u16string NodeName(IHTMLDOMNode* n) { return Get(n, &IHTMLDOMNode::get_nodeName); }

inline ComPtr<IHTMLDOMNode> Node(IUnknown* p) { return As<IHTMLDOMNode>(p); }

inline ComPtr<IHTMLElement> Body(IHTMLDocument2* doc) {
  ComPtr<IHTMLElement> b;
  doc->get_body(b.Out());
  return b;
}

inline std::u16string InnerHTML(IHTMLElement* e) { return Get(e, &IHTMLElement::get_innerHTML); }

inline ComPtr<IHTMLElementCollection> ByTag(IHTMLDocument2* doc, const char16_t* tag) {
  ComPtr<IHTMLElementCollection> c;
  As<IHTMLDocument3>(doc)->getElementsByTagName(ComBstr(tag), c.Out());
  return c;
}

inline LONG Length(IHTMLElementCollection* c) {
  LONG n = -1;
  c->get_length(&n);
  return n;
}

inline ComPtr<IHTMLElement> Item(IHTMLElementCollection* c, LONG i) {
  ComPtr<IDispatch> d;
  c->item(ComVariant(i), ComVariant(), d.Out());
  return As<IHTMLElement>(d.Get());
}

// The children of a node as "NAME" for elements and "#text:data" for text.
inline std::vector<std::u16string> Children(IHTMLDOMNode* n) {
  std::vector<std::u16string> out;
  ComPtr<IHTMLDOMNode> c;
  n->get_firstChild(c.Out());
  while (c) {
    std::u16string name = NodeName(c);
    if (name == u"#text") {
      VARIANT v;
      c->get_nodeValue(&v);
      name += u":" + std::u16string(com::BstrView(v.bstrVal));
      VariantClear(&v);
    }
    out.push_back(name);
    ComPtr<IHTMLDOMNode> next;
    c->get_nextSibling(next.Out());
    c = next;
  }
  return out;
}

inline std::string Utf8(std::u16string_view s) {
  std::string r;
  for (char16_t c : s) {
    if (c < 0x80) r.push_back(static_cast<char>(c));
    else r += "\\u" + std::to_string(static_cast<int>(c));
  }
  return r;
}

}  // namespace zelora::test::html
