// The page DOM: parsing a page's bytes and building its nodes, for a 1 MB page of ordinary content and for a
// page holding a table of 10 000 rows. Goals: at least 20 MB/s, and memory at the highest point of a parse
// under 12 times the page's size. The counters report both: bytes_per_second, and peak_x (the heap in use at
// the parse's highest point, above what was in use before, divided by the page size) with dom_x (what the
// finished document keeps, likewise). A walk over every node through the COM interfaces is measured too.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <string>

#include "BenchPages.h"
#include "html/browser.h"
#include "html/html.h"

namespace {

using zelora::bench::OrdinaryPage;
using zelora::bench::TablePage;
using zelora::com::ComPtr;

size_t HeapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

ComPtr<IHTMLDocument2> Build(const std::string& page) {
  zelora::html::PageSource source;
  source.bytes = page;
  source.url = u"http://example.com/page.html";
  ComPtr<IHTMLDocument2> doc;
  zelora::html::CreateDocument(source, doc.Out());
  return doc;
}

void MeasureMemory(benchmark::State& state, const std::string& page) {
  malloc_trim(0);
  size_t before = HeapInUse();
  size_t peak = 0;
  zelora::html::SetParsePeakProbe([](void* p) { *static_cast<size_t*>(p) = HeapInUse(); }, &peak);
  ComPtr<IHTMLDocument2> doc = Build(page);
  zelora::html::SetParsePeakProbe(nullptr, nullptr);
  size_t kept = HeapInUse();
  state.counters["peak_x"] = static_cast<double>(peak - before) / static_cast<double>(page.size());
  state.counters["dom_x"] = static_cast<double>(kept - before) / static_cast<double>(page.size());
  state.counters["page_kb"] = static_cast<double>(page.size()) / 1024.0;
}

void ParseAndBuild(benchmark::State& state, const std::string& page) {
  for (auto _ : state) {
    ComPtr<IHTMLDocument2> doc = Build(page);
    benchmark::DoNotOptimize(doc.Get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
  MeasureMemory(state, page);
}

void BM_OrdinaryPage(benchmark::State& state) { ParseAndBuild(state, OrdinaryPage()); }
void BM_TenThousandRowTable(benchmark::State& state) { ParseAndBuild(state, TablePage()); }

// Visits every node in document order through firstChild/nextSibling/parentNode, as the component's walker
// does; the first walk makes the node objects, the later ones find them.
void BM_WalkOrdinaryPage(benchmark::State& state) {
  ComPtr<IHTMLDocument2> doc = Build(OrdinaryPage());
  ComPtr<IHTMLDocument3> d3;
  doc->QueryInterface(IID_IHTMLDocument3, reinterpret_cast<void**>(d3.Out()));
  size_t nodes = 0;
  for (auto _ : state) {
    ComPtr<IHTMLElement> root;
    d3->get_documentElement(root.Out());
    ComPtr<IHTMLDOMNode> n;
    root->QueryInterface(IID_IHTMLDOMNode, reinterpret_cast<void**>(n.Out()));
    ComPtr<IHTMLDOMNode> top = n;
    nodes = 0;
    while (n) {
      ++nodes;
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
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * nodes));
}

// The rendered text of the whole page (body text), made again after each change of the page; the highlight of
// a spoken word in a kept page; and the line model of the page. Goals: under 10 ms, 20 µs and 20 ms.
template <class I>
ComPtr<I> Query(IUnknown* p) {
  ComPtr<I> q;
  p->QueryInterface(zelora::com::IidOf<I>(), reinterpret_cast<void**>(q.Out()));
  return q;
}

void Change(IHTMLElement* body, long i) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = i;
  zelora::com::ComBstr name(u"title");
  body->setAttribute(name, v, 0);
}

void BM_BodyText(benchmark::State& state) {
  ComPtr<IHTMLDocument2> doc = Build(OrdinaryPage());
  ComPtr<IHTMLElement> body;
  doc->get_body(body.Out());
  ComPtr<IHTMLTxtRange> range;
  Query<IHTMLBodyElement>(body.Get())->createTextRange(range.Out());
  long i = 0;
  size_t length = 0;
  for (auto _ : state) {
    Change(body.Get(), ++i);
    zelora::com::ComBstr text;
    range->get_text(text.Out());
    length = text.View().size();
  }
  state.counters["chars"] = static_cast<double>(length);
}

void BM_Highlight(benchmark::State& state) {
  ComPtr<IHTMLDocument2> doc = Build(OrdinaryPage());
  ComPtr<IHTMLElement> body;
  doc->get_body(body.Out());
  ComPtr<IHTMLElementCollection> ps;
  Query<IHTMLDocument3>(doc.Get())->getElementsByTagName(zelora::com::ComBstr(u"P"), ps.Out());
  LONG count = 0;
  ps->get_length(&count);
  VARIANT index;
  index.vt = VT_I4;
  index.lVal = count / 2;
  VARIANT none;
  none.vt = VT_EMPTY;
  ComPtr<IDispatch> d;
  ps->item(index, none, d.Out());
  ComPtr<IHTMLElement> p = Query<IHTMLElement>(d.Get());
  ComPtr<IHTMLTxtRange> range;
  Query<IHTMLBodyElement>(body.Get())->createTextRange(range.Out());
  zelora::com::ComBstr character(u"character");
  for (auto _ : state) {
    LONG moved = 0;
    range->moveToElementText(p.Get());
    range->moveStart(character, 20, &moved);
    range->collapse(VARIANT_TRUE);
    range->moveEnd(character, 6, &moved);
    range->select();
  }
}

void BM_Layout(benchmark::State& state) {
  ComPtr<IHTMLDocument2> doc = Build(OrdinaryPage());
  ComPtr<IHTMLElement> body;
  doc->get_body(body.Out());
  long i = 0;
  LONG height = 0;
  for (auto _ : state) {
    Change(body.Get(), ++i);
    body->get_offsetHeight(&height);
  }
  state.counters["height"] = static_cast<double>(height);
}

// A new top-level page's script heap with the component's injected scripts: the page (about:blank) is shown
// again, and the three scripts run in it, which makes its heap and global. Goal: under 2 ms (the time also holds
// the navigation to the blank page).
void BM_PageScriptHeap(benchmark::State& state) {
  ComPtr<IWebBrowser2> browser;
  zelora::html::CreateWebBrowser(nullptr, browser.Out());
  static const char16_t* const kScripts[] = {
      u"ORVZELOldErrorHandler=window.onerror;\nfunction ORVZELNewErrorHandler(message, url, line) {\n"
      u"  if (ORVZELOldErrorHandler == null) return true;\n  else return ORVZELOldErrorHandler(message,url,line); }\n"
      u"window.onerror = ORVZELNewErrorHandler;",
      u"navigator.ORV_ZEL=true", u"navigator.ORV_DAX_Version='1.0'"};
  for (auto _ : state) {
    VARIANT url;
    url.vt = VT_BSTR;
    url.bstrVal = SysAllocString(u"about:blank");
    browser->Navigate2(&url, nullptr, nullptr, nullptr, nullptr);
    VariantClear(&url);
    zelora::html::WaitForBrowser(browser.Get(), 5000);
    ComPtr<IDispatch> d;
    browser->get_Document(d.Out());
    ComPtr<IHTMLWindow2> window;
    Query<IHTMLDocument2>(d.Get())->get_parentWindow(window.Out());
    for (const char16_t* script : kScripts) {
      VARIANT result;
      VariantInit(&result);
      window->execScript(zelora::com::ComBstr(script), zelora::com::ComBstr(u"JavaScript"), &result);
      VariantClear(&result);
    }
  }
}

BENCHMARK(BM_OrdinaryPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageScriptHeap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodyText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Highlight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Layout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenThousandRowTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkOrdinaryPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
