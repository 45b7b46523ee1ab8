// Helpers for the browser control's tests: making a control, navigating and waiting, a recorder of its
// DWebBrowserEvents2, and a recorder of page events on a connection point of a document, element or window.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testsupport/HtmlTestSupport.h"
#include "com/connection.h"
#include "html/browser.h"

namespace zelora::test::html {

constexpr DWORD kLoadTimeoutMs = 30000;  // generous: a loaded 2-core machine

inline zelora::html::BrowserOptions TestOptions() {
  zelora::html::BrowserOptions o;
  o.timeoutMs = 20000;
  return o;
}

inline ComPtr<IWebBrowser2> NewBrowser(const zelora::html::BrowserOptions& options = TestOptions(),
                                       HWND parent = nullptr) {
  ComPtr<IWebBrowser2> b;
  EXPECT_EQ(zelora::html::CreateWebBrowser(parent, options, b.Out()), S_OK);
  return b;
}

// The fixture's address as a file: URL.
inline std::u16string FileUrl(const std::string& name) {
  std::string path = Fixture("html/browser/" + name);
  return u"file://" + std::u16string(path.begin(), path.end());
}

inline HRESULT Start(IWebBrowser2* b, const std::u16string& url, LONG flags = 0, const std::u16string& target = u"") {
  ComVariant vUrl(url), vFlags(flags), vTarget(target);
  return b->Navigate2(&vUrl, &vFlags, target.empty() ? nullptr : &vTarget, nullptr, nullptr);
}

// Navigates and waits until the control is not busy.
inline bool Go(IWebBrowser2* b, const std::u16string& url, LONG flags = 0) {
  EXPECT_EQ(Start(b, url, flags), S_OK);
  return zelora::html::WaitForBrowser(b, kLoadTimeoutMs);
}

inline bool Wait(IWebBrowser2* b) { return zelora::html::WaitForBrowser(b, kLoadTimeoutMs); }

inline ComPtr<IHTMLDocument2> Doc(IWebBrowser2* b) {
  ComPtr<IDispatch> d;
  if (b) b->get_Document(d.Out());
  return As<IHTMLDocument2>(d.Get());
}

inline std::u16string Title(IWebBrowser2* b) {
  ComPtr<IHTMLDocument2> d = Doc(b);
  return d ? Get(d.Get(), &IHTMLDocument2::get_title) : u"(no document)";
}

inline std::u16string Location(IWebBrowser2* b) { return Get(b, &IWebBrowser2::get_LocationURL); }

// The browser object of a FRAME or IFRAME of a document, by the element's id.
inline ComPtr<IWebBrowser2> FrameOf(IHTMLDocument2* doc, const char16_t* id) {
  ComPtr<IHTMLElement> e = ById(doc, id);
  return As<IWebBrowser2>(e.Get());
}

inline ComPtr<IHTMLElement> ElementIn(IWebBrowser2* b, const char16_t* id) { return ById(Doc(b).Get(), id); }

inline std::string Narrow(std::u16string_view s) { return Utf8(s); }

// One DWebBrowserEvents2 event with the arguments the tests look at.
struct Fired {
  DISPID id = 0;
  ComPtr<IDispatch> disp;   // pDisp
  std::u16string url;       // BeforeNavigate2, NavigateComplete2, DocumentComplete, NavigateError
  std::u16string text;      // TitleChange, StatusTextChange; BeforeNavigate2: target frame
  LONG a = 0, b = 0;        // ProgressChange; BeforeNavigate2: flags; NavigateError: status; WindowSet*: value
  bool hasPost = false;
  std::string post;         // BeforeNavigate2
  std::u16string headers;   // BeforeNavigate2
};

class EventLog {
 public:
  explicit EventLog(IWebBrowser2* browser) {
    sink_ = com::Make<com::DispatchSink>(DIID_DWebBrowserEvents2,
                                         [this](DISPID id, DISPPARAMS* p, VARIANT*) { return On(id, p); });
    EXPECT_EQ(connection_.Connect(browser, DIID_DWebBrowserEvents2, sink_.Get()), S_OK);
  }

  std::vector<Fired> events;
  std::function<bool(const Fired&)> cancel;            // answers Cancel of BeforeNavigate2, NavigateError, NewWindow2
  std::function<IDispatch*(const Fired&)> newWindow;   // the window NewWindow2 hands back (referenced by the callee)
  std::function<void(const Fired&)> also;              // runs after each event is recorded

  std::vector<DISPID> Ids() const {
    std::vector<DISPID> ids;
    for (const auto& e : events) ids.push_back(e.id);
    return ids;
  }
  int Count(DISPID id) const {
    int n = 0;
    for (const auto& e : events) n += e.id == id;
    return n;
  }
  const Fired* Find(DISPID id, int nth = 0) const {
    for (const auto& e : events)
      if (e.id == id && nth-- == 0) return &e;
    return nullptr;
  }
  void Clear() { events.clear(); }
  void Disconnect() { connection_.Disconnect(); }

 private:
  static const VARIANT* Arg(DISPPARAMS* p, UINT i) {
    const VARIANT* v = &p->rgvarg[p->cArgs - 1 - i];
    while (v->vt == (VT_BYREF | VT_VARIANT)) v = v->pvarVal;
    return v;
  }
  static std::u16string Str(const VARIANT* v) {
    return v->vt == VT_BSTR ? std::u16string(com::BstrView(v->bstrVal)) : std::u16string();
  }
  HRESULT On(DISPID id, DISPPARAMS* p) {
    Fired f;
    f.id = id;
    VARIANT_BOOL* cancelSlot = nullptr;
    switch (id) {
      case DISPID_BEFORENAVIGATE2:
        f.disp = Arg(p, 0)->pdispVal;
        f.url = Str(Arg(p, 1));
        f.a = Arg(p, 2)->lVal;
        f.text = Str(Arg(p, 3));
        if (Arg(p, 4)->vt == VT_BSTR) {
          f.hasPost = true;
          f.post.assign(reinterpret_cast<const char*>(Arg(p, 4)->bstrVal), SysStringByteLen(Arg(p, 4)->bstrVal));
        }
        f.headers = Str(Arg(p, 5));
        cancelSlot = p->rgvarg[0].pboolVal;
        break;
      case DISPID_NAVIGATECOMPLETE2:
      case DISPID_DOCUMENTCOMPLETE:
        f.disp = Arg(p, 0)->pdispVal;
        f.url = Str(Arg(p, 1));
        break;
      case DISPID_NAVIGATEERROR:
        f.disp = Arg(p, 0)->pdispVal;
        f.url = Str(Arg(p, 1));
        f.text = Str(Arg(p, 2));
        f.a = Arg(p, 3)->lVal;
        cancelSlot = p->rgvarg[0].pboolVal;
        break;
      case DISPID_TITLECHANGE:
      case DISPID_STATUSTEXTCHANGE: f.text = Str(Arg(p, 0)); break;
      case DISPID_PROGRESSCHANGE:
        f.a = Arg(p, 0)->lVal;
        f.b = Arg(p, 1)->lVal;
        break;
      case DISPID_NEWWINDOW2:
        cancelSlot = p->rgvarg[0].pboolVal;
        if (newWindow) *p->rgvarg[1].ppdispVal = newWindow(f);
        break;
      case DISPID_WINDOWCLOSING:
        f.a = Arg(p, 0)->boolVal;
        cancelSlot = p->rgvarg[0].pboolVal;
        break;
      case DISPID_WINDOWSETLEFT:
      case DISPID_WINDOWSETTOP:
      case DISPID_WINDOWSETWIDTH:
      case DISPID_WINDOWSETHEIGHT: f.a = Arg(p, 0)->lVal; break;
      default: break;
    }
    events.push_back(f);
    if (cancelSlot && cancel && cancel(f)) *cancelSlot = VARIANT_TRUE;
    if (also) also(f);
    return S_OK;
  }

  ComPtr<com::DispatchSink> sink_;
  com::Connection connection_;
};

// One page event as a sink saw it: its DISPID and what window.event held.
struct PageEvent {
  DISPID id = 0;
  std::u16string type;
  std::u16string src;  // the source element's id (empty when none)
  LONG keyCode = 0;
  LONG x = 0, y = 0;
};

// A sink on HTMLDocumentEvents, HTMLElementEvents or HTMLWindowEvents of a page object.
class PageSink {
 public:
  // window: a window of the pages, through which window.event is read while the sink runs.
  PageSink(IUnknown* source, REFIID iid, IHTMLWindow2* window) : window_(window) {
    sink_ = com::Make<com::DispatchSink>(iid, [this](DISPID id, DISPPARAMS*, VARIANT* result) {
      PageEvent e;
      e.id = id;
      ComPtr<IHTMLEventObj> ev = CurrentEvent();
      if (ev) {
        e.type = Get(ev.Get(), &IHTMLEventObj::get_type);
        ComPtr<IHTMLElement> src;
        ev->get_srcElement(src.Out());
        if (src) e.src = Get(src.Get(), &IHTMLElement::get_id);
        ev->get_keyCode(&e.keyCode);
        ev->get_clientX(&e.x);
        ev->get_clientY(&e.y);
      }
      events.push_back(e);
      if (onEvent) onEvent(e, ev.Get());
      if (answerFalse && answerFalse(e) && result) {
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_FALSE;
      }
      return S_OK;
    });
    EXPECT_EQ(connection_.Connect(source, iid, sink_.Get()), S_OK);
  }

  ComPtr<IHTMLEventObj> CurrentEvent() const {
    ComPtr<IHTMLEventObj> ev;
    if (window_) window_->get_event(ev.Out());
    return ev;
  }

  std::vector<PageEvent> events;
  std::function<void(const PageEvent&, IHTMLEventObj*)> onEvent;
  std::function<bool(const PageEvent&)> answerFalse;  // answer Invoke with VT_BOOL false

  std::vector<DISPID> Ids() const {
    std::vector<DISPID> ids;
    for (const auto& e : events) ids.push_back(e.id);
    return ids;
  }

 private:
  ComPtr<IHTMLWindow2> window_;
  ComPtr<com::DispatchSink> sink_;
  com::Connection connection_;
};

inline ComPtr<IHTMLWindow2> WindowOf(IHTMLDocument2* doc) {
  ComPtr<IHTMLWindow2> w;
  if (doc) doc->get_parentWindow(w.Out());
  return w;
}

}  // namespace zelora::test::html
