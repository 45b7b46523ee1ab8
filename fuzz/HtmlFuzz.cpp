// The page DOM against any bytes: parse and build a document (its first byte picks the transport charset),
// then read it the way the web-access component does (every node's name, links, attributes, the cascaded
// style, markup out) and change it with markup taken from the input. Nothing may crash, leak or hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "html/html.h"

namespace {

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

template <class I>
ComPtr<I> As(IUnknown* p) {
  ComPtr<I> q;
  if (p) p->QueryInterface(zelora::com::IidOf<I>(), reinterpret_cast<void**>(q.Out()));
  return q;
}

void Read(IHTMLElement* e) {
  ComBstr b;
  e->get_tagName(b.Out());
  static const char16_t* const kNames[] = {u"id", u"class", u"href", u"alt", u"title", u"tabIndex", u"onclick"};
  for (const char16_t* n : kNames) {
    ComVariant v;
    e->getAttribute(ComBstr(n), 0, &v);
  }
  LONG index = 0;
  e->get_sourceIndex(&index);
  if (auto e2 = As<IHTMLElement2>(e)) {
    ComPtr<IHTMLCurrentStyle> cs;
    if (SUCCEEDED(e2->get_currentStyle(cs.Out())) && cs) {
      cs->get_display(b.Out());
      cs->get_visibility(b.Out());
      cs->get_borderStyle(b.Out());
    }
  }
  if (auto a = As<IHTMLAnchorElement>(e)) a->get_href(b.Out());
  if (auto i = As<IHTMLInputElement>(e)) i->get_value(b.Out());
  if (auto s = As<IHTMLSelectElement>(e)) s->get_selectedIndex(&index);
  if (auto c = As<IHTMLTableCell>(e)) c->get_rowSpan(&index);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kCharsets[] = {"", "utf-8", "windows-1252", "shift_jis", "utf-16le", "koi8-r", "x-bogus"};
  std::string charset = size ? kCharsets[data[0] % (sizeof kCharsets / sizeof kCharsets[0])] : "";
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!bytes.empty()) bytes.remove_prefix(1);

  zelora::html::PageSource source;
  source.bytes = bytes;
  source.url = u"http://fuzz.example/dir/page.html";
  source.charset = charset;
  std::string sheet(bytes.substr(0, 512));
  source.styleSheets = [&sheet](const std::u16string&) {
    return std::optional<zelora::html::StyleSheetBytes>({sheet, ""});
  };
  ComPtr<IHTMLDocument2> doc;
  if (FAILED(zelora::html::CreateDocument(source, doc.Out())) || !doc) return 0;

  // Every node in document order (at most a few thousand).
  ComPtr<IHTMLDocument3> d3 = As<IHTMLDocument3>(doc.Get());
  ComPtr<IHTMLElement> root;
  d3->get_documentElement(root.Out());
  ComPtr<IHTMLDOMNode> n = As<IHTMLDOMNode>(root.Get()), top = n;
  for (int visited = 0; n && visited < 4000; ++visited) {
    ComBstr name;
    n->get_nodeName(name.Out());
    if (auto e = As<IHTMLElement>(n.Get())) Read(e);
    ComPtr<IHTMLDOMNode> next;
    n->get_firstChild(next.Out());
    while (!next && n && n.Get() != top.Get()) {
      n->get_nextSibling(next.Out());
      if (!next) {
        ComPtr<IHTMLDOMNode> parent;
        n->get_parentNode(parent.Out());
        n = parent;
      }
    }
    n = next;
  }
  ComBstr text;
  root->get_outerHTML(text.Out());
  root->get_innerText(text.Out());

  // Changes made from the input's own markup.
  ComPtr<IHTMLElement> body;
  doc->get_body(body.Out());
  if (body) {
    std::u16string piece;
    for (char c : bytes.substr(0, 256)) piece.push_back(static_cast<unsigned char>(c));
    body->insertAdjacentHTML(ComBstr(u"afterBegin"), ComBstr(piece));
    body->put_innerHTML(ComBstr(piece));
    ComPtr<IHTMLElementCollection> all;
    doc->get_all(all.Out());
    LONG count = 0;
    all->get_length(&count);
    ComPtr<IHTMLStyle> style;
    body->get_style(style.Out());
    if (style) style->put_cssText(ComBstr(piece));
  }
  return 0;
}
