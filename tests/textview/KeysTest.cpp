// The text view's keys, typed as input into a real view over the page reader, the reading cursor and the
// recording doubles of the component and the frame: the main keyboard's and the keypad's tables (key, modifier
// column and reading mode to jump, table move, frame command, text or error sound), letters, prefixes and
// second presses on the layer clock, NumLock and its restore keystroke, closing with NumLock and keypad Enter,
// the event menu, the settings-menu hand-off, keypad Subtract over a temporary Favorites folder, the page's
// captured key and the keypad's arrows as they come from the page.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "testsupport/ReaderDoubles.h"
#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/TextView.h"
#include "mfc/App.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/Support.h"
#include "win/keys.h"
#include "win/menus.h"
#include "win/registry.h"
#include "win/user.h"
#include "testsupport/QtApp.h"

#include <QApplication>  // after the platform headers, whose names Qt's keywords would take

namespace {

using zelora::test::Pump;
using zelora::test::StartQt;

using zelora::com::ComPtr;
using zelora::test::Calls;
using zelora::test::FakeDaxNode;
using zelora::test::FrameBrowser;
using zelora::test::RecordingFrame;
using zelora::test::RecordingGraphicsView;
using zelora::test::RecordingHistory;
using zelora::test::RecordingOutput;

std::atomic<uint64_t> gNow{1000};
uint64_t TestClock() { return gNow.load(); }

// The component: table moves, roaming, undo, reading and the event handlers are recorded too; a jump made with
// BOOL 91 on is marked " described".
class KeyBrowser : public FrameBrowser {
 public:
  CSettings* settings = nullptr;
  LONG eventMask = 0;
  HRESULT collectResult = S_OK;
  HRESULT undoResult = S_OK;

  KeyBrowser() : FrameBrowser(1) {}
  STDMETHODIMP RenderJump(DAXNAVDIRECTION d, DAXUNIT u, IDispatch** out) override {
    const HRESULT hr = FrameBrowser::RenderJump(d, u, out);
    if (settings && settings->GetBool(BoolSetting::kSpeakCharacterName)) calls.back() += " described";
    return hr;
  }
  STDMETHODIMP RenderATRJump(DAXNAVATRDIRECTION m, IDispatch** out) override {
    calls.push_back("atr " + std::to_string(static_cast<int>(m)));
    ComPtr<IDispatch> cell = zelora::com::Make<zelora::test::PacketCollection>(std::vector<std::u16string>{u"cell"});
    return cell.CopyTo(out);
  }
  STDMETHODIMP put_AdvTableReadingRoam(LONG on) override {
    calls.push_back("roam " + std::to_string(on));
    return S_OK;
  }
  STDMETHODIMP MovePorToUndoJump() override {
    calls.push_back("undo");
    return undoResult;
  }
  STDMETHODIMP PlayBegin(LONG, DAXPLAYPARAM from) override {
    calls.push_back("play " + std::to_string(static_cast<int>(from)));
    return S_OK;
  }
  STDMETHODIMP CollectEventHandlers(LONG* mask) override {
    *mask = eventMask;
    return collectResult;
  }
  STDMETHODIMP put_ActivateableJSEvents(LONG mask) override {
    calls.push_back("events " + std::to_string(mask));
    return S_OK;
  }
};

class HistoryPane : public RecordingHistory {
 public:
  CString url;
  bool moves = true;  // false: the selection is at the end it moves to
  bool Select(const char* what) {
    calls.push_back(what);
    return moves && !selected.IsEmpty();
  }
  bool SelectFirst() override { return Select("first"); }
  bool SelectLast() override { return Select("last"); }
  bool SelectNext() override { return Select("next"); }
  bool SelectPrevious() override { return Select("previous"); }
  CString GetSelectedUrl() override { return url; }
};

class PagePane : public RecordingGraphicsView {
 public:
  void UpdatePageAtCurrentLocation() override { calls.push_back("page update"); }
};

class KeyView : public CTextView {
 public:
  Calls* log = nullptr;
  using CTextView::OnInitialUpdate;
  void PlayErrorSound() override { log->push_back("error"); }
};

// Modifier bits of a typed key.
constexpr int kCtrl = 1, kShift = 2;

// How a key comes: from the main keyboard (the navigation keys extended) or from the keypad (never extended,
// except its Enter).
enum class From { kMain, kPad };

bool IsExtendedKey(UINT vk, From from) {
  if (from == From::kPad) return vk == VK_RETURN;
  switch (vk) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END: case VK_PRIOR:
    case VK_NEXT: case VK_INSERT: case VK_DELETE: case VK_NUMLOCK: case VK_DIVIDE: return true;
    default: return false;
  }
}

LPARAM KeyData(UINT vk, From from, bool up) {
  LPARAM l = 1 | (static_cast<LPARAM>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC) & 0xFF) << 16);
  if (IsExtendedKey(vk, from)) l |= 1 << 24;
  if (up) l |= static_cast<LPARAM>(0xC0000000u);
  return l;
}

class Keys : public ::testing::Test {
 protected:
  void SetUp() override {
    StartQt();
    zelora::win::user::SetClockForTesting(TestClock);
    browser_->settings = &settings_;
    browser_->frames[0].title = u"Page";
    for (int u = 0; u < 10; ++u) browser_->frames[0].units[u] = {u"a", u"b", u"c", u"d", u"e"};
    settings_.SetString(StringSetting::kProgramFolder, zelora::test::ProgramDir() + "/");
    announcer_.AddSpeakOutput(&said_);
    announcer_.AddStatusOutput(&status_);
    announcer_.AddShowOutput(&shown_);
    reader_ = std::make_unique<CPageReader>(&frame_, &graphics_, &quiet_, &announcer_, &settings_, &cursor_,
                                            browser_.Get());
    browser_->raiseError = [this](int error) { reader_->OnFireError(error); };
    reader_->OnNewDocuments("http://page.example/");
    frame_.parts = ReaderParts{&settings_, browser_.Get(), reader_.get(), &cursor_, &announcer_, nullptr,
                               &graphics_, &history_};
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), "Keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 260,
                               nullptr, nullptr));
    view_ = new KeyView;
    view_->log = &log_;
    view_->AttachFrame(&frame_);
    ASSERT_TRUE(view_->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 240), &host_, AFX_IDW_PANE_FIRST));
    view_->OnInitialUpdate();
    cursor_.SetTextView(view_);
    ::SetFocus(view_->m_hWnd);
    Pump();
    Fresh(0, true);
  }
  void TearDown() override {
    zelora::win::user::SetMenuChooser(nullptr);
    browser_->raiseError = nullptr;
    cursor_.SetTextView(nullptr);
    host_.DestroyWindow();
    Pump();
    reader_.reset();
    zelora::win::user::SetClockForTesting(nullptr);
  }

  // A fresh start for one case: reading mode, keypad commands, no lines, every position in the middle.
  void Fresh(int mode, bool keypad) {
    settings_.SetInt(IntSetting::kReadingMode, mode);
    settings_.SetInt(IntSetting::kDefaultReadingMode, 0);
    settings_.SetInt(IntSetting::kCurrentLanguage, 0);
    settings_.SetBool(BoolSetting::kKeypadReading, keypad ? 1 : 0);
    view_->ResetKeyState();
    cursor_.ReleaseDocument();
    for (int u = 0; u < 10; ++u) browser_->frames[0].pos[u] = 2;
    Clear();
  }
  void Clear() {
    browser_->calls.clear();
    frame_.calls.clear();
    graphics_.calls.clear();
    history_.calls.clear();
    said_.calls.clear();
    status_.calls.clear();
    shown_.calls.clear();
    log_.clear();
  }

  void Queue(UINT message, UINT vk, From from) {
    zelora::win::user::QueueKeyInput(message, vk, KeyData(vk, from, message == WM_KEYUP));
  }
  void Down(UINT vk, From from = From::kMain) { Queue(WM_KEYDOWN, vk, from), Pump(); }
  void Up(UINT vk, From from = From::kMain) { Queue(WM_KEYUP, vk, from), Pump(); }
  // Types a key with its modifiers, each pressed before and released after it.
  void Type(UINT vk, int mods = 0, From from = From::kMain) {
    if (mods & kCtrl) Queue(WM_KEYDOWN, VK_CONTROL, From::kMain);
    if (mods & kShift) Queue(WM_KEYDOWN, VK_SHIFT, From::kMain);
    Queue(WM_KEYDOWN, vk, from);
    Queue(WM_KEYUP, vk, from);
    if (mods & kShift) Queue(WM_KEYUP, VK_SHIFT, From::kMain);
    if (mods & kCtrl) Queue(WM_KEYUP, VK_CONTROL, From::kMain);
    Pump();
  }
  void Pad(UINT vk, int mods = 0) { Type(vk, mods, From::kPad); }
  void Advance(uint64_t ms) {
    gNow += ms;
    Pump();
  }

  // Everything the key did, in a fixed order: the component's moves, the frame, the graphics view, the
  // history pane, the error sound, then what was said, put on the status line and shown.
  std::string Did() {
    std::string s;
    auto add = [&s](const std::string& item) { s += (s.empty() ? "" : "; ") + item; };
    for (std::string c : browser_->calls) {
      static const char* const kept[] = {"jump", "atr", "roam", "play", "undo", "next frame", "reset", "activate",
                                         "events"};
      bool keep = false;
      for (const char* k : kept) keep = keep || c.rfind(k, 0) == 0;
      if (!keep) continue;
      add(std::regex_replace(c, std::regex(" in [0-9]+"), ""));
    }
    for (const std::string& c : frame_.calls) add(c);
    for (const std::string& c : graphics_.calls) add(c);
    for (const std::string& c : history_.calls) add("history " + c);
    for (const std::string& c : log_) add(c);
    auto texts = [&add](const RecordingOutput& out, const char* label) {
      for (const std::string& c : out.calls)
        if (c.rfind("set ", 0) == 0) add(std::string(label) + " " + c.substr(c.find(':') + 1, c.size() - c.find(':') - 2));
    };
    texts(said_, "say");
    texts(status_, "status");
    texts(shown_, "show");
    Clear();
    return s;
  }

  CSettings settings_;
  CAnnouncer announcer_;
  RecordingOutput said_, status_, shown_;
  CLineCursor cursor_;
  RecordingFrame frame_;
  PagePane graphics_;
  zelora::test::RecordingTextView quiet_;
  HistoryPane history_;
  ComPtr<KeyBrowser> browser_ = zelora::com::Make<KeyBrowser>();
  std::unique_ptr<CPageReader> reader_;
  CWnd host_;
  KeyView* view_ = nullptr;
  Calls log_;
};

// Jumps: "jump <direction> <unit>" (DAXNAV_* and DAXUNIT_* numbers); table moves "atr <move>".
TEST_F(Keys, MainKeyboardTableByColumnAndReadingMode) {
  const struct {
    UINT vk;
    int mods;
    int mode;
    const char* did;
  } cases[] = {
      {VK_RIGHT, 0, 0, "jump 5 3"},
      {VK_RIGHT, 0, 2, "jump 5 9"},
      {VK_RIGHT, 0, 4, "jump 5 4"},
      {VK_RIGHT, 0, 5, "jump 5 7"},
      {VK_RIGHT, 0, 6, "jump 5 2"},
      {VK_RIGHT, 0, 7, "jump 5 6"},
      {VK_RIGHT, 0, 8, "atr 4"},
      {VK_RIGHT, kShift, 0, "error"},
      {VK_RIGHT, kShift, 8, "atr 8"},
      {VK_RIGHT, kCtrl, 0, "jump 5 9"},
      {VK_RIGHT, kCtrl | kShift, 8, "roam 0; error"},
      {VK_LEFT, 0, 3, "jump 3 8"},
      {VK_LEFT, kShift, 8, "atr 7"},
      {VK_LEFT, kCtrl, 6, "jump 3 9"},
      {VK_DOWN, 0, 0, "jump 4 3"},
      {VK_DOWN, 0, 3, "jump 4 8 described"},
      {VK_DOWN, 0, 8, "atr 6"},
      {VK_DOWN, kShift, 2, "error"},
      {VK_DOWN, kCtrl, 0, "jump 5 1"},
      {VK_UP, 0, 0, "error"},
      {VK_UP, 0, 8, "atr 5"},
      {VK_UP, kCtrl, 4, "jump 3 1"},
      {VK_UP, kCtrl, 8, "roam 1; atr 13; roam 0"},
      {VK_HOME, 0, 0, "jump 1 3"},
      {VK_HOME, 0, 3, "jump 1 8"},
      {VK_HOME, 0, 8, "atr 11"},
      {VK_HOME, kCtrl, 6, "jump 1 3"},
      {VK_HOME, kCtrl, 8, "atr 1; roam 0"},
      {VK_END, 0, 7, "jump 7 6"},
      {VK_END, 0, 4, "jump 7 4"},
      {VK_END, kCtrl, 8, "atr 17; roam 0"},
      {VK_NEXT, 0, 0, "jump 6 3"},
      {VK_NEXT, kCtrl, 8, "atr 14; roam 0"},
      {VK_PRIOR, 0, 0, "jump 2 3"},
      {VK_PRIOR, kCtrl, 0, "undo; jump 4 3"},
      {VK_PRIOR, kCtrl, 8, "roam 0; error"},
      {VK_TAB, 0, 0, "jump 5 4"},
      {VK_TAB, kShift, 6, "jump 3 4"},
      {VK_TAB, kCtrl, 0, "error"},  // one document: no other frame
      {VK_SPACE, 0, 0, "play 1"},
      {VK_SPACE, 0, 8, "atr 2"},
      {VK_SPACE, kCtrl, 0, ""},
      {VK_SPACE, kCtrl, 8, "roam 1; atr 2; roam 0"},
      {VK_SPACE, kCtrl | kShift, 0, "error"},
      {VK_F5, 0, 0, "error"},  // no command: the control has it, then the error sound
  };
  for (const auto& c : cases) {
    Fresh(c.mode, false);
    Type(c.vk, c.mods);
    EXPECT_EQ(Did(), c.did) << "key " << c.vk << " mods " << c.mods << " mode " << c.mode;
  }
}

TEST_F(Keys, RoamingTakesTheEdgeOnceThenMovesUntilCtrlIsReleased) {
  Fresh(8, false);
  Down(VK_CONTROL);
  Down(VK_RIGHT);
  Up(VK_RIGHT);
  Down(VK_RIGHT);
  Up(VK_RIGHT);
  Up(VK_CONTROL);
  EXPECT_EQ(Did(), "roam 1; atr 12; atr 4; roam 0");
}

TEST_F(Keys, LetterCommandsJumpOnlyWithoutKeypadCommandsAndWithoutCtrl) {
  const struct {
    UINT vk;
    int mods;
    bool keypad;
    const char* did;
  } cases[] = {
      {'H', 0, false, "jump 5 2"}, {'G', kShift, false, "jump 3 2"}, {'T', 0, false, "jump 5 6"},
      {'O', 0, false, "jump 5 7"}, {'P', kShift, false, "jump 3 1"}, {'I', 0, false, "jump 5 3"},
      {'H', kCtrl, false, "error"}, {'H', 0, true, "error"},  {'Q', 0, false, "error"},
  };
  for (const auto& c : cases) {
    Fresh(0, c.keypad);
    Type(c.vk, c.mods);
    EXPECT_EQ(Did(), c.did) << static_cast<char>(c.vk) << " " << c.mods << " " << c.keypad;
  }
}

// Keypad keys: a prefix key (Decimal, Add, keypad Enter) typed before the key, or NumLock held, or Ctrl.
TEST_F(Keys, KeypadTableByPrefixColumnAndReadingMode) {
  enum Prefix { kNone, kDecimal, kAdd, kEnter, kNumLock, kCtrlKey };
  const struct {
    Prefix prefix;
    UINT vk;
    int mode;
    const char* did;
  } cases[] = {
      {kNone, VK_NUMPAD4, 0, "jump 3 3"},
      {kNone, VK_NUMPAD6, 0, "jump 5 3"},
      {kNone, VK_NUMPAD1, 0, "jump 3 4"},
      {kNone, VK_NUMPAD3, 0, "jump 5 4"},
      {kNone, VK_NUMPAD7, 0, "jump 3 9"},
      {kNone, VK_NUMPAD5, 0, "jump 4 3"},
      {kNone, VK_NUMPAD0, 0, "play 1"},
      {kNone, VK_NUMPAD1, 8, "say Not available here."},
      {kNone, VK_NUMPAD6, 8, "atr 4"},
      {kNone, VK_NUMPAD7, 8, "atr 2"},
      {kNone, VK_NUMPAD0, 8, "atr 8"},  // table span starts right
      {kNone, VK_DIVIDE, 0, "navigate PROGRAM/zel4hlp.html"},
      {kNone, VK_DIVIDE, 8, "say Not available here."},
      {kNone, VK_MULTIPLY, 8, "reading mode 0; say Table mode off."},
      {kDecimal, VK_NUMPAD7, 0, "jump 3 7"},
      {kDecimal, VK_NUMPAD2, 0, "jump 4 2"},
      {kDecimal, VK_NUMPAD6, 0, "jump 6 3"},
      {kDecimal, VK_NUMPAD3, 8, "say Not available here."},
      {kDecimal, VK_MULTIPLY, 0, "jump 5 6"},
      {kDecimal, VK_DIVIDE, 0, "jump 4 6"},
      {kDecimal, VK_NUMPAD0, 0, "status This page has no frames."},
      {kAdd, VK_NUMPAD7, 0, "jump 1 9"},
      {kAdd, VK_NUMPAD3, 0, "jump 7 4"},
      {kAdd, VK_NUMPAD6, 0, "jump 7 3"},
      {kAdd, VK_NUMPAD4, 0, "jump 1 3; play 2"},
      {kAdd, VK_NUMPAD6, 8, "atr 12"},
      {kAdd, VK_MULTIPLY, 0, "send 273 896 0"},
      {kAdd, VK_DIVIDE, 0, "navigate PROGRAM/keyshort.html"},
      {kAdd, VK_DECIMAL, 0, "send 273 57601 0"},
      {kAdd, VK_RETURN, 0, "send 273 835 0"},
      {kEnter, VK_NUMPAD6, 0, "send 273 929 0"},
      {kEnter, VK_NUMPAD4, 0, "send 273 931 0"},
      {kEnter, VK_NUMPAD3, 0, "jump 5 4"},
      {kEnter, VK_MULTIPLY, 0, "send 273 862 0"},
      {kEnter, VK_DECIMAL, 0, "say Not available here."},
      {kNumLock, VK_NUMPAD4, 0, "say Not available here."},
      {kNumLock, VK_NUMPAD8, 0, "say The history list is empty."},
      {kNumLock, VK_NUMPAD5, 0, "say Page"},
      {kCtrlKey, VK_NUMPAD1, 0, "send 273 904 0"},
      {kCtrlKey, VK_NUMPAD8, 8, "roam 0; send 273 911 0"},
      {kCtrlKey, VK_NUMPAD0, 0, "send 273 892 0"},
      {kCtrlKey, VK_DECIMAL, 0, "say Voice language: from the text."},
  };
  for (const auto& c : cases) {
    Fresh(c.mode, true);
    switch (c.prefix) {
      case kDecimal: Pad(VK_DECIMAL); break;
      case kAdd: Pad(VK_ADD); break;
      case kEnter: Pad(VK_RETURN); break;
      case kNumLock: Down(VK_NUMLOCK); break;
      default: break;
    }
    Clear();
    Pad(c.vk, c.prefix == kCtrlKey ? kCtrl : 0);
    std::string did = Did();
    const std::string folder = zelora::test::ProgramDir();
    if (size_t at = did.find(folder); at != std::string::npos) did.replace(at, folder.size(), "PROGRAM");
    EXPECT_EQ(did, c.did) << "prefix " << c.prefix << " key " << c.vk << " mode " << c.mode;
    if (c.prefix == kNumLock) {
      view_->ResetKeyState();  // no restore keystroke: the NumLock state is left to the next case
      Pump();
    }
  }
}

TEST_F(Keys, WithoutKeypadCommandsKeypadKeysSoundTheErrorAndItsArrowsNavigate) {
  Fresh(0, false);
  for (UINT vk : {VK_NUMPAD2, VK_ADD, VK_MULTIPLY, VK_NUMLOCK}) {
    Pad(vk);
    EXPECT_EQ(Did(), "error") << vk;
  }
  Type(VK_DOWN, 0, From::kPad);
  EXPECT_EQ(Did(), "jump 4 3");
  // With keypad commands, the keypad's Down is keypad 2 and the main Down stays the arrow.
  Fresh(0, true);
  Type(VK_DOWN, 0, From::kPad);
  EXPECT_EQ(Did(), "jump 4 4");
  Type(VK_DOWN, 0, From::kMain);
  EXPECT_EQ(Did(), "jump 4 3");
}

TEST_F(Keys, KeysFromThePageActAsTheyCameFromTheKeyboard) {
  // The page reader posts a page key with the key data the page window got.
  Fresh(0, true);
  view_->PostKey(WM_KEYDOWN, VK_DOWN, KeyData(VK_DOWN, From::kPad, false));
  view_->PostKey(WM_KEYUP, VK_DOWN, KeyData(VK_DOWN, From::kPad, true));
  Pump();
  EXPECT_EQ(Did(), "jump 4 4");
  view_->PostKey(WM_KEYDOWN, VK_DOWN, KeyData(VK_DOWN, From::kMain, false));
  view_->PostKey(WM_KEYUP, VK_DOWN, KeyData(VK_DOWN, From::kMain, true));
  Pump();
  EXPECT_EQ(Did(), "jump 4 3");
}

TEST_F(Keys, PrefixesAndSecondPressesLastTheirPeriodOnTheLayerClock) {
  Fresh(0, true);
  Pad(VK_ADD);
  Advance(1900);
  Pad(VK_NUMPAD3);
  EXPECT_EQ(Did(), "jump 7 4");  // Add then 3 within 2000 ms: the last link
  Fresh(0, true);
  Pad(VK_ADD);
  Advance(2100);
  Pad(VK_NUMPAD3);
  EXPECT_EQ(Did(), "jump 5 4");  // after 2000 ms: the next link

  // Keypad 2 twice within 400 ms reads the link and activates it; after 400 ms it reads it again.
  ComPtr<FakeDaxNode> node = zelora::com::Make<FakeDaxNode>();
  Pad(VK_NUMPAD2);
  cursor_.MoveTo(CNodePosition(node.Get(), 0, 0, 0), CLineCursor::kNoNotify | CLineCursor::kNoCheck);
  Advance(300);
  Pad(VK_NUMPAD2);
  const std::string twice = Did();
  EXPECT_EQ(twice.rfind("jump 4 4; events 1052; activate 0", 0), 0u) << twice;
  Pad(VK_NUMPAD2);
  Advance(500);
  Pad(VK_NUMPAD2);
  EXPECT_EQ(Did(), "jump 4 4; jump 4 4");

  // Keypad 5 twice: the current item, then where am I; keypad 8 twice: the word, then word mode off.
  Pad(VK_NUMPAD5);
  Pad(VK_NUMPAD5);
  EXPECT_EQ(Did(), "jump 4 3; show Where: here");
  Fresh(0, true);
  Pad(VK_NUMPAD8);
  Pad(VK_NUMPAD8);
  EXPECT_EQ(Did(), "jump 4 9; say Character mode.");
  Advance(500);
  cursor_.ReleaseDocument();  // the character is the component's to find, not the cursor's
  Pad(VK_NUMPAD8);
  EXPECT_EQ(Did(), "jump 4 8 described");
  EXPECT_EQ(settings_.GetInt(IntSetting::kReadingMode), 0);  // the mode taken for the jump is given back
  // Enter's prefix lasts 400 ms.
  Pad(VK_RETURN);
  Advance(450);
  Pad(VK_NUMPAD6);
  EXPECT_EQ(Did(), "jump 5 3");
}

TEST_F(Keys, NumLockArmsAndGivesTheNumLockStateBackWithAKeystroke) {
  Fresh(0, true);
  history_.selected = "Earlier page";
  history_.url = "http://earlier.example/";
  const bool before = (GetKeyState(VK_NUMLOCK) & 1) != 0;
  // A NumLock tap: the restore keystroke comes back as NumLock input, and the release goes to the selected entry.
  Type(VK_NUMLOCK);
  Pump();
  EXPECT_EQ((GetKeyState(VK_NUMLOCK) & 1) != 0, before);
  EXPECT_EQ(Did(), "navigate http://earlier.example/");
  Type(VK_NUMLOCK);
  Pump();
  EXPECT_EQ(Did(), "send 273 842 0");  // the next tap goes back
  // Held NumLock browses the history; the release then goes to the entry chosen.
  Down(VK_NUMLOCK);
  Pad(VK_NUMPAD7);
  EXPECT_EQ(Did(), "history last; say Earlier page");
  Up(VK_NUMLOCK);
  Pump();
  EXPECT_EQ(Did(), "navigate http://earlier.example/");
  // After Add, the second NumLock press refreshes.
  Pad(VK_ADD);
  Down(VK_NUMLOCK);
  Up(VK_NUMLOCK);
  Pump();
  EXPECT_EQ(Did().rfind("send 273 836 0", 0), 0u);
}

TEST_F(Keys, HeldNumLockBrowsesTheHistoryAndSaysWhereItEnds) {
  const struct {
    const char* selected;
    bool moves;
    UINT vk;
    const char* did;
  } cases[] = {
      {"Home page", true, VK_NUMPAD9, "history first; say Home page"},
      {"Home page", true, VK_MULTIPLY, "history previous; say Home page"},
      {"Home page", false, VK_MULTIPLY, "history previous; say Top of the history list."},
      {"Home page", false, VK_DIVIDE, "history next; say Bottom of the history list."},
      {"", false, VK_DIVIDE, "history next; say The history list is empty."},
      {"", true, VK_NUMPAD7, "history last; say The history list is empty."},
      {"Home page", true, VK_SUBTRACT, "history delete selected; say Home page; say The history list is empty."},
  };
  for (const auto& c : cases) {
    Fresh(0, true);
    history_.selected = c.selected;
    history_.moves = c.moves;
    Down(VK_NUMLOCK);
    Clear();
    Pad(c.vk);
    EXPECT_EQ(Did(), c.did) << c.selected << " " << c.moves << " " << c.vk;
    view_->ResetKeyState();
  }
}

TEST_F(Keys, NumLockAndKeypadEnterTwiceClosesTheFrameAndAnyOtherKeyDisarms) {
  Fresh(0, true);
  Down(VK_NUMLOCK);
  Pad(VK_RETURN);
  EXPECT_EQ(Did(), "say Press Enter again to close the window.");
  Pad(VK_NUMPAD4);
  Pad(VK_RETURN);
  EXPECT_EQ(Did(), "say Not available here.; say Press Enter again to close the window.");
  Pad(VK_RETURN);
  EXPECT_EQ(Did(), "post 16 0 0");
  view_->ResetKeyState();
}

TEST_F(Keys, EnterShowsTheEventMenuAndTheChoiceGoesToTheFrame) {
  Fresh(0, false);
  static std::vector<std::string> items;
  items.clear();
  zelora::win::user::SetMenuChooser([](HMENU menu, UINT, int, int, HWND) -> UINT {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      char text[64] = {};
      GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      items.push_back(text);
    }
    return GetMenuItemID(menu, 1);
  });
  browser_->eventMask = 0x20 | 0x08 | 0x100;
  Type(VK_RETURN, kShift);
  EXPECT_EQ(items, (std::vector<std::string>{"Mouse click", "Double click", "Key press"}));
  const UINT doubleClick = RegisterWindowMessageA("ID_MENU_JSEVENT_MOUSEDBCLICK");
  EXPECT_EQ(Did(), "events 1052; send 273 " + std::to_string(doubleClick) + " 0; show Events of this element");
  // Plain Enter with nothing to activate shows the menu too; without handlers the status line says so.
  browser_->eventMask = 0;
  Type(VK_RETURN);
  const std::string did = Did();
  EXPECT_NE(did.find("status This element has no events."), std::string::npos) << did;
  // A failed collection is silent without Shift.
  browser_->collectResult = E_FAIL;
  Type(VK_RETURN);
  EXPECT_EQ(Did().find("status"), std::string::npos);
}

TEST_F(Keys, TheSettingsMenuTakesTheKeysUntilItCloses) {
  Fresh(2, true);
  Pad(VK_MULTIPLY);
  EXPECT_EQ(settings_.GetInt(IntSetting::kReadingMode), 9);
  Clear();
  Pad(VK_NUMPAD2);  // a key of the menu, not a jump
  EXPECT_EQ(browser_->calls.size(), 0u);
  Pad(VK_MULTIPLY);  // leaves the menu from its top level
  EXPECT_EQ(settings_.GetInt(IntSetting::kReadingMode), 2);
  Clear();
  Pad(VK_NUMPAD6);
  EXPECT_EQ(Did(), "jump 5 3");
}

TEST_F(Keys, KeypadSubtractExportsAddsOrJumpsOverATemporaryFavoritesFolder) {
  const std::string root = zelora::test::TempDir("favorites");
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                            0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "Favorites", 0, REG_SZ, reinterpret_cast<const BYTE*>(root.c_str()),
                 static_cast<DWORD>(root.size() + 1));
  RegCloseKey(key);
  Fresh(0, true);
  frame_.address = "http://page.example/";

  Pad(VK_SUBTRACT);  // plain: the favourites page is written and opened
  const std::string exported = Did();
  EXPECT_NE(exported.find("navigate"), std::string::npos) << exported;
  Pad(VK_ADD);
  Pad(VK_SUBTRACT);  // Add: the page of the address box is added
  EXPECT_TRUE(std::filesystem::exists(root + "/Page.url"));
  Clear();
  Pad(VK_DECIMAL);
  Pad(VK_SUBTRACT);  // Decimal: the next block
  EXPECT_EQ(Did(), "jump 5 1");
  Fresh(8, true);
  Pad(VK_SUBTRACT);
  EXPECT_EQ(Did(), "say Not available here.");
}

TEST_F(Keys, ObjectModeTakesOnlyCtrlTabWhichComesBackToTheText) {
  Fresh(0, false);
  frame_.objectMode = true;
  Type(VK_RIGHT);
  Pad(VK_NUMPAD5);
  EXPECT_EQ(Did(), "");
  settings_.SetBool(BoolSetting::kEmbeddedObjectHasKeys, 1);
  Type(VK_TAB, kCtrl);
  EXPECT_EQ(Did(), "jump 4 3; leave object mode; activate text; reading mode 0");
  EXPECT_EQ(settings_.GetBool(BoolSetting::kEmbeddedObjectHasKeys), 0);
}

// Each frame is named by its own title, never by the frameset page's.
TEST_F(Keys, FrameKeysNameTheFrameAndReadItWhenAsked) {
  browser_->frames.resize(3);
  browser_->pageTitle = u"Frameset page";
  browser_->frames[1].title = u"  Menu  ";
  for (int u = 0; u < 10; ++u) browser_->frames[1].units[u] = {u"m"};
  Fresh(0, true);
  settings_.SetBool(BoolSetting::kReadOnLoad, 0);
  Type(VK_TAB, kCtrl);
  EXPECT_EQ(Did(), "next frame 1; show Frame 2 of 3. Menu");
  settings_.SetBool(BoolSetting::kReadOnLoad, 1);
  Type(VK_TAB, kCtrl | kShift);
  EXPECT_EQ(Did(), "next frame 0; reset first; play 1; show Frame 1 of 3. Page");
  Pad(VK_DECIMAL);
  Pad(VK_NUMPAD0);
  EXPECT_EQ(Did(), "next frame 1; page update");
}

TEST_F(Keys, SpaceReadsOnceWhileRepeatingAndShiftSpaceReadsWhileHeld) {
  Fresh(0, false);
  Down(VK_SPACE);
  zelora::win::user::QueueKeyInput(WM_KEYDOWN, VK_SPACE, (KeyData(VK_SPACE, From::kMain, false) & ~0xFFFF) | 2 | (1 << 30));
  Pump();
  Up(VK_SPACE);
  EXPECT_EQ(Did(), "play 1");
  Type(VK_SPACE, kShift);
  EXPECT_EQ(Did(), "play 1; play 1");  // the release reads again from the position reached
  EXPECT_EQ(settings_.GetBool(BoolSetting::kSpaceReading), 0);
}

TEST_F(Keys, AKeyCapturedForAPageEventIsTheEventsAndTheNextKeyIsDropped) {
  Fresh(0, false);
  reader_->SetPendingKeyEvent(true);
  Type(VK_RIGHT);
  EXPECT_FALSE(reader_->IsPendingKeyEvent());
  Type(VK_RIGHT);
  EXPECT_EQ(Did().find("jump"), std::string::npos);
  Type(VK_RIGHT);
  EXPECT_EQ(Did(), "jump 5 3");
}

// A modifier that went down in the view and up where the view never heard of it (a menu took the release):
// the next key goes by what the keyboard holds, not by the modifier the view last saw.
TEST_F(Keys, AModifierReleasedElsewhereNoLongerCountsAsHeld) {
  for (UINT modifier : {VK_MENU, VK_CONTROL, VK_SHIFT}) {
    Fresh(0, false);
    Down(modifier);
    zelora::win::user::QueueKeyState(modifier, true);
    Pump();
    Clear();
    Type(VK_RIGHT);
    EXPECT_EQ(Did(), "jump 5 3") << "modifier " << modifier;
  }
}

}  // namespace
