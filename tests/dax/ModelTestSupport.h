// Test support for the page element model: a page (text or a fixture of tests/fixtures/dax) loaded into a
// document model with the fake browser core and a settings store whose messages show their number and
// arguments ("<76:%d>"), plus short ways to place positions and read DOM objects.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/FakeCollector.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DaxSettings.h"
#include "dax/model/NodeProxy.h"
#include "dax/model/ZelTreeWalker.h"
#include "com/object.h"
#include "html/events.h"
#include "html/html.h"
#include "testsupport/Support.h"

namespace zelora::test::dax {

using com::ComBstr;
using com::ComPtr;
using com::ComVariant;

template <class I>
ComPtr<I> As(IUnknown* p) {
  ComPtr<I> q;
  if (p) p->QueryInterface(com::IidOf<I>(), reinterpret_cast<void**>(q.Out()));
  return q;
}

inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(Fixture("dax/" + name), std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A page event object as the browser control makes one: only the source element is kept.
class TestEventObject : public com::Implements<IHTMLEventObj, IHTMLEventObj2> {
 public:
  // IDispatch is not needed by the model.
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP get_srcElement(IHTMLElement** p) override { return srcElement_.CopyTo(p); }
  STDMETHODIMP get_altKey(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP get_ctrlKey(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP get_shiftKey(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_returnValue(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_returnValue(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_cancelBubble(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_cancelBubble(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP get_fromElement(IHTMLElement**) override { return E_NOTIMPL; }
  STDMETHODIMP get_toElement(IHTMLElement**) override { return E_NOTIMPL; }
  STDMETHODIMP put_keyCode(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_keyCode(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_button(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_type(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_qualifier(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_reason(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_x(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_y(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_clientX(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_clientY(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_offsetX(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_offsetY(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_screenX(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_screenY(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_srcElement(IHTMLElement* v) override { srcElement_ = v; return S_OK; }
  STDMETHODIMP put_altKey(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP put_ctrlKey(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP put_shiftKey(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP put_fromElement(IHTMLElement*) override { return E_NOTIMPL; }
  STDMETHODIMP put_toElement(IHTMLElement*) override { return E_NOTIMPL; }
  STDMETHODIMP put_button(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP put_type(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP put_qualifier(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP put_reason(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP put_x(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP put_y(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP put_clientX(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP put_clientY(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP put_offsetX(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP put_offsetY(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP put_screenX(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP put_screenY(LONG) override { return E_NOTIMPL; }

 private:
  ComPtr<IHTMLElement> srcElement_;
};

// Records what the browser control would have done: fired events and clicks, in order.
class RecordingHost : public zelora::html::PageHost {
 public:
  HRESULT Click(IHTMLElement* element) override {
    log.push_back(u"click " + IdOf(element));
    return S_OK;
  }
  HRESULT FireEvent(IDispatch* target, BSTR name, VARIANT* eventObject, VARIANT_BOOL* cancelled) override {
    std::u16string entry(com::BstrView(name));
    if (eventObject && eventObject->vt == VT_DISPATCH) entry += u"(event)";
    log.push_back(entry + u" " + IdOf(As<IHTMLElement>(target)));
    if (cancelled) *cancelled = VARIANT_FALSE;
    return S_OK;
  }
  HRESULT InvokeHandler(IHTMLElement* element, std::u16string_view name, std::u16string_view script) override {
    log.push_back(std::u16string(name) + u" " + std::u16string(script) + u" " + IdOf(element));
    return S_OK;
  }
  HRESULT CreateEventObject(VARIANT*, IHTMLEventObj** eventObject) override {
    ComPtr<TestEventObject> made = com::Make<TestEventObject>();
    return made->QueryInterface(com::IidOf<IHTMLEventObj>(), reinterpret_cast<void**>(eventObject));
  }
  static std::u16string IdOf(IHTMLElement* element) {
    ComBstr id;
    if (element) element->get_id(id.Out());
    return std::u16string(id.View());
  }
  std::vector<std::u16string> log;
};

class Page {
 public:
  explicit Page(std::string_view html, std::u16string url = u"http://example.com/page.html",
                CFakeCollector* sharedCore = nullptr) {
    // Every message shows its number; those with arguments show them too.
    for (long m = 1; m <= DaxMessage::kCount; ++m) settings.PutMessage(m, CDaxString(Tag(m, u"")));
    for (long m : {76L, 77L}) settings.PutMessage(m, CDaxString(Tag(m, u":%d")));
    for (long m : {143L, 155L}) settings.PutMessage(m, CDaxString(Tag(m, u":%s")));
    for (long m : {83L, 84L, 85L, 86L, 109L, 110L}) settings.PutMessage(m, CDaxString(Tag(m, u":%1,%2")));
    zelora::html::PageSource source;
    source.bytes = html;
    source.url = url;
    source.charset = "utf-8";
    EXPECT_EQ(zelora::html::CreateDocument(source, doc.Out()), S_OK);
    host = std::make_shared<RecordingHost>();
    zelora::html::SetPageHost(doc, host);
    CFrameRecord record;
    record.document = doc;
    dom = std::make_unique<CZelDom>(record, 0, sharedCore ? sharedCore : &core, &settings);
  }

  static std::u16string Tag(long m, std::u16string_view rest) {
    return u"<" + ToU16(std::to_string(m)) + std::u16string(rest) + u">";
  }
  static std::u16string ToU16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

  ComPtr<IHTMLElement> Element(const char16_t* id) const {
    ComPtr<IHTMLElement> e;
    dom->GetHTMLDocument3()->getElementById(ComBstr(id), e.Out());
    EXPECT_TRUE(e) << "no element " << ToUtf8(id);
    return e;
  }
  ComPtr<IHTMLDOMNode> Node(const char16_t* id) const { return As<IHTMLDOMNode>(Element(id)); }
  // The element with the id, at its start or end.
  CNodeSelector At(const char16_t* id, bool atEnd = false) const { return CNodeSelector(dom.get(), Node(id), atEnd); }
  // The n-th child node of the element with the id (a text position inside PRE gets offset 0).
  CNodeSelector Child(const char16_t* id, int n = 0) const {
    CZelTreeWalker w(At(id));
    EXPECT_TRUE(w.MoveFirstChild(false));
    for (int i = 0; i < n; ++i) EXPECT_TRUE(w.MoveNextSibling(false));
    if (w.GetTagEnum() == DAX_TEXT && w.IsInsidePreformatted()) w.SetOffset(0);
    return w;
  }
  static std::string ToUtf8(std::u16string_view s) { return std::string(s.begin(), s.end()); }
  void SetSummary(int value, long on) {
    CQuickSummary s = dom->GetQuickSummary();
    s.values[static_cast<size_t>(value)] = on;
    dom->SetQuickSummary(s);
  }

  CFakeCollector core;
  CDaxSettings settings;
  ComPtr<IHTMLDocument2> doc;
  std::shared_ptr<RecordingHost> host;
  std::unique_ptr<CZelDom> dom;
};

// A short description of a walker position: "<TAG" at a start, "TAG>" at an end, "#text@offset" for text.
inline std::string Describe(const CNodeSelector& p) {
  std::string name = Page::ToUtf8(p.GetTagName().View());
  if (p.GetTagEnum() == DAX_TEXT) return p.GetOffset() >= 0 ? "#text@" + std::to_string(p.GetOffset()) : "#text";
  return p.IsAtEnd() ? name + ">" : "<" + name;
}

inline std::string U8(const CDaxString& s) { return Page::ToUtf8(s.View()); }

// A position's rendering with its bounds.
struct Spoken {
  std::string text;
  int start;
  int end;
  friend bool operator==(const Spoken&, const Spoken&) = default;
};
inline std::ostream& operator<<(std::ostream& o, const Spoken& s) {
  return o << '"' << s.text << "\" [" << s.start << ", " << s.end << ")";
}
inline Spoken Say(const CNodeSelector& at) {
  CNodeProxy proxy(at);
  const CDaxString s = proxy.Render();
  return {U8(s), s.renderStart, s.renderEnd};
}

}  // namespace zelora::test::dax
