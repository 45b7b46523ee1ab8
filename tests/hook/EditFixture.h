// The edit fields of the hook library's tests: "Edit" and "RichEdit20W" windows of this process that answer
// EM_GETSEL, EM_SETSEL and EM_GETPASSWORDCHAR (an ES_PASSWORD field answers '*'), and a fixture in which this
// process plays the reading program, so that every text the library speaks can be read back in order.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "DllInstance.h"
#include "EventRouter.h"
#include "Hook.h"
#include "ResourceUtils.h"
#include "SharedSection.h"
#include "Speech.h"
#include "TestWindows.h"
#include "ZELRegistry.h"
#include "testsupport/Support.h"
#include "win/clipboard.h"
#include "win/controls.h"
#include "win/memory.h"
#include "win/registry.h"
#include "win/text.h"
#include "win/user.h"

namespace hooktest {

struct EditSelection {
  DWORD start = 0, end = 0;
};

inline std::map<HWND, EditSelection>& EditSelections() {
  static std::map<HWND, EditSelection> selections;
  return selections;
}

inline LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case EM_GETSEL: {
      const EditSelection& s = EditSelections()[hwnd];
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = s.start;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = s.end;
      return static_cast<LRESULT>(s.start | (s.end << 16));
    }
    case EM_SETSEL:
      EditSelections()[hwnd] = {static_cast<DWORD>(wParam), static_cast<DWORD>(lParam)};
      return 0;
    case EM_GETPASSWORDCHAR:
      return (GetWindowLongW(hwnd, GWL_STYLE) & ES_PASSWORD) ? u'*' : 0;
    case WM_DESTROY:
      EditSelections().erase(hwnd);
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// One text handed to the reading program: its UTF-16 text (as UTF-8 here) and its event code.
struct Said {
  std::string text;
  int code;
  bool operator==(const Said& other) const { return text == other.text && code == other.code; }
};

inline std::ostream& operator<<(std::ostream& out, const Said& said) {
  return out << "{\"" << said.text << "\", " << said.code << "}";
}

// A text as Said holds it.
inline std::string Ansi(const CWideString& text) { return text.ToUtf8(); }
inline std::string Ansi(const char16_t* text) { return CWideString(text).ToUtf8(); }
// Resource string `id`, which must exist.
inline std::string String(unsigned id) {
  CWideString s = CResourceUtils::LoadString(id);
  EXPECT_FALSE(s.IsEmpty()) << "resource string " << id;
  return s.ToUtf8();
}
// The text block's text as the reading program takes it.
inline std::string WrittenText() { return zelora::win::WideToUtf8(CSharedSection::The().WideText()); }

inline void SetSetting(const char16_t* kind, const char16_t* number, DWORD value) {
  HKEY key = nullptr;
  std::u16string path = std::u16string(u"Software\\Orv\\Zelora 3.04\\Settings\\") + kind;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, number, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
}

// Puts Unicode text on the station's clipboard.
inline void PutOnClipboard(const std::u16string& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(char16_t));
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

class EditFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  }
  void SetUp() override {
    std::memset(CSharedSection::The().Get(), 0, sizeof(TovHookSection));
    CWideString exe(u"/opt/zelora/tests/brisel");
    ASSERT_TRUE(AttachProcess(nullptr, &exe));
    for (const char16_t* cls : {u"Edit", u"RichEdit20W", u"RichEdit50W"}) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = EditProc;
      wc.lpszClassName = cls;
      RegisterClassW(&wc);
    }
    RegisterClasses({u"HookPlain"});
    reader_ = CreateWindowExW(0, u"Static", u"reader", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    dialog_ = MakeWindow(u"HookPlain", u"Dialog", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(reader_ && dialog_);
    Record().hwndReader = CSharedSection::FromWindow(reader_);
    Record().bMode = 0;
  }
  void TearDown() override {
    CEventRouter::The().RemoveAll();
    DestroyWindow(dialog_);
    DestroyWindow(reader_);
    DetachProcess(false);
  }

  static TovSharedRecord& Record() { return *CSharedSection::The().Record(); }

  // An edit field of the dialog with its text and selection.
  HWND MakeEdit(const char16_t* cls, const char16_t* text, DWORD style = 0) {
    HWND edit = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 24, dialog_, nullptr,
                                nullptr, nullptr);
    EXPECT_TRUE(edit);
    return edit;
  }
  static void Select(HWND edit, DWORD start, DWORD end) { EditSelections()[edit] = {start, end}; }
  static void SetText(HWND edit, const char16_t* text, DWORD caret) {
    SetWindowTextW(edit, text);
    Select(edit, caret, caret);
  }

  // The texts spoken since the last call, in order; a text held back until the reading program finished the
  // one before it is let out as the reading program's notice would.
  std::vector<Said> Spoken() {
    std::vector<Said> said;
    auto take = [&] {
      bool posted = false;
      MSG msg;
      while (PeekMessageW(&msg, reader_, 0, 0, PM_REMOVE)) {
        if (msg.message != TovMessages::The().nWmReport) continue;
        if (msg.wParam == 0x10000) posted = true;
        else if (msg.lParam == AC_STOP) said.push_back({"<stop>", 0});
      }
      if (posted) said.push_back({WrittenText(), Record().nEventCode});
    };
    CSpeech& speech = CDllInstance::The().GetSpeech();
    take();
    while (speech.HasPending()) {
      speech.FlushPending();
      take();
    }
    Record().bNotifyWhenDone = 0;  // the reading program has spoken everything
    return said;
  }

  HWND reader_ = nullptr;
  HWND dialog_ = nullptr;
};

}  // namespace hooktest
