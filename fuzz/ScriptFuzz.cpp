// The page's script against any input: a page whose script, handlers and timers come from the input is loaded
// in the browser control, its elements are clicked and changed, its timers fire on a test clock, and text ranges
// are moved over it. Nothing may crash, leak or hang (every script entry ends within its time limit).
#include <cstddef>
#include <cstdint>
#include <string>

#include "html/browser.h"
#include "html/html.h"
#include "win/user.h"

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

uint64_t gNow = 1;
uint64_t Now() { return gNow; }

std::u16string Widen(std::string_view s) {
  std::u16string out;
  for (unsigned char c : s) out.push_back(c);
  return out;
}

void Pump() {
  MSG m;
  for (int i = 0; i < 64 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageW(&m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The input's parts: a script, a handler and a timer's code, split at the first two NUL bytes.
  size_t a = input.find('\0');
  std::string_view script = input.substr(0, a);
  std::string_view handler = a == std::string_view::npos ? "" : input.substr(a + 1);
  size_t b = handler.find('\0');
  std::string_view timer = b == std::string_view::npos ? "" : handler.substr(b + 1);
  handler = handler.substr(0, b);

  zelora::win::user::SetClockForTesting(Now);
  zelora::html::BrowserOptions options;
  options.scriptEntryMs = 50;  // keeps a runaway script short; the limit's path is what is tested
  options.scriptHeapBytes = 16u * 1024 * 1024;
  ComPtr<IWebBrowser2> browser;
  if (FAILED(zelora::html::CreateWebBrowser(nullptr, options, browser.Out()))) return 0;
  ComVariant url(std::u16string(u"about:blank"));
  browser->Navigate2(&url, nullptr, nullptr, nullptr, nullptr);
  zelora::html::WaitForBrowser(browser.Get(), 5000);
  ComPtr<IDispatch> d;
  browser->get_Document(d.Out());
  ComPtr<IHTMLDocument2> doc = As<IHTMLDocument2>(d.Get());
  ComPtr<IHTMLWindow2> window;
  if (doc) doc->get_parentWindow(window.Out());
  if (window) {
    ComPtr<IHTMLElement> body;
    doc->get_body(body.Out());
    if (body) {
      body->put_innerHTML(ComBstr(u"<p id=a>text <b>bold</b></p><button id=b>go</button><select id=s><option>x</select>"));
      body->setAttribute(ComBstr(u"onclick"), ComVariant(Widen(handler)), 0);
    }
    ComVariant result;
    window->execScript(ComBstr(Widen(script)), ComBstr(u"JavaScript"), result.Out());
    LONG id = 0;
    window->setInterval(ComBstr(Widen(timer)), 10, nullptr, &id);
    for (int i = 0; i < 3; ++i) {
      gNow += 20;
      Pump();
    }
    ComPtr<IHTMLElementCollection> all;
    doc->get_all(all.Out());
    LONG n = 0;
    if (all) all->get_length(&n);
    for (LONG i = 0; i < n && i < 16; ++i) {
      ComPtr<IDispatch> item;
      all->item(ComVariant(i), ComVariant(), item.Out());
      if (auto e = As<IHTMLElement>(item.Get())) {
        e->click();
        ComBstr text;
        e->get_innerText(text.Out());
      }
    }
    ComPtr<IHTMLElement> body2;
    doc->get_body(body2.Out());
    if (auto be = As<IHTMLBodyElement>(body2.Get())) {
      ComPtr<IHTMLTxtRange> r;
      if (SUCCEEDED(be->createTextRange(r.Out())) && r) {
        LONG moved = 0;
        r->moveStart(ComBstr(u"character"), static_cast<LONG>(size % 17), &moved);
        r->moveToPoint(static_cast<LONG>(size % 300), 5);
        r->moveEnd(ComBstr(u"character"), 3, &moved);
        ComBstr text;
        r->get_text(text.Out());
        r->select();
      }
    }
    window->clearInterval(id);
  }
  browser->Stop();
  browser = nullptr;
  zelora::win::user::SetClockForTesting(nullptr);
  return 0;
}
