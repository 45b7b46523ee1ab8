// What the frame's command tests share: one browser window for the whole program (FrameHost), the texts its
// announcer speaks and shows, and the sounds and message boxes it asks for. PlaySoundA and MessageBoxA are
// defined here, in the test program, which exports its symbols: the libraries' calls reach these recorders.
// Include it from one source of a test program.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FrameHost.h"
#include "browser/reader/Announcer.h"
#include "browser/shell/frame/MainFrame.h"
#include "com/ptr.h"
#include "dax/com/OrvDaxLib.h"
#include "media/sound.h"
#include "speech_services/lines/LineList.h"
#include "speech_services/lines/LineListOutput.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/RecordedLines.h"
#include "win/display.h"

namespace zelora::test {

inline std::vector<std::string>& PlayedSounds() {
  static std::vector<std::string> sounds;
  return sounds;
}
inline std::vector<std::string>& ShownBoxes() {
  static std::vector<std::string> boxes;
  return boxes;
}

// What one channel of the announcer was given, as "text"; a flush first adds "|".
class ChannelRecorder : public zelora::test::RecordedLines {
 public:
  ChannelRecorder() : RecordedLines(true) {}
};

inline std::string Text(UINT id) { return LoadResString(id); }
inline std::string Text(UINT id, std::initializer_list<std::string> inserts) {
  return FormatResText(LoadResString(id), inserts);
}

class FrameCommandTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    attached_ = false;
    host_ = new FrameHost();
  }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(host_ && host_->Ready());
    frame = host_->Frame();
    settings = frame->GetSettings();
    browser = frame->browser_;
    if (!attached_) {
      attached_ = true;
      frame->GetAnnouncer()->AddSpeakOutput(&Speak());
      frame->GetAnnouncer()->AddShowOutput(&Show());
    }
    Clear();
  }

  // Forgets what was spoken, shown, played and boxed so far.
  void Clear() {
    Speak().lines.clear();
    Show().lines.clear();
    PlayedSounds().clear();
    ShownBoxes().clear();
  }
  static ChannelRecorder& Speak() {
    static ChannelRecorder recorder;
    return recorder;
  }
  static ChannelRecorder& Show() {
    static ChannelRecorder recorder;
    return recorder;
  }
  int ErrorSounds() const {
    int n = 0;
    for (const std::string& s : PlayedSounds()) {
      if (s.size() >= 12 && s.compare(s.size() - 12, 12, "zelerror.wav") == 0) ++n;
    }
    return n;
  }

  // Loads a page of tests/fixtures/shell/commands and waits until the component has its documents.
  void Load(const std::string& page, int frames = 1) {
    host_->Navigate(FrameHost::PageUrl("shell/commands/" + page));
    ASSERT_TRUE(host_->PumpUntil([&] { return FrameCount() >= frames && HasDocument(); })) << page;
    host_->Pump(50);
    Clear();
  }
  int FrameCount() const {
    zelora::com::ComPtr<IDispatch> quick;
    if (FAILED(browser->get_QuickSummary(quick.Out())) || !quick) return 0;
    zelora::com::ComPtr<IDaxDocumentSummary> summary = quick.As<IDaxDocumentSummary>();
    LONG frames = 0;
    return summary && SUCCEEDED(summary->get_Frames(&frames)) ? static_cast<int>(frames) : 0;
  }
  bool HasDocument() const {
    zelora::com::ComPtr<IDispatch> document;
    return SUCCEEDED(browser->get_DaxDocument(document.Out())) && document;
  }
  void Pump(int ms = 30) { host_->Pump(ms); }

  static FrameHost* host_;
  static bool attached_;
  CMainFrame* frame = nullptr;
  CSettings* settings = nullptr;
  IDaxBrowser* browser = nullptr;
};

inline FrameHost* FrameCommandTest::host_ = nullptr;
inline bool FrameCommandTest::attached_ = false;

}  // namespace zelora::test

BOOL PlaySoundA(LPCSTR sound, HMODULE, DWORD) {
  zelora::test::PlayedSounds().push_back(sound ? sound : "");
  return TRUE;
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR, UINT type) {
  zelora::test::ShownBoxes().push_back(text ? text : "");
  return zelora::win::user::DefaultMessageBoxButton(type);
}
