// The browser object's operations on the current document, on pages added for page script: the reading
// position and its handles, ResetPOR, where-am-I, covering titles, activation, the mark and the selection, the
// line breaks of CollectAllAsync, the event masks, the tab order, and form submission.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "com/connection.h"
#include "dax/com/CoDaxBrowser.h"
#include "dax/com/Collector.h"
#include "dax/com/CoDaxPacket.h"
#include "dax/com/CoDaxPacketCollection.h"
#include "dax/document/LongRunBreaker.h"
#include "dax/document/ZelDom.h"
#include "dax/model/NodeObject.h"
#include "dax/model/NodeProxy.h"
#include "html/browser.h"
#include "html/page.h"
#include "testsupport/Support.h"

using zelora::com::BstrToUtf8;
using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;
using zelora::com::Connection;
using zelora::com::DispatchSink;
using zelora::com::Make;

namespace {

class DocumentOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_ = Make<CoDaxBrowser>();
    sink_ = Make<DispatchSink>(DIID_DDaxBrowserEvents, [this](DISPID id, DISPPARAMS* p, VARIANT*) {
      std::string line = std::to_string(id);
      for (UINT i = p->cArgs; i-- > 0;)
        if (p->rgvarg[i].vt == VT_I4) line += " " + std::to_string(p->rgvarg[i].lVal);
      if (id != DAXEVENT_RunRequest) log_.push_back(line);
      return S_OK;
    });
    ASSERT_EQ(connection_.Connect(browser_->Identity(), DIID_DDaxBrowserEvents, sink_->Identity()), S_OK);
  }
  void TearDown() override {
    connection_.Disconnect();
    browser_ = nullptr;
  }

  // Page script use with one document per page.
  void Open(std::initializer_list<const char16_t*> pages) {
    ASSERT_EQ(browser_->InitializeForScripting(), S_OK);
    for (const char16_t* html : pages) {
      ComPtr<IHTMLDocument2> doc;
      ASSERT_EQ(zelora::html::CreateDocumentFromText(html, u"http://example.com/", doc.Out()), S_OK);
      ASSERT_EQ(browser_->AddDocument(doc), S_OK);
      docs_.push_back(doc);
    }
  }
  CCollector* Core() { return browser_->GetCore(); }
  CZelDom* Dom(long frame) { return Core()->GetDocument(frame); }

  ComPtr<IHTMLDOMNode> Node(long frame, const char16_t* id, bool text) {
    ComPtr<IHTMLDocument3> doc3;
    ComPtr<IHTMLElement> element;
    ComPtr<IHTMLDOMNode> node;
    EXPECT_EQ(docs_[static_cast<size_t>(frame)]->QueryInterface(doc3.Out()), S_OK);
    EXPECT_EQ(doc3->getElementById(ComBstr(id), element.Out()), S_OK);
    EXPECT_TRUE(element) << BstrToUtf8(ComBstr(id));
    if (!element) return nullptr;
    element->QueryInterface(node.Out());
    if (!text) return node;
    ComPtr<IHTMLDOMNode> child;
    node->get_firstChild(child.Out());
    return child;
  }
  // A node handle on the element with the id (or on its first child).
  ComPtr<IDispatch> Handle(long frame, const char16_t* id, bool text = true) {
    auto* proxy = new CNodeProxy(CNodeSelector(Dom(frame), Node(frame, id, text)));
    ComPtr<IDispatch> handle;
    handle.Attach(proxy->GetDispatch());
    return handle;
  }
  static std::u16string Rendering(IDispatch* handle) {
    ComPtr<IDaxNode> node;
    ComBstr text;
    if (!handle || FAILED(handle->QueryInterface(node.Out())) || FAILED(node->Render(text.Out()))) return u"(none)";
    return std::u16string(text.View());
  }
  std::u16string PorText(LONG* offset = nullptr) {
    ComPtr<IDispatch> node;
    LONG at = -9;
    EXPECT_EQ(browser_->GetPOR(node.Out(), &at), S_OK);
    if (offset) *offset = at;
    return Rendering(node);
  }
  void PutPOR(long frame, const char16_t* id) { Dom(frame)->SetPOR(CNodeSelector(Dom(frame), Node(frame, id, true))); }
  long Count(long frame, const char16_t* tag) {
    ComPtr<IHTMLDocument3> doc3;
    ComPtr<IHTMLElementCollection> all;
    LONG n = 0;
    docs_[static_cast<size_t>(frame)]->QueryInterface(doc3.Out());
    doc3->getElementsByTagName(ComBstr(tag), all.Out());
    if (all) all->get_length(&n);
    return n;
  }

  ComPtr<CoDaxBrowser> browser_;
  ComPtr<DispatchSink> sink_;
  Connection connection_;
  std::vector<std::string> log_;
  std::vector<ComPtr<IHTMLDocument2>> docs_;
};

TEST_F(DocumentOperationsTest, WithoutDocumentsEveryOperationAnswersNoDocument) {
  ASSERT_EQ(browser_->InitializeForScripting(), S_OK);
  ComPtr<IDispatch> node;
  LONG offset = 0;
  BSTR text = nullptr;
  const std::vector<std::function<HRESULT()>> reported = {
      [&] { return browser_->GetPOR(node.Out(), &offset); },
      [&] { return browser_->ResetPOR(DAXNAV_FIRST); },
      [&] { return browser_->MovePorToSelection(); },
      [&] { return browser_->GetActivateableNode(node.Out()); },
      [&] { return browser_->RenderWhereAmI(&text); },
      [&] { return browser_->ConfigureFormSubmission(node.Out()); },
      [&] { return browser_->CollectMarkAsync(1); },
      [&] { return browser_->CollectSelectionAsync(1); },
      [&] { return browser_->RunPdfSubmission(ComBstr(u"x")); },  // no browser control: nowhere to go
  };
  for (size_t i = 0; i < reported.size(); ++i) {
    log_.clear();
    EXPECT_EQ(reported[i](), E_FAIL) << i;
    EXPECT_EQ(log_, std::vector<std::string>{"1 17"}) << i;
  }
  SysFreeString(text);  // RenderWhereAmI gives a text even when it fails
  log_.clear();
  LONG mask = 0;
  VARIANT_BOOL flag = VARIANT_TRUE;
  EXPECT_EQ(browser_->CollectEventHandlers(&mask), E_FAIL);
  EXPECT_EQ(browser_->get_ActivateableJSEvents(&mask), E_FAIL);
  EXPECT_EQ(browser_->put_ActivateableJSEvents(4), E_FAIL);
  EXPECT_EQ(browser_->IsProgrammaticEvent(&flag), E_FAIL);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(browser_->IsTabIndexPresented(&flag), E_FAIL);
  EXPECT_TRUE(log_.empty());  // the quiet members raise nothing
}

TEST_F(DocumentOperationsTest, ReadingPositionThroughHandles) {
  Open({u"<body><p id=a>Hello world!</p><p id=b>Second</p></body>", u"<body><p id=c>Other frame</p></body>"});
  LONG offset = -1;
  EXPECT_EQ(PorText(&offset), u"Hello world!");
  EXPECT_EQ(offset, 0);

  struct Case {
    const char16_t* id;
    long frame;
    LONG offset;
    HRESULT hr;
    const char* event;
    LONG kept;  // the POR offset afterwards
  };
  const Case cases[] = {
      {u"b", 0, 3, S_OK, nullptr, 3},
      {u"a", 0, 500, S_OK, nullptr, 11},  // cut to the rendering's last character
      {u"a", 0, -1, E_FAIL, "1 21", 11},
      {u"c", 1, 0, E_FAIL, "1 20", 11},  // another frame's node
  };
  for (const Case& c : cases) {
    log_.clear();
    EXPECT_EQ(browser_->SetPOR(Handle(c.frame, c.id), c.offset), c.hr) << BstrToUtf8(ComBstr(c.id));
    EXPECT_EQ(log_, c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{});
    PorText(&offset);
    EXPECT_EQ(offset, c.kept);
  }
  EXPECT_EQ(PorText(), u"Hello world!");
  EXPECT_EQ(browser_->SetPOR(browser_.Get(), 0), E_FAIL);  // not a node: quiet
  EXPECT_EQ(log_.size(), 1u);

  // The handle's own node offset is added.
  ComPtr<IDispatch> second = Handle(0, u"b");
  ComPtr<IDaxNode> face;
  ASSERT_EQ(second->QueryInterface(face.Out()), S_OK);
  face->put_NodeOffset(2);
  EXPECT_EQ(browser_->SetPOR(second, 1), S_OK);
  PorText(&offset);
  EXPECT_EQ(offset, 3);

  // An ordinal brings the position back.
  ComPtr<IDispatch> ordinal;
  ASSERT_EQ(face->CreateNodeOrdinal(ordinal.Out()), S_OK);
  ASSERT_EQ(browser_->ResetPOR(DAXNAV_FIRST), S_OK);
  EXPECT_EQ(PorText(), u"Hello world!");
  EXPECT_EQ(browser_->SetPORFromOrdinal(ordinal), S_OK);
  EXPECT_EQ(PorText(), u"Second");
  EXPECT_EQ(browser_->SetPORFromOrdinal(second), E_FAIL);  // not an ordinal
}

TEST_F(DocumentOperationsTest, ResetPorSettlesOnRenderableContentOrTheDocumentElement) {
  Open({u"<body><p>first</p><div><p id=m>middle</p><p>last<b>bold</b> tail</p></div></body>"});
  struct Case {
    DAXNAVDIRECTION direction;
    const char16_t* text;
  };
  const Case cases[] = {
      {DAXNAV_FIRST, u"first"}, {DAXNAV_NEXT, u"first"}, {DAXNAV_LAST, u"bold"},
      {DAXNAV_CURRENT, u""},  // backward from the document element: nothing, so the document element
      {DAXNAV_PREVIOUS, u""},
  };
  for (const Case& c : cases) {
    PutPOR(0, u"m");
    log_.clear();
    EXPECT_EQ(browser_->ResetPOR(c.direction), S_OK) << c.direction;
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(PorText(), c.text) << c.direction;
  }
}

TEST_F(DocumentOperationsTest, WhereAmITogglesTerseAtOnePosition) {
  Open({u"<body><h1 id=h>Head</h1><p id=a>Some <a id=l href='x.html'>link text</a> here</p></body>"});
  PutPOR(0, u"l");
  std::vector<std::u16string> said;
  for (int i = 0; i < 3; ++i) {
    BSTR text = nullptr;
    EXPECT_EQ(browser_->RenderWhereAmI(&text), S_OK);
    said.emplace_back(zelora::com::BstrView(text));
    SysFreeString(text);
  }
  EXPECT_NE(said[0], said[1]);
  EXPECT_EQ(said[0], said[2]);
  PutPOR(0, u"h");
  BSTR text = nullptr;
  EXPECT_EQ(browser_->RenderWhereAmI(&text), S_OK);  // a new position starts terse
  SysFreeString(text);
  PutPOR(0, u"l");
  EXPECT_EQ(browser_->RenderWhereAmI(&text), S_OK);
  EXPECT_EQ(std::u16string(zelora::com::BstrView(text)), said[0]);
  SysFreeString(text);
}

TEST_F(DocumentOperationsTest, CoveringTitleAndActivatableNode) {
  Open({u"<body><div title='Outer'><span id=s>inner</span></div><p id=p>plain</p>"
        u"<p><a id=l href='x.html' title='Goes far'>link words</a> <acronym id=c title='Treaty'>NATO</acronym> "
        u"<abbr id=b title='and so on'>etc</abbr></p></body>"});
  struct Case {
    const char16_t* id;
    bool text;
    const char16_t* contains;  // empty: the title is empty
  };
  const Case cases[] = {
      {u"s", false, u"Outer"}, {u"s", true, u""}, {u"p", true, u""},
      // Inside a link, an acronym or an abbreviation: its rendering (which carries the title).
      {u"l", true, u"Goes far"}, {u"c", true, u"Treaty"}, {u"b", true, u"and so on"},
  };
  for (const Case& c : cases) {
    BSTR title = nullptr;
    EXPECT_EQ(browser_->CoveringTitle(Handle(0, c.id, c.text), &title), S_OK);
    const std::u16string got(zelora::com::BstrView(title));
    SysFreeString(title);
    if (*c.contains)
      EXPECT_NE(got.find(c.contains), std::u16string::npos) << BstrToUtf8(ComBstr(got.c_str()));
    else
      EXPECT_EQ(got, u"") << BstrToUtf8(ComBstr(c.id));
  }
  BSTR none = nullptr;
  EXPECT_EQ(browser_->CoveringTitle(browser_.Get(), &none), E_FAIL);

  ComPtr<IDispatch> node;
  PutPOR(0, u"p");
  EXPECT_EQ(browser_->GetActivateableNode(node.Out()), S_OK);
  EXPECT_FALSE(node);  // nothing activatable: null
  PutPOR(0, u"l");
  EXPECT_EQ(browser_->GetActivateableNode(node.Out()), S_OK);
  ASSERT_TRUE(node);
  CNodeSelector found;
  ASSERT_TRUE(CCollector::GetNodeSelectorFromHandle(node, found));
  EXPECT_EQ(found.GetTagEnum(), DAX_A);
  log_.clear();
  PutPOR(0, u"p");
  EXPECT_EQ(browser_->ActivateLink(DAXKEY_NONE), E_FAIL);
  EXPECT_EQ(log_, std::vector<std::string>{"1 1"});
}

TEST_F(DocumentOperationsTest, MarkAndSelectionCollectInDocumentOrder) {
  Open({u"<body><p id=a>Alpha one</p><p id=m>Middle</p><p id=b>Beta two</p></body>"});
  EXPECT_EQ(browser_->CollectMarkAsync(3), E_FAIL);
  EXPECT_EQ(log_, std::vector<std::string>{"1 25"});
  VARIANT_BOOL busy = VARIANT_TRUE;
  browser_->IsWorkInProgress(&busy);
  EXPECT_EQ(busy, VARIANT_FALSE);

  // The mark after the POR: the range runs from the POR to the mark and the page shows it selected.
  PutPOR(0, u"b");
  ASSERT_EQ(browser_->SetMark(), S_OK);
  PutPOR(0, u"a");
  log_.clear();
  ASSERT_EQ(browser_->CollectMarkAsync(3), S_OK);
  BSTR selected = nullptr;
  ASSERT_EQ(browser_->get_Selection(&selected), S_OK);
  const std::u16string shown(zelora::com::BstrView(selected));
  SysFreeString(selected);
  EXPECT_EQ(shown.rfind(u"Alpha", 0), 0u) << BstrToUtf8(ComBstr(shown.c_str()));
  EXPECT_NE(shown.find(u"Middle"), std::u16string::npos);
  browser_->Run();
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.front().rfind("9 3 ", 0), 0u) << log_.front();  // PacketsReady for the cookie
  EXPECT_EQ(log_.back().back(), log_.size() == 1 ? '3' : '1') << log_.back();

  // put_Selection selects between two handles.
  EXPECT_EQ(browser_->put_Selection(Handle(0, u"m"), 0, Handle(0, u"m"), 3), S_OK);
  ASSERT_EQ(browser_->get_Selection(&selected), S_OK);
  EXPECT_EQ(std::u16string(zelora::com::BstrView(selected)), u"Mid");
  SysFreeString(selected);
  EXPECT_EQ(browser_->put_Selection(Handle(0, u"m"), 0, browser_.Get(), 3), E_FAIL);
}

TEST_F(DocumentOperationsTest, CollectAllBreaksOnlyLongInlineRunsAndOnlyOnce) {
  std::u16string run = u"<body><div id=d>";
  for (int i = 0; i < 60; ++i) run += u"<b>w</b> ";
  run += u"</div></body>";
  std::u16string paragraphs = u"<body>";
  for (int i = 0; i < 60; ++i) paragraphs += u"<p>short</p>";
  paragraphs += u"</body>";
  // Highlighted code (every token an element) ahead of the same run: a line of code is never broken.
  std::u16string code = u"<body><pre>";
  for (int line = 0; line < 3; ++line) {
    for (int i = 0; i < 40; ++i) code += u"<span>t</span> ";
    code += u"\n";
  }
  code += u"</pre>" + run.substr(6);
  Open({run.c_str(), paragraphs.c_str(), code.c_str()});
  ASSERT_EQ(browser_->CollectAllAsync(1), S_OK);
  const long breaks = Count(0, u"ORVZELBR");
  EXPECT_GE(breaks, 2);
  EXPECT_LE(breaks, 5);
  browser_->Run();
  ASSERT_EQ(browser_->CollectAllAsync(2), S_OK);  // a page already broken up gains nothing more
  EXPECT_EQ(Count(0, u"ORVZELBR"), breaks);
  browser_->Run();

  // Every break stands before a node of the run, inside the run's DIV.
  ComPtr<IHTMLDocument3> doc3;
  ComPtr<IHTMLElementCollection> all;
  docs_[0]->QueryInterface(doc3.Out());
  doc3->getElementsByTagName(ComBstr(u"ORVZELBR"), all.Out());
  ComPtr<IDispatch> first;
  ComPtr<IHTMLElement> element, parent;
  all->item(ComVariant(static_cast<LONG>(0)), ComVariant(static_cast<LONG>(0)), first.Out());
  ASSERT_TRUE(first);
  first->QueryInterface(element.Out());
  element->get_parentElement(parent.Out());
  ComBstr id;
  parent->get_id(id.Out());
  EXPECT_EQ(std::u16string(id.View()), u"d");

  ASSERT_EQ(browser_->put_CurrentFrame(1), S_OK);
  ASSERT_EQ(browser_->CollectAllAsync(3), S_OK);
  EXPECT_EQ(Count(1, u"ORVZELBR"), 0);
  browser_->Run();

  ASSERT_EQ(browser_->put_CurrentFrame(2), S_OK);
  ASSERT_EQ(browser_->CollectAllAsync(4), S_OK);
  EXPECT_EQ(Count(2, u"ORVZELBR"), breaks);  // the run's breaks, none in the code
}

// A page longer than what CollectAllAsync breaks up at once: the rest is broken up as the collection reaches
// it, and the page and the packets end up as when the whole body was broken up before collecting.
TEST_F(DocumentOperationsTest, CollectAllBreaksTheRestOfALongPageAsItCollects) {
  std::u16string page = u"<body><p>Start</p>";
  for (int part = 0; part < 8; ++part) {
    page += u"<div>";
    for (int i = 0; i < 70 + part * 7; ++i) {
      page += (i % 9 == 4) ? u"<span><i>x</i> y</span> " : u"<b>w</b> ";
      if (part % 3 == 1 && i == 41) page += u"<orvzelbr></orvzelbr>";
    }
    page += part % 2 ? u"</div><p>short</p>" : u"<em>end</em></div>";
  }
  page += u"</body>";
  Open({page.c_str(), page.c_str()});
  std::vector<std::string> texts;
  bool last = false;
  auto packets = Make<DispatchSink>(DIID_DDaxBrowserEvents, [&](DISPID id, DISPPARAMS* p, VARIANT*) {
    if (id != DAXEVENT_PacketsReady) return S_OK;
    for (UINT i = 0; i < p->cArgs; ++i) {
      if (p->rgvarg[i].vt == VT_I4 && (p->rgvarg[i].lVal & 1) && i == 0) last = true;
      if (p->rgvarg[i].vt != VT_DISPATCH) continue;
      CoDaxPacketCollection* chunk = CoDaxPacketCollection::From(p->rgvarg[i].pdispVal);
      for (long k = 0; chunk && k < chunk->Size(); ++k) texts.push_back(chunk->PacketAt(k)->TextValue().ToUtf8());
      texts.push_back("|");  // the chunks end where they did
    }
    return S_OK;
  });
  Connection connection;
  ASSERT_EQ(connection.Connect(browser_->Identity(), DIID_DDaxBrowserEvents, packets->Identity()), S_OK);
  // Runs a started collection to its last packets.
  auto collect = [&] {
    for (int slice = 0; slice < 1000 && !last; ++slice) browser_->Run();
    EXPECT_TRUE(last);
    return texts;
  };
  auto bodyHtml = [&](size_t frame) {
    ComPtr<IHTMLElement> body;
    ComBstr html;
    docs_[frame]->get_body(body.Out());
    if (body) body->get_innerHTML(html.Out());
    return BstrToUtf8(html);
  };

  // Frame 1 is broken up whole first, frame 0 by its collection.
  CLongRunBreaker(Dom(1)).Advance(-1);
  const long all = Count(1, u"ORVZELBR");
  ASSERT_EQ(browser_->put_CurrentFrame(1), S_OK);
  ASSERT_EQ(browser_->CollectAllAsync(1), S_OK);
  const std::vector<std::string> expected = collect();
  EXPECT_EQ(Count(1, u"ORVZELBR"), all);
  ASSERT_EQ(browser_->put_CurrentFrame(0), S_OK);
  texts.clear();
  last = false;
  ASSERT_EQ(browser_->CollectAllAsync(2), S_OK);
  const long atOnce = Count(0, u"ORVZELBR");
  EXPECT_GT(atOnce, 3);
  EXPECT_LT(atOnce, all);  // the page is long enough for the rest to be broken up as it is collected
  EXPECT_EQ(collect(), expected);
  EXPECT_EQ(Count(0, u"ORVZELBR"), all);
  EXPECT_EQ(bodyHtml(0), bodyHtml(1));
  connection.Disconnect();
}

// The line breaker walks ahead of the collection and tells it where it found nothing to render. What it found
// before the host's turn between two batches does not outlive a setting the host changed in that turn.
TEST_F(DocumentOperationsTest, CollectAllReadsASettingChangedBetweenItsBatches) {
  std::u16string page = u"<body><ul>";
  for (int i = 0; i < 40; ++i) page += u"<li>item</li>";
  page += u"</ul></body>";
  Open({page.c_str()});
  CDaxSettings* settings = Dom(0)->GetSettings();
  ASSERT_TRUE(settings);
  settings->PutString(LIST_TEXT_BEFORE, CDaxString(u""));
  std::vector<std::vector<std::string>> batches;
  bool last = false;
  auto packets = Make<DispatchSink>(DIID_DDaxBrowserEvents, [&](DISPID id, DISPPARAMS* p, VARIANT*) {
    if (id != DAXEVENT_PacketsReady) return S_OK;
    batches.emplace_back();
    for (UINT i = 0; i < p->cArgs; ++i) {
      if (p->rgvarg[i].vt == VT_I4 && (p->rgvarg[i].lVal & 1) && i == 0) last = true;
      if (p->rgvarg[i].vt != VT_DISPATCH) continue;
      CoDaxPacketCollection* chunk = CoDaxPacketCollection::From(p->rgvarg[i].pdispVal);
      for (long k = 0; chunk && k < chunk->Size(); ++k)
        batches.back().push_back(chunk->PacketAt(k)->TextValue().ToUtf8());
    }
    // The host's turn after the first batch: items are announced from now on.
    if (batches.size() == 1) settings->PutString(LIST_TEXT_BEFORE, CDaxString(u"bullet"));
    return S_OK;
  });
  Connection connection;
  ASSERT_EQ(connection.Connect(browser_->Identity(), DIID_DDaxBrowserEvents, packets->Identity()), S_OK);
  ASSERT_EQ(browser_->CollectAllAsync(1), S_OK);
  for (int slice = 0; slice < 1000 && !last; ++slice) browser_->Run();
  ASSERT_TRUE(last);
  ASSERT_GT(batches.size(), 2u);
  EXPECT_EQ(std::count(batches[0].begin(), batches[0].end(), "bullet"), 0);
  long items = 0;
  for (size_t b = 1; b < batches.size(); ++b) {
    for (size_t k = 0; k < batches[b].size(); ++k) {
      if (batches[b][k] != "item") continue;
      ++items;
      EXPECT_TRUE(k > 0 && batches[b][k - 1] == "bullet") << "batch " << b << ", packet " << k;
    }
  }
  EXPECT_GT(items, 20);
  connection.Disconnect();
}

TEST_F(DocumentOperationsTest, EventMasksAndTabOrder) {
  Open({u"<body><p><a id=l href='x.html' onclick='go()' tabindex=2>go</a></p><p id=p>plain</p>"
        u"<input tabindex=1 name=q></body>"});
  LONG mask = 0;
  PutPOR(0, u"l");
  EXPECT_EQ(browser_->CollectEventHandlers(&mask), S_OK);
  EXPECT_TRUE(mask & DaxEvent::kClick);
  EXPECT_EQ(browser_->get_ActivateableJSEvents(&mask), E_FAIL);  // no mask written yet
  EXPECT_EQ(browser_->put_ActivateableJSEvents(DaxEvent::kMouseDown | DaxEvent::kClick), S_OK);
  EXPECT_EQ(browser_->get_ActivateableJSEvents(&mask), S_OK);
  EXPECT_EQ(mask, DaxEvent::kMouseDown | DaxEvent::kClick);
  long written = 0;  // on the link, not on its text
  EXPECT_TRUE(CNodeSelector(Dom(0), Node(0, u"l", false)).GetAttributeLong(CDaxString(u"ORVDAX_EVENT_MASK"), written));
  EXPECT_EQ(written, DaxEvent::kMouseDown | DaxEvent::kClick);

  PutPOR(0, u"p");
  EXPECT_EQ(browser_->CollectEventHandlers(&mask), E_FAIL);
  EXPECT_EQ(mask, 0);

  VARIANT_BOOL present = VARIANT_TRUE;
  EXPECT_EQ(browser_->IsTabIndexPresented(&present), S_OK);
  EXPECT_EQ(present, VARIANT_FALSE);  // the tab order is read when the window has loaded
  Dom(0)->AssociateLabels();
  EXPECT_EQ(browser_->IsTabIndexPresented(&present), S_OK);
  EXPECT_EQ(present, VARIANT_TRUE);
  EXPECT_EQ(browser_->IsProgrammaticEvent(&present), S_OK);
  EXPECT_EQ(present, VARIANT_FALSE);
}

TEST_F(DocumentOperationsTest, FormSubmissionIsCapturedAndGoesThroughTheBrowserControl) {
  Open({u"<body><form action='/find' method=get><p id=t>Find <input id=q name=q value=''></p></form>"
        u"<p id=p>plain</p></body>"});
  ComPtr<IDispatch> form;
  PutPOR(0, u"p");
  EXPECT_EQ(browser_->ConfigureFormSubmission(form.Out()), E_FAIL);
  EXPECT_EQ(log_.back(), "1 22");  // DAXERR_FormNotEntry: not an entry field
  EXPECT_FALSE(form);
  Dom(0)->SetPOR(CNodeSelector(Dom(0), Node(0, u"q", false)));
  ASSERT_EQ(browser_->ConfigureFormSubmission(form.Out()), S_OK);
  ASSERT_TRUE(form);
  ComPtr<IDaxFormSubmission> face;
  ASSERT_EQ(form->QueryInterface(face.Out()), S_OK);
  ComBstr definition;
  face->get_StringRepresentation(definition.Out());
  EXPECT_NE(std::u16string(definition.View()).find(u"http://example.com/find"), std::u16string::npos);

  // Page-script use has no browser control to submit through.
  log_.clear();
  EXPECT_EQ(browser_->RunFormSubmission(form, ComBstr(u"words")), E_FAIL);
  EXPECT_EQ(log_, std::vector<std::string>{"1 17"});
  EXPECT_EQ(browser_->RunFormSubmission(browser_.Get(), ComBstr(u"words")), E_NOINTERFACE);

  // With a browser control that has no page: to about:blank, the submission waiting for that page.
  ComPtr<IWebBrowser2> control;
  ASSERT_EQ(zelora::html::CreateWebBrowser(nullptr, control.Out()), S_OK);
  ComPtr<CoDaxBrowser> hosted = Make<CoDaxBrowser>();
  ASSERT_EQ(hosted->put_WebBrowser(control.Get()), S_OK);
  EXPECT_EQ(hosted->RunFormSubmission(form, ComBstr(u"words")), S_OK);
  EXPECT_TRUE(hosted->GetCore()->IsSubmissionPending());
  ASSERT_TRUE(zelora::html::WaitForBrowser(control, 30000));
  // The blank page's discovery used the submission up: the form went from there.
  EXPECT_FALSE(hosted->GetCore()->IsSubmissionPending());
  ComBstr location;
  control->get_LocationURL(location.Out());
  EXPECT_EQ(std::u16string(location.View()), u"http://example.com/find?q=words");
  hosted = nullptr;
}

}  // namespace
