// The page's script: scripts of the page, handlers, window.onload and window.onunload, the component's injected
// scripts, window.onerror, timers, location, list boxes filled by script, and the limits that end a runaway or
// hostile script; listeners, textContent, insertAdjacentHTML, the hidden flag, class lists, a form's controls by
// name, and a list box's value.
#include <chrono>

#include "testsupport/BrowserTestSupport.h"
#include "win/user.h"

using namespace zelora::test::html;
using zelora::html::ScriptRecord;

namespace {

uint64_t gNow = 1000;
uint64_t TestNow() { return gNow; }

class ScriptTest : public ::testing::Test {
 protected:
  void Open(const zelora::html::BrowserOptions& options = TestOptions()) {
    b = NewBrowser(options);
    ASSERT_TRUE(Go(b.Get(), FileUrl("script.html")));
    doc = Doc(b.Get());
    doc->get_parentWindow(window.Out());
  }
  HRESULT Exec(const char16_t* code) {
    ComVariant result;
    return window->execScript(ComBstr(code), ComBstr(u"JavaScript"), result.Out());
  }
  std::vector<ScriptRecord> Records() {
    std::vector<ScriptRecord> r;
    zelora::html::GetScriptRecords(b.Get(), &r);
    return r;
  }
  ScriptRecord Last() {
    auto r = Records();
    return r.empty() ? ScriptRecord{} : r.back();
  }
  size_t Count() { return Records().size(); }

  ComPtr<IWebBrowser2> b;
  ComPtr<IHTMLDocument2> doc;
  ComPtr<IHTMLWindow2> window;
};

TEST_F(ScriptTest, PageScriptsRunInOrderAndHandlersChangeTheDomBeforeTheComponentReadsIt) {
  Open();
  VARIANT_BOOL cancelled = VARIANT_FALSE;
  ASSERT_EQ(As<IHTMLElement3>(ElementIn(b.Get(), u"b").Get())->fireEvent(ComBstr(u"onclick"), nullptr, &cancelled),
            S_OK);
  EXPECT_EQ(cancelled, VARIANT_TRUE);  // return false
  EXPECT_EQ(Get(ElementIn(b.Get(), u"out").Get(), &IHTMLElement::get_innerText), u"clicked first,second");

  // The component's scripts, and a page script that tests for them.
  ASSERT_EQ(Exec(u"navigator.ORV_ZEL=true"), S_OK);
  ASSERT_EQ(Exec(u"navigator.ORV_DAX_Version='1.0'"), S_OK);
  ASSERT_EQ(Exec(u"if (navigator.ORV_ZEL) alert(typeof navigator.ORV_ZEL + ' ' + navigator.ORV_DAX_Version)"), S_OK);
  EXPECT_EQ(Last().kind, ScriptRecord::Kind::kAlert);
  EXPECT_EQ(Last().code, u"boolean 1.0");
  // What a page never gets.
  ASSERT_EQ(Exec(u"alert([typeof Duktape, typeof ActiveXObject, typeof XMLHttpRequest, confirm('?')].join())"), S_OK);
  EXPECT_EQ(Last().code, u"undefined,undefined,undefined,false");
}

const char16_t kChainedOnError[] =
    u"ORVZELOldErrorHandler=window.onerror;\n"
    u"function ORVZELNewErrorHandler(message, url, line) {\n"
    u"  if (ORVZELOldErrorHandler == null) return true;\n"
    u"  else return ORVZELOldErrorHandler(message,url,line); }\n"
    u"window.onerror = ORVZELNewErrorHandler;";

TEST_F(ScriptTest, TheChainedErrorHandlerHidesErrorsOrPassesThemToThePagesHandler) {
  Open();
  ASSERT_EQ(Exec(kChainedOnError), S_OK);
  size_t before = Count();
  EXPECT_EQ(Exec(u"notDefined()"), E_FAIL);
  EXPECT_EQ(Count(), before);  // handled: nothing recorded

  Open();
  ASSERT_EQ(Exec(u"window.onerror = function (m, u, l) { alert(m + '|' + u + '|' + l); return true; }"), S_OK);
  ASSERT_EQ(Exec(kChainedOnError), S_OK);
  EXPECT_EQ(Exec(u"var x = 1;\n\nnotDefined()"), E_FAIL);
  EXPECT_EQ(Last().kind, ScriptRecord::Kind::kAlert);
  EXPECT_NE(Last().code.find(u"notDefined"), std::u16string::npos);
  EXPECT_NE(Last().code.find(FileUrl("script.html") + u"|3"), std::u16string::npos) << Narrow(Last().code);
  // Injected twice (the handler becomes its own old one): the recursion ends and is recorded.
  ASSERT_EQ(Exec(kChainedOnError), S_OK);
  ASSERT_EQ(Exec(kChainedOnError), S_OK);
  before = Count();
  EXPECT_EQ(Exec(u"notDefined()"), E_FAIL);
  EXPECT_EQ(Count(), before + 1);
}

// A page that sets window.onload and window.onunload in a script: the load handler runs once when the page has
// loaded and its change is in the page; the handlers are the body's; the unload handler runs on leaving.
TEST_F(ScriptTest, WindowHandlersSetByScriptRunOnLoadAndOnLeaving) {
  b = NewBrowser(TestOptions());
  ASSERT_TRUE(Go(b.Get(), FileUrl("windowhandlers.html")));
  doc = Doc(b.Get());
  doc->get_parentWindow(window.Out());
  EXPECT_EQ(Get(ElementIn(b.Get(), u"out").Get(), &IHTMLElement::get_innerText), u"loaded 1");
  ASSERT_EQ(Exec(u"alert(typeof window.onload + ' ' + (document.body.getAttribute('onload') === window.onload))"), S_OK);
  EXPECT_EQ(Last().code, u"function true");
  ASSERT_TRUE(Go(b.Get(), FileUrl("second.html")));
  bool left = false;
  for (const auto& r : Records()) left |= r.kind == ScriptRecord::Kind::kAlert && r.code == u"leaving after 1";
  EXPECT_TRUE(left);
}

TEST_F(ScriptTest, TimersAndLocationNavigateOnTheTestClock) {
  Open();
  zelora::win::user::SetClockForTesting(TestNow);
  LONG id = -1;
  ASSERT_EQ(window->setInterval(ComBstr(u"location = \"second.html\""), 5000, nullptr, &id), S_OK);
  EXPECT_GT(id, 0);
  EXPECT_EQ(window->clearInterval(0), S_OK);
  gNow += 4990;
  zelora::test::DispatchPending();
  EXPECT_EQ(Location(b.Get()), FileUrl("script.html"));
  gNow += 10;
  zelora::test::DispatchPending();
  zelora::win::user::SetClockForTesting(nullptr);
  EXPECT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Location(b.Get()), FileUrl("second.html"));
}

TEST_F(ScriptTest, ASelectsChangeHandlerIsAFunctionObjectAndRunsOnceByName) {
  Open();
  ComPtr<IHTMLSelectElement> s = As<IHTMLSelectElement>(ElementIn(b.Get(), u"s").Get());
  ComVariant handler;
  ASSERT_EQ(s->get_onchange(handler.Out()), S_OK);
  EXPECT_EQ(handler.vt, VT_DISPATCH);
  s->put_selectedIndex(1);
  size_t before = Count();
  DISPID id = 0;
  LPOLESTR name = const_cast<LPOLESTR>(u"onchange");
  ComPtr<IDispatch> d = As<IDispatch>(s.Get());
  ASSERT_EQ(d->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(d->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
  ASSERT_EQ(Count(), before + 1);
  EXPECT_EQ(Last().code, u"changed 1");
}

TEST_F(ScriptTest, RunawayAndHostileScriptsEndAndTheNextOneRuns) {
  zelora::html::BrowserOptions options = TestOptions();
  options.scriptHeapBytes = 8u * 1024 * 1024;
  // The errors are the engine's own, whatever the machine's speed: their entries get time enough.
  zelora::html::BrowserOptions patient = options;
  patient.scriptEntryMs = 20000;
  Open(patient);
  auto timed = [&](auto&& run) {
    auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::steady_clock::now() - start;
  };
  // Errors, not limits: deep recursion, deep nesting, a regular expression that backtracks without end.
  std::u16string parens(100000, u'(');
  struct {
    std::u16string code;
    const char16_t* message;
  } errors[] = {{u"function f() { f(); } f();", u"callstack limit"},
                {u"var x = " + parens + u"1" + std::u16string(100000, u')') + u";", u"recursion limit"},
                {u"/(a+)+$/.test('" + std::u16string(40, u'a') + u"b')", u"step limit"}};
  for (auto& e : errors) {
    EXPECT_EQ(Exec(e.code.c_str()), E_FAIL);
    EXPECT_EQ(Last().kind, ScriptRecord::Kind::kError);
    EXPECT_NE(Last().code.find(e.message), std::u16string::npos) << Narrow(Last().code);
  }
  // Limits: an endless loop in a script and in a handler, a memory bomb; each ends, and the next script runs.
  Open(options);
  auto loop = timed([&] { EXPECT_EQ(Exec(u"for (;;) {}"), E_FAIL); });
  EXPECT_LT(loop, std::chrono::milliseconds(2000));
  EXPECT_EQ(Last().kind, ScriptRecord::Kind::kLimit);
  ASSERT_EQ(Exec(u"alert('next')"), S_OK);
  EXPECT_EQ(Last().code, u"next");
  auto click = timed([&] { ElementIn(b.Get(), u"spin")->click(); });
  EXPECT_LT(click, std::chrono::milliseconds(2000));
  EXPECT_EQ(Last().kind, ScriptRecord::Kind::kLimit);
  EXPECT_EQ(Exec(u"var a = []; for (;;) a.push(new Array(4096).join('x') + a.length);"), E_FAIL);
  EXPECT_EQ(Last().kind, ScriptRecord::Kind::kLimit);
  // After three limits the page's script stops.
  EXPECT_EQ(Exec(u"alert('never')"), E_FAIL);
  EXPECT_NE(Last().code, u"never");
}

TEST_F(ScriptTest, AnIntervalThatNeverEndsIsEndedEachTime) {
  Open();
  zelora::win::user::SetClockForTesting(TestNow);
  LONG id = 0;
  ASSERT_EQ(Exec(u"setInterval(function () { for (;;) {} }, 10)"), S_OK);
  gNow += 10;
  auto start = std::chrono::steady_clock::now();
  zelora::test::DispatchPending();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
  zelora::win::user::SetClockForTesting(nullptr);
  EXPECT_EQ(Last().kind, ScriptRecord::Kind::kLimit);
  (void)id;
}

// One call of a string or regular-expression builtin on a large input stops at the deadline of its entry, and
// an entry that returns after its deadline is counted as ended by the limit all the same.
TEST_F(ScriptTest, BuiltinsOnLargeInputsStopAtTheDeadline) {
  const char16_t* calls[] = {u"s.replace(/a/g, 'c')", u"s.replace(/(a)/g, '$1b').length"};
  for (const char16_t* call : calls) {
    SCOPED_TRACE(Narrow(call));
    // An entry of a second: each step that makes the input has time enough on a loaded machine, and one call
    // on the whole input takes longer than that on any machine.
    zelora::html::BrowserOptions options = TestOptions();
    options.scriptEntryMs = 1000;
    Open(options);
    // 8 Mi characters, made in entries of their own.
    ASSERT_EQ(Exec(u"var s = 'a'; while (s.length < 65536) s += s;"), S_OK);
    for (int i = 0; i < 7; ++i) ASSERT_EQ(Exec(u"s += s"), S_OK) << Narrow(Last().code);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Exec(call), E_FAIL);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
    EXPECT_EQ(Last().kind, ScriptRecord::Kind::kLimit);
  }
  // Work of the page's own objects, which no check interrupts: the entry ends after its time and counts. One
  // assignment of 4 Mi characters builds half a million elements, which outlasts a tenth of a second on the
  // fastest machine. The characters wait in the page as its text, put there from outside the script, so that
  // no entry but the assignment has to beat the short deadline (a slow or instrumented build copies 4 Mi
  // characters in more than a tenth of a second).
  zelora::html::BrowserOptions brief = TestOptions();
  brief.scriptEntryMs = 100;
  Open(brief);
  std::u16string markup = u"<b>x</b>";
  while (markup.size() < 4 * 1024 * 1024) markup += markup;
  ASSERT_EQ(Body(doc.Get())->put_innerText(ComBstr(markup)), S_OK);
  const size_t before = Count();
  EXPECT_EQ(Exec(u"document.body.innerHTML = document.body.firstChild.nodeValue"), E_FAIL);
  ASSERT_EQ(Count(), before + 1);
  EXPECT_EQ(Last().kind, ScriptRecord::Kind::kLimit);
  EXPECT_EQ(Last().code, u"execution timeout");
}

// A page's script has a share of the window thread's time: a page that keeps it busy from its timers loses
// its timers (for a blind user a busy window means no speech and no keys), while a light one keeps them and a
// page whose timers stopped still answers its user.
TEST_F(ScriptTest, APageThatKeepsTheWindowBusyLosesItsTimers) {
  const struct {
    const char16_t* work;  // what each tick does
    bool stopped;
  } pages[] = {{u"", false}, {u"var t = new Date().getTime(); while (new Date().getTime() - t < 450) {}", true}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.stopped ? "busy" : "light");
    // Only the share of the thread's time may stop the busy page, never one tick's own time, however loaded
    // the machine.
    zelora::html::BrowserOptions patient = TestOptions();
    patient.scriptEntryMs = 20000;
    Open(patient);
    zelora::win::user::SetClockForTesting(TestNow);
    const std::u16string ticking = u"var ticks = 0; setInterval(function () { ++ticks; " + std::u16string(page.work) +
                                   u" }, 10);";
    ASSERT_EQ(Exec(ticking.c_str()), S_OK);
    ASSERT_EQ(Exec(u"var light = 0; setInterval(function () { ++light; }, 100);"), S_OK);
    for (int i = 0; i < 20; ++i) {
      gNow += 100;
      zelora::test::DispatchPending();
    }
    zelora::win::user::SetClockForTesting(nullptr);
    ASSERT_EQ(Exec(u"alert(ticks + ' ' + light)"), S_OK);
    const std::u16string counts = Last().code;
    if (page.stopped) {
      const int ticks = std::stoi(Narrow(counts));
      EXPECT_GE(ticks, 5);
      EXPECT_LE(ticks, 9);
      size_t stops = 0;
      for (const ScriptRecord& r : Records()) stops += r.kind == ScriptRecord::Kind::kLimit;
      EXPECT_EQ(stops, 1u);
      LONG id = 0;
      EXPECT_EQ(window->setInterval(ComBstr(u"ticks = -1"), 10, nullptr, &id), E_FAIL);
      ElementIn(b.Get(), u"b")->click();
      EXPECT_EQ(Get(ElementIn(b.Get(), u"out").Get(), &IHTMLElement::get_innerText), u"clicked first,second");
    } else {
      EXPECT_EQ(counts, u"20 20");
    }
  }
}

// Nodes and text that script makes count against the memory budget of the page's documents: past it, the
// page's script ends for good (a catch in the script does not go on), its timers stop, and the page stays.
TEST_F(ScriptTest, WhatScriptMakesCountsAgainstThePagesMemory) {
  zelora::html::BrowserOptions options = TestOptions();
  options.maxPageDomBytes = 2u << 20;
  // The memory budget must be what ends these scripts, also on a loaded machine where half a second of script
  // time runs out first.
  options.scriptEntryMs = 60000;
  const struct {
    const char16_t* script;
    bool timer;  // the script sets a timer that grows the page; else it grows the page in one go
  } cases[] = {
      {u"setInterval(function () { document.body.appendChild(document.body.cloneNode(true)); }, 10)", true},
      {u"var m = '<b>x</b>'; for (;;) try { document.body.innerHTML = (m += m); } catch (e) {}", false},
      {u"var t = 'text'; for (;;) try { document.getElementById('out').innerText = (t += t); } catch (e) {}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.script));
    Open(options);
    zelora::win::user::SetClockForTesting(TestNow);
    EXPECT_EQ(Exec(c.script), c.timer ? S_OK : E_FAIL);
    for (int i = 0; c.timer && i < 30; ++i) {
      gNow += 10;
      zelora::test::DispatchPending();
    }
    zelora::win::user::SetClockForTesting(nullptr);
    EXPECT_EQ(Last().kind, ScriptRecord::Kind::kLimit);
    EXPECT_NE(Last().code.find(u"memory"), std::u16string::npos) << Narrow(Last().code);
    EXPECT_EQ(Exec(u"alert('still')"), E_FAIL);
    // What the page holds stays within twice its budget.
    ComPtr<IHTMLElementCollection> all;
    ASSERT_EQ(doc->get_all(all.Out()), S_OK);
    LONG elements = 0;
    all->get_length(&elements);
    EXPECT_LT(elements, 150000);
    EXPECT_LT(Get(Body(doc.Get()).Get(), &IHTMLElement::get_innerText).size(), size_t{2} << 20);
  }
}

// A script stopped at its deadline while it works with the page's objects (any string the engine makes may be
// the point where it stops) lets go of them: when the page goes, its document goes with it.
TEST_F(ScriptTest, AScriptEndedAtItsDeadlineLetsGoOfThePage) {
  zelora::html::BrowserOptions options = TestOptions();
  options.scriptEntryMs = 1;
  const char16_t* scripts[] = {
      u"for (;;) document.body;",
      u"var b = document.body; for (;;) b.cloneNode(false);",
      u"for (;;) try { document.getElementById('out').innerText; } catch (e) {}",
  };
  for (const char16_t* script : scripts) {
    SCOPED_TRACE(Narrow(script));
    // Each ends at a string made at a different point of its loop: several runs meet the host's own calls.
    for (int run = 0; run < 8; ++run) {
      Open(options);
      ComPtr<IHTMLDocument2> page = doc;
      EXPECT_EQ(Exec(script), E_FAIL);
      EXPECT_EQ(Last().kind, ScriptRecord::Kind::kLimit);
      doc = nullptr;
      window = nullptr;
      ASSERT_TRUE(Go(b.Get(), FileUrl("second.html")));
      page->AddRef();
      EXPECT_EQ(page->Release(), 1u) << "run " << run;  // only this test holds the old page
    }
  }
}

}  // namespace

// A script fills a list box with new Option(text, value, defaultSelected, selected), through options[n] = and
// add, and empties it through options[i] = null, remove and options.length = 0, as pages written for the old
// browsers do.
TEST_F(ScriptTest, AScriptFillsAndEmptiesAListBox) {
  Open();
  ASSERT_EQ(Exec(u"var s = document.createElement('select'); s.id = 'list'; document.body.appendChild(s);"
                 u"s.options[s.length] = new Option('one', '1');"
                 u"s.add(new Option('two', '2', true, true));"
                 u"s.options[s.options.length] = new Option('three');"
                 u"s.add(new Option('zero', '0'), 0);"
                 u"alert([s.length, s.options[2].text, s.options[2].value, s.selectedIndex, s.options[3].value,"
                 u"       s.item(0).text, typeof s.options[4]].join())"),
            S_OK);
  EXPECT_EQ(Last().code, u"4,two,2,2,three,zero,undefined");
  LONG length = 0;
  As<IHTMLSelectElement>(ElementIn(b.Get(), u"list").Get())->get_length(&length);
  EXPECT_EQ(length, 4);

  ASSERT_EQ(Exec(u"var s = document.getElementById('list'); s.options[0] = null; s.remove(0);"
                 u"s.options[0] = new Option('first'); var n = [s.length, s.options[0].text];"
                 u"s.options.length = 0; alert(n.concat(s.length).join())"),
            S_OK);
  EXPECT_EQ(Last().code, u"2,first,0");
}

// A script renames the options of a list box through their text: the list shows and reads the new words, which
// are no attribute of the option.
TEST_F(ScriptTest, AScriptRenamesTheOptionsOfAListBox) {
  Open();
  ASSERT_EQ(Exec(u"var s = document.createElement('select'); s.id = 'list'; document.body.appendChild(s);"
                 u"s.add(new Option('one', '1')); s.add(new Option('two', '2'));"
                 u"s.options[1].text = 'second'; var o = s.options[0]; o.text = 'first';"
                 u"alert([s.options[0].text, s.options[1].text, s.options[1].value, o.getAttribute('text') === null,"
                 u"       s.options[1].innerText].join())"),
            S_OK);
  EXPECT_EQ(Last().code, u"first,second,2,true,second");
  ComPtr<IDispatch> option;
  ComVariant index(LONG{1});
  As<IHTMLSelectElement>(ElementIn(b.Get(), u"list").Get())->item(index, ComVariant(), option.Out());
  ASSERT_TRUE(option);
  EXPECT_EQ(Get(As<IHTMLOptionElement>(option.Get()).Get(), &IHTMLOptionElement::get_text), u"second");
}

// new Option(text, value, defaultSelected, selected): an option the page marks as the default but not as chosen
// now is not chosen; the list chooses the one the page chose, in a list of one choice and of several.
TEST_F(ScriptTest, AnOptionMadeDefaultButNotChosenIsNotChosen) {
  Open();
  ASSERT_EQ(Exec(u"var one = document.createElement('select'), many = document.createElement('select');"
                 u"many.multiple = true; document.body.appendChild(one); document.body.appendChild(many);"
                 u"one.add(new Option('a', '1', true, false)); one.add(new Option('b', '2', false, true));"
                 u"many.add(new Option('c', '3', true, false)); many.add(new Option('d', '4', true, true));"
                 u"alert([one.selectedIndex, one.value, one.options[0].selected, many.options[0].selected,"
                 u"       many.options[1].selected, many.selectedIndex].join())"),
            S_OK);
  EXPECT_EQ(Last().code, u"1,2,false,false,true,1");
}

TEST_F(ScriptTest, AnIndexWrittenOnAnElementIsTheScriptsOwnValueAndNoAttribute) {
  Open();
  // As on any object the script keeps the value; the page does not change (no attribute named "0" appears in its
  // markup), and a list box's index still places an option.
  ASSERT_EQ(Exec(u"var p = document.getElementById('out'); p[0] = 'zero'; p[12345678901] = 'far';"
                 u"var s = document.createElement('select'); document.body.appendChild(s); s[0] = new Option('one');"
                 u"alert([p[0], p[12345678901], p.getAttribute('0') === null, p.outerHTML, s.length,"
                 u"       s.getAttribute('0') === null].join())"),
            S_OK);
  EXPECT_EQ(Last().code, u"zero,far,true,<P id=out>start</P>,1,true");
  ComBstr html;
  ElementIn(b.Get(), u"out")->get_outerHTML(html.Out());
  EXPECT_EQ(std::u16string(html.Get()), u"<P id=out>start</P>");
}

// What everyday pages' script does to show and hide content: listeners added to elements (called in order, with
// the event, after the handler the element had), to the document's content being loaded and to the window's
// load; text written as textContent, markup put in with insertAdjacentHTML, the hidden flag and class lists.
TEST_F(ScriptTest, ListenersTextHiddenAndClassesChangeThePageAsInABrowser) {
  Open();
  ASSERT_EQ(Exec(u"var out = document.getElementById('out'), b = document.getElementById('b'), log = [];"
                 u"b.addEventListener('click', function (e) { log.push('one ' + (this === b) + ' ' + e.type); });"
                 u"var two = function () { log.push('two'); };"
                 u"b.addEventListener('click', two); b.addEventListener('click', two);"
                 u"b.addEventListener('click', function (e) { e.preventDefault(); e.stopPropagation(); });"
                 u"document.addEventListener('DOMContentLoaded', function () { log.push('content'); });"
                 u"window.addEventListener('load', function () { log.push('load'); });"),
            S_OK);
  VARIANT_BOOL cancelled = VARIANT_FALSE;
  ASSERT_EQ(As<IHTMLElement3>(ElementIn(b.Get(), u"b").Get())->fireEvent(ComBstr(u"onclick"), nullptr, &cancelled),
            S_OK);
  EXPECT_EQ(cancelled, VARIANT_TRUE);
  EXPECT_EQ(Get(ElementIn(b.Get(), u"out").Get(), &IHTMLElement::get_innerText), u"clicked first,second");
  ComPtr<IHTMLElement> body;
  doc->get_body(body.Out());
  As<IHTMLElement3>(body.Get())->fireEvent(ComBstr(u"onload"), nullptr, &cancelled);
  ASSERT_EQ(Exec(u"b.removeEventListener('click', two); b.click(); alert(log.join())"), S_OK);
  EXPECT_EQ(Last().code, u"one true click,two,content,load,one true click");

  ASSERT_EQ(Exec(u"out.textContent = '<b>plain</b>'; out.insertAdjacentHTML('beforeEnd', '<i id=it>added</i>');"
                 u"out.hidden = true; var h = [out.hidden, out.outerHTML]; out.hidden = false;"
                 u"out.classList.add('a', 'b'); out.classList.remove('a'); out.classList.toggle('c');"
                 u"var t = [out.classList.contains('b'), out.classList.toggle('b')];"
                 u"alert([out.textContent, h, out.hidden, out.className, t].join('|'))"),
            S_OK);
  EXPECT_EQ(Last().code,
            u"<b>plain</b>added|true,<P id=out hidden=\"\">&lt;b&gt;plain&lt;/b&gt;<I id=it>added</I></P>|false|c|"
            u"true,false");
  EXPECT_TRUE(ElementIn(b.Get(), u"it"));
}

// A script-made dialog shown and hidden again by writing its whole style as text (style.cssText), as many pages
// do: the page shows it, and its style reads back as written.
TEST_F(ScriptTest, AWholeStyleWrittenAsTextShowsAndHidesADialog) {
  Open();
  ASSERT_EQ(Exec(u"document.body.insertAdjacentHTML('beforeEnd',"
                 u"                               '<div id=dlg style=\"display: none\">Dialog words</div>');"
                 u"var g = document.getElementById('dlg'), seen = [];"
                 u"g.style.cssText = 'display: block; color: red';"
                 u"seen.push(g.style.display, g.style.color, g.style.cssText.indexOf('display: block') >= 0,"
                 u"          document.body.innerText.indexOf('Dialog words') >= 0);"
                 u"g.style.cssText = 'display: none';"
                 u"seen.push(g.style.color === '', document.body.innerText.indexOf('Dialog words') >= 0);"
                 u"alert(seen.join())"),
            S_OK);
  EXPECT_EQ(Last().code, u"block,red,true,true,true,false");
}

// A form's controls are members of the form by their names and ids (form.user, form.elements.user), as the
// validation scripts of everyday forms read them: a submit handler that finds the field empty writes its message
// and keeps the form from being sent.
TEST_F(ScriptTest, AFormsControlsAreItsMembersAndItsSubmitHandlerCanHoldItBack) {
  Open();
  ASSERT_EQ(Exec(u"document.body.insertAdjacentHTML('beforeEnd', '<form id=f action=second.html onsubmit=\"if "
                 u"(this.user.value == \\'\\') { document.getElementById(\\'out\\').innerText = \\'Enter a name\\';"
                 u" return false; }\"><input name=user id=u><input type=radio name=size><input type=radio name=size>"
                 u"<input type=submit id=go></form>');"
                 u"var f = document.getElementById('f'); f.user.value = 'x';"
                 u"alert([f.user.value, f.elements.user.id, f.elements['user'].value, f.size.length, f.length,"
                 u"       f.elements.length, typeof f.nothing, f.action.length > 0].join())"),
            S_OK);
  EXPECT_EQ(Last().code, u"x,u,x,2,4,4,undefined,true");

  ASSERT_EQ(Exec(u"f.user.value = ''; document.getElementById('go').click()"), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Get(ElementIn(b.Get(), u"out").Get(), &IHTMLElement::get_innerText), u"Enter a name");
  EXPECT_EQ(Title(b.Get()), u"Script");
}

// A list box's value is its chosen option's (its text when it has none), as a change handler that fills another
// list from it reads it; writing it chooses the option of that value, or none.
TEST_F(ScriptTest, AListBoxsValueIsItsChosenOptionsAndWritingItChoosesOne) {
  Open();
  ASSERT_EQ(Exec(u"var s = document.getElementById('s'); s.add(new Option('Cee', 'c')); var r = [s.value];"
                 u"s.value = 'c'; r.push(s.selectedIndex, s.value); s.value = 'b'; r.push(s.selectedIndex, s.value);"
                 u"s.value = 'nothing'; r.push(s.selectedIndex); alert(r.join())"),
            S_OK);
  EXPECT_EQ(Last().code, u"a,2,c,1,b,0");  // a list that shows one option shows the first when none is chosen
  ASSERT_EQ(Exec(u"document.body.insertAdjacentHTML('beforeEnd', '<select id=t onchange=\"alert(\\'chose \\' +"
                 u" this.value)\"><option value=n>North<option value=s>South</select>');"
                 u"document.getElementById('t').selectedIndex = 1"),
            S_OK);
  VARIANT_BOOL cancelled = VARIANT_FALSE;
  ASSERT_EQ(As<IHTMLElement3>(ElementIn(b.Get(), u"t").Get())->fireEvent(ComBstr(u"onchange"), nullptr, &cancelled),
            S_OK);
  EXPECT_EQ(Last().code, u"chose s");
  ASSERT_EQ(Exec(u"s.onchange = function () { alert('then ' + this.value); }; s.selectedIndex = 2"), S_OK);
  ASSERT_EQ(As<IHTMLElement3>(ElementIn(b.Get(), u"s").Get())->fireEvent(ComBstr(u"onchange"), nullptr, &cancelled),
            S_OK);
  EXPECT_EQ(Last().code, u"then c");
}
