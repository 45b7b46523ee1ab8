// The speech output manager over the recording fake Vekpch: utterances, marks, cues, throttle, preemption.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "com/object.h"
#include "speech_services/lines/LineList.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechManager.h"
#include "testsupport/FakeVekpch.h"
#include "testsupport/FakePackets.h"
#include "win/language.h"
#include "zelres/StringIds.h"

namespace {

using zelora::com::ComPtr;
using zelora::test::Attributes;
using zelora::test::Node;
using zelora::test::Packet;
using zelora::test::Vek;
using Calls = std::vector<std::string>;

// The reading cursor's side: the positions it is given and its stops, with the thread they came on.
class Cursor : public ILineListOutput {
 public:
  void SetLines(CLineList*) override {}
  void Stop() override {
    stops.push_back(std::this_thread::get_id());
    if (manager) manager->Stop();
  }
  void SetPosition(CNodePosition p) override {
    IDispatch* node = p.GetNode();
    positions.push_back({node, p.GetOffset(), p.GetStart(), p.GetEnd()});
    if (node) node->Release();
  }
  struct Position {
    IDispatch* node;
    int offset, start, end;
  };
  std::vector<Position> positions;
  std::vector<std::thread::id> stops;
  CSpeechManager* manager = nullptr;
};

class Cues : public ICuePlayer {
 public:
  explicit Cues(Calls* log) : log_(log) {}
  bool Open(const std::string& path) override {
    std::string name = path.substr(path.find_last_of('/') + 1);
    log_->push_back("open " + name);
    return name != "missing.mid";
  }
  void Play() override { log_->push_back("play"); }
  void Close() override { log_->push_back("close"); }

 private:
  Calls* log_;
};

bool Has(const Calls& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class SpeechManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vek().Reset();
    Vek().languages = {1, 5};
  }
  std::unique_ptr<CSpeechManager> Make() {
    SpeechManagerServices s;
    s.tick = [this] { return now_; };
    s.sleep = [this](DWORD ms) { slept_ += ms; };
    s.notice = [this](const std::string& text) { notices_.push_back(text); };
    s.cues = std::make_unique<Cues>(&cues_);
    auto m = std::make_unique<CSpeechManager>(&settings_, &cursor_, std::move(s));
    cursor_.manager = m.get();
    return m;
  }
  CPacketLine* PageLine(const std::u16string& text, Attributes* attributes, LONG lang = 0x409) {
    ComPtr<Packet> p = zelora::com::Make<Packet>(text, lang, attributes, node_.Get());
    return new CPacketLine(p.Get(), static_cast<int>(lang));
  }
  bool Pump(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  CSettings settings_;
  Cursor cursor_;
  Calls cues_;
  Calls notices_;
  DWORD now_ = 50000;
  DWORD slept_ = 0;
  ComPtr<Node> node_ = zelora::com::Make<Node>();
};

TEST_F(SpeechManagerTest, StartAndClose) {
  {
    auto m = Make();
    Calls calls = Vek().Take();
    EXPECT_EQ(calls.front(), "init");
    EXPECT_TRUE(Has(calls, "listener set"));
    EXPECT_EQ(calls.back(), "param 0=1");
    EXPECT_EQ(cues_, (Calls{"open open.mid", "play"}));
    EXPECT_EQ(m->SetRate(69), 0);
    EXPECT_EQ(m->SetRate(500), 1);
    EXPECT_EQ(settings_.GetInt(IntSetting::kPageVoiceRate), 500);
    cues_.clear();
  }
  EXPECT_EQ(cues_, (Calls{"open close.mid", "play", "close"}));
  EXPECT_EQ(slept_, 1800u);
  Calls calls = Vek().Take();
  EXPECT_EQ(calls.back(), "close");
  // Without speech output: a notice, and silence.
  Vek().initResult = VEK_E_NO_RUNTIME;
  auto silent = Make();
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0], LoadResString(StringId::kNoSpeechOutput));
  EXPECT_EQ(silent->SpeakText("hi", -1, -1, -1, -1, -1, false), 0);
  CLineList list;
  silent->Speak(&list);
  EXPECT_TRUE(Vek().Take().empty());
}

TEST_F(SpeechManagerTest, UtterancesAndEndMarks) {
  auto m = Make();
  Vek().Take();
  CLineList empty;
  m->Speak(&empty);
  EXPECT_EQ(Vek().Take(), (Calls{"index 720896", "talk"}));

  ComPtr<Attributes> link = zelora::com::Make<Attributes>();
  link->link = 1;
  CLineList list;
  list.Add(new CLineRecord(LINE_MESSAGE, "Page loaded", 0x409));
  list.Add(PageLine(u"Go `v8 there", link.Get()));
  list.Add(new CLineRecord(LINE_SPOKEN, "unused", 0x409, 3, 0));
  m->Speak(&list);
  Calls calls = Vek().Take();
  // The message in the status voice; the link line after its class mark in the link voice (a voice change
  // sends volume and rate again); the backquote of the page is named, never sent as a command.
  Calls expected = {"text `v7", "text `l1", "text `vv100", "text `vs55", "param 1=0", "index 131072",
                    "text Page", "text  ", "text loaded", "index 393216", "text `v2", "text `vv100", "text `vs55",
                    "index 65536", "text Go", "text  ", "index 65539", "text `l1", "text grave accent",
                    "text `l1", "text v8", "text  ", "index 65543", "text there", "index 720899", "talk"};
  EXPECT_EQ(calls, expected);
}

// Lines follow one another in an utterance as the page has them: one word where the page runs two elements
// together ("<b>Plant</b>ing"), two where the second line starts with a blank, begins an item, or follows blank
// page text that has no line of its own ("<b>Plant</b> <i>ing</i>").
TEST_F(SpeechManagerTest, LinesArePartedWhereThePageIsParted) {
  struct Case {
    const char* name;
    std::u16string second;
    LONG item, blank;
    const char* said;
  } cases[] = {
      {"runs on", u"ing", 0, 0, "Planting"},
      {"starts with a blank", u" ing", 0, 0, "Plant ing"},
      {"begins an item", u"ing", 1, 0, "Plant ing"},
      {"follows blank page text", u"ing", 0, 1, "Plant ing"},
  };
  auto m = Make();
  for (const Case& c : cases) {
    ComPtr<Attributes> first = zelora::com::Make<Attributes>(), second = zelora::com::Make<Attributes>();
    second->item = c.item;
    second->blank = c.blank;
    CLineList list;
    list.Add(PageLine(u"Plant", first.Get()));
    list.Add(PageLine(c.second, second.Get()));
    Vek().Take();
    m->Speak(&list);
    std::string said;  // the texts sent, without the voice commands
    for (const std::string& call : Vek().Take())
      if (call.rfind("text ", 0) == 0 && call.size() > 5 && call[5] != '`') said += call.substr(5);
    EXPECT_EQ(said, c.said) << c.name;
  }
}

// A move by character narrows the lines to the blank between two lines that has no line of its own (start -1,
// length 1 on the line after it): it is said as the blank between the words of one line is, in every reading mode.
TEST_F(SpeechManagerTest, TheBlankBeforeALineIsSaidAsABlankInALine) {
  auto m = Make();
  ComPtr<Attributes> plain = zelora::com::Make<Attributes>(), marked = zelora::com::Make<Attributes>();
  marked->blank = 1;
  auto texts = [] {  // the texts and commands sent, without the marks
    std::string sent;
    for (const std::string& call : Vek().Take())
      if (call.rfind("text ", 0) == 0) sent += call.substr(5) + "|";
    return sent;
  };
  const struct {
    int mode;
    const char* said;
  } modes[] = {{0, "|blank|"}, {1, "|space|"}, {3, "|space|"}};  // character modes name the character
  for (const auto& [mode, said] : modes) {
    settings_.SetInt(IntSetting::kReadingMode, mode);
    CLineList inLine;
    inLine.Add(PageLine(u"nets early", plain.Get()));
    inLine.GetAt(0)->start = 4;
    inLine.GetAt(0)->length = 1;
    Vek().Take();
    m->Speak(&inLine);
    const std::string expected = texts();

    CLineList between;
    between.Add(PageLine(u"nets", plain.Get()));
    between.Add(PageLine(u"early", marked.Get()));
    between.GetAt(0)->length = 0;
    between.GetAt(1)->start = CNodePosition::kBlankBefore;
    between.GetAt(1)->length = 1;
    m->Speak(&between);
    EXPECT_EQ(texts(), expected) << "reading mode " << mode;
    EXPECT_NE(expected.find(said), std::string::npos) << expected;
  }
}

TEST_F(SpeechManagerTest, MarksMovePositionsAndPlayCues) {
  auto m = Make();
  cues_.clear();
  settings_.SetString(StringSetting::kLinkCue, "link.mid");
  settings_.SetString(StringSetting::kActivateableCue, "missing.mid");
  ComPtr<Attributes> link = zelora::com::Make<Attributes>();
  link->link = 1;
  CLineList list;
  list.Add(PageLine(u"first line", link.Get()));
  CPacketLine* continuation = PageLine(u"second part", link.Get());
  continuation->start = 7;
  continuation->length = 4;
  list.Add(continuation);
  m->Speak(&list);
  m->OnMarker(1 << 16 | 3);  // no current position yet
  EXPECT_TRUE(cursor_.positions.empty());
  m->OnMarker(6 << 16);
  m->OnMarker(1 << 16 | 6);
  m->OnMarker(6 << 16 | 7);
  m->OnMarker(1 << 16 | 7);
  m->OnMarker(12 << 16);
  m->OnMarker(12 << 16);
  EXPECT_EQ(cues_, (Calls{"close", "open link.mid", "play", "close", "open missing.mid", "close",
                          "open missing.mid"}));
  ASSERT_EQ(cursor_.positions.size(), 2u);
  EXPECT_EQ(cursor_.positions[0].node, static_cast<IDispatch*>(node_.Get()));
  EXPECT_EQ(cursor_.positions[0].offset, 6);
  EXPECT_EQ(cursor_.positions[0].start, 2);
  EXPECT_EQ(cursor_.positions[0].end, 9);
  EXPECT_EQ(cursor_.positions[1].offset, 7);
  // An advance with nothing queued keeps the position; a stop forgets it.
  m->OnMarker(10 << 16);
  m->OnMarker(1 << 16 | 9);
  EXPECT_EQ(cursor_.positions.back().offset, 9);
  m->Stop();
  m->OnMarker(1 << 16 | 9);
  EXPECT_EQ(cursor_.positions.size(), 3u);
}

TEST_F(SpeechManagerTest, ItemsPastSixteenBitsWiden) {
  auto m = Make();
  CLineList list;
  std::u16string text(70000, u'a');
  CPacketLine* line = PageLine(text, nullptr);
  line->start = 65530;
  line->length = 4000;
  list.Add(line);
  m->Speak(&list);
  m->OnMarker(10 << 16 | (65530 & 0xFFFF));
  m->OnMarker(1 << 16 | (65534 & 0xFFFF));
  m->OnMarker(1 << 16 | (66000 & 0xFFFF));
  ASSERT_EQ(cursor_.positions.size(), 2u);
  EXPECT_EQ(cursor_.positions[0].offset, 65534);
  EXPECT_EQ(cursor_.positions[1].offset, 66000);
}

// A line whose records outgrow what one utterance holds is said whole and ends with the end mark: a page's
// endless paragraph, talked in parts as it is prepared so that its first words need not wait for the rest, and
// a shorter line of characters said by name.
TEST_F(SpeechManagerTest, ALineTooLongForOneUtteranceIsSaidWhole) {
  const struct {
    const char* name;
    std::u16string repeated;
    size_t bytes;
    const char* word;  // sent once for every repetition
    bool byName;       // punctuation is said by name
    bool firstPartEarly;
  } cases[] = {
      {"an endless paragraph", u"words of one endless paragraph ", 1000000, "text paragraph", false, true},
      {"characters said by name", u"? ", 8000, "text question mark", true, false},
  };
  auto m = Make();
  for (const auto& c : cases) {
    settings_.SetBool(BoolSetting::kPunctuationByName, c.byName);
    std::u16string text;
    size_t repeats = 0;
    for (; text.size() < c.bytes; ++repeats) text += c.repeated;
    CLineList list;
    list.Add(PageLine(u"Opening heading", nullptr));
    list.Add(PageLine(text, nullptr));
    Vek().Take();
    m->Speak(&list);
    const Calls calls = Vek().Take();
    SCOPED_TRACE(c.name);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.back(), "talk");
    const std::string& last = calls[calls.size() - 2];
    EXPECT_TRUE(last.rfind("index ", 0) == 0 && std::stoi(last.substr(6)) >> 16 == 11) << "not the end mark: " << last;
    EXPECT_EQ(static_cast<size_t>(std::count(calls.begin(), calls.end(), c.word)), repeats);
    const auto firstTalk = std::find(calls.begin(), calls.end(), "talk");
    EXPECT_TRUE(std::find(calls.begin(), firstTalk, "text Opening") != firstTalk);
    if (c.firstPartEarly) {
      EXPECT_LT(firstTalk - calls.begin(), 1000) << "talked after the whole line";
    }
  }
}

TEST_F(SpeechManagerTest, ThrottleFollowsTheClock) {
  auto m = Make();
  Vek().speaking = 1;
  m->Stop();
  Vek().speaking = 0;
  Vek().Take();
  m->SetThrottle(true);
  CLineList list;
  list.Add(new CLineRecord(LINE_MESSAGE, "again", 0x409));
  now_ += 999;
  m->Speak(&list);
  EXPECT_TRUE(Vek().Take().empty());
  now_ += 1;
  m->Speak(&list);
  EXPECT_TRUE(Has(Vek().Take(), "talk"));
  m->SetThrottle(false);
  settings_.SetBool(BoolSetting::kFrameActive, 0);
  m->Speak(&list);
  EXPECT_TRUE(Vek().Take().empty());
}

TEST_F(SpeechManagerTest, ListenerCallsAreHandledOnTheUiThread) {
  auto m = Make();
  ComPtr<Attributes> plain = zelora::com::Make<Attributes>();
  CLineList list;
  list.Add(PageLine(u"word", plain.Get()));
  m->Speak(&list);
  ASSERT_NE(Vek().listener, nullptr);
  std::thread monitor([] {
    Vek().listener->markerReached(10 << 16);
    Vek().listener->markerReached(1 << 16 | 2);
    Vek().listener->speechPreempted();
  });
  monitor.join();
  EXPECT_TRUE(cursor_.positions.empty()) << "nothing happens on the monitor thread";
  ASSERT_TRUE(Pump([this] { return !cursor_.stops.empty(); }));
  ASSERT_EQ(cursor_.positions.size(), 1u);
  EXPECT_EQ(cursor_.positions[0].offset, 2);
  EXPECT_EQ(cursor_.stops[0], std::this_thread::get_id());
}

TEST_F(SpeechManagerTest, UnspeakableLanguageAndSpeakText) {
  auto m = Make();
  Vek().Take();
  settings_.SetBool(BoolSetting::kSkipUnspeakableLines, 1);
  settings_.SetInt(IntSetting::kCurrentLanguage, 0);  // follow the page's language
  ComPtr<Attributes> plain = zelora::com::Make<Attributes>();
  CLineList list;
  list.Add(PageLine(u"Guten Tag", plain.Get(), 0x407));
  m->Speak(&list);
  Calls calls = Vek().Take();
  EXPECT_TRUE(Has(calls, "text " + LoadResString(StringId::kLanguageCannotBeSpoken)));
  EXPECT_TRUE(Has(calls, "index 655360"));
  EXPECT_FALSE(Has(calls, "text Guten"));
  EXPECT_EQ(m->SpeakText(nullptr, -1, -1, -1, -1, -1, false), 0);
  EXPECT_EQ(m->SpeakText("OK `v8", 0x40C, 1, 2, 200, 127, true), 1);
  calls = Vek().Take();
  EXPECT_EQ(calls, (Calls{"text `v2", "text `l3", "text `vv10", "text `vs65", "text `vy100",
                          "text OK  v8", "index 786432", "index 720896", "talk"}));
}

}  // namespace

namespace {

class LineListTest : public ::testing::Test {
 protected:
  CPacketLine* Line(const std::u16string& text, IDispatch* node) {
    ComPtr<Packet> p = zelora::com::Make<Packet>(text, 0x409, nullptr, node);
    p->start_ = 1;
    return new CPacketLine(p.Get(), 0x409);
  }
  ComPtr<Node> a_ = zelora::com::Make<Node>();
  ComPtr<Node> b_ = zelora::com::Make<Node>();
};

TEST_F(LineListTest, PacketTextAndCharacterChain) {
  std::unique_ptr<CPacketLine> cafe(Line(u"caf\u00E9", a_.Get()));
  EXPECT_EQ(cafe->GetText(), "caf\xE9");
  ASSERT_EQ(cafe->Chain().size(), 1u);
  EXPECT_EQ(cafe->Chain()[0].code, 0xE9);
  EXPECT_EQ(cafe->Chain()[0].index, 3);
  EXPECT_EQ(cafe->start, 1);
  EXPECT_EQ(cafe->length, 4);
  EXPECT_EQ(cafe->renderableStart, 2);
  std::unique_ptr<CPacketLine> euro(Line(u"5\u20AC a\u00A0b", a_.Get()));
  EXPECT_EQ(euro->GetText(), "5? a\xA0" "b");
  ASSERT_EQ(euro->Chain().size(), 1u);
  EXPECT_EQ(euro->Chain()[0].code, 0x20AC);
  CLineRecord r(LINE_MESSAGE, "abc", 0x409);
  EXPECT_EQ(r.length, 3);
  r.SetText("hello");
  EXPECT_EQ(r.start, 0);
  EXPECT_EQ(r.length, 5);
}

TEST_F(LineListTest, NodePositionsHoldOneReferenceEach) {
  auto references = [this] {
    a_->AddRef();
    return a_->Release();
  };
  ULONG base = references();
  {
    CNodePosition p(a_.Get(), 5, 1, 2);
    EXPECT_EQ(references(), base + 1);
    CNodePosition copy = p;
    CNodePosition other(b_.Get(), 0, 0, 0);
    other = copy;
    CNodePosition& self = other;
    other = self;
    EXPECT_EQ(references(), base + 3);
    IDispatch* node = other.GetNode();
    EXPECT_EQ(node, static_cast<IDispatch*>(a_.Get()));
    node->Release();
    EXPECT_EQ(other.GetOffset(), 5);
  }
  EXPECT_EQ(references(), base);
  CNodePosition empty;
  EXPECT_EQ(empty.GetNode(), nullptr);
}

TEST_F(LineListTest, FindPacketAndAppend) {
  CLineList list;
  list.Add(Line(u"one", a_.Get()));
  list.Add(new CLineRecord(LINE_MESSAGE, "note", 0x409));
  list.Add(Line(u"two", b_.Get()));
  list.Add(Line(u"three", b_.Get()));
  EXPECT_EQ(list.FindPacket(a_.Get(), 4), -1);
  EXPECT_EQ(list.FindPacket(a_.Get(), 2), 0);
  EXPECT_EQ(list.FindPacket(b_.Get(), 3), 3);
  EXPECT_EQ(list.FindPacket(b_.Get(), 0), 2);
  EXPECT_EQ(list.FindPacket(nullptr, 0), -1);
  auto other = std::make_unique<CLineList>();
  other->Add(new CLineRecord(LINE_STATUS, "status", 0x409));
  list.Append(other.get());
  EXPECT_EQ(other->GetCount(), 0);
  EXPECT_EQ(list.GetCount(), 5);
  other.reset();
  EXPECT_EQ(list.GetAt(4)->GetText(), "status");
}

}  // namespace
