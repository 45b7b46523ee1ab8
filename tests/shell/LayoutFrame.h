// A main frame for the layout, pane, Favorites and message tests: the real CMainFrame with its three
// splitters holding plain views (no page, no text view), no bars (so the bars' height is 100), a menu with
// the View submenu (3) and the Favorites submenu (5, three fixed items), and an announcer whose speech the
// test reads. It records the addresses it is asked to navigate to and the status texts it shows.
#pragma once

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "DesktopReaderStandIn.h"
#include "browser/reader/Announcer.h"
#include "browser/shell/frame/MainFrame.h"
#include "browser/shell/frame/MainSplitter.h"
#include "speech_services/lines/LineList.h"
#include "speech_services/lines/LineListOutput.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/QtApp.h"

namespace zelora::test {

inline std::string Res(UINT id) { return LoadResString(id); }

// The texts given to one channel of the announcer.
class HeardLines : public ILineListOutput {
 public:
  std::vector<std::string> said;
  void SetLines(CLineList* lines) override {
    std::string text;
    for (int i = 0; lines && i < lines->GetCount(); ++i) {
      const CLineRecord* r = lines->GetAt(i);
      const std::string& t = r->GetText();
      text += r->length < 0 ? t.substr(static_cast<size_t>(r->start))
                            : t.substr(static_cast<size_t>(r->start), static_cast<size_t>(r->length));
    }
    said.push_back(text);
  }
  void Stop() override {}
  bool Heard(const std::string& text) const {
    for (const auto& s : said)
      if (s == text) return true;
    return false;
  }
};

class CPaneStub : public CView {
  DECLARE_DYNCREATE(CPaneStub)
};
IMPLEMENT_DYNCREATE(CPaneStub, CView)

class CLayoutFrame : private DesktopReaderStandIn, public CMainFrame {
 public:
  CLayoutFrame() {
    if (!pSettings_) {
      pSettings_ = new CSettings();
      ownSettings_ = true;
    }
    if (!announcer_) {
      announcer_ = new CAnnouncer();
      ownAnnouncer_ = true;
    }
    announcer_->AddSpeakOutput(&heard);
    announcer_->AddShowOutput(&shown);
  }
  ~CLayoutFrame() override {
    if (ownAnnouncer_) {
      delete announcer_;
      announcer_ = nullptr;
    }
    if (ownSettings_) {
      delete pSettings_;
      pSettings_ = nullptr;
    }
  }

  // Makes the window at (0, 0) with the given size.
  bool Make(int width, int height) {
    if (!Create(nullptr, "Layout", WS_OVERLAPPEDWINDOW, CRect(0, 0, width, height))) return false;
    CWnd::MoveWindow(0, 0, width, height, TRUE);
    return true;
  }

  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* context) override {
    statusSplitter_ = new CMainSplitter;
    historySplitter_ = new CMainSplitter;
    textGraphicsSplitter_ = new CMainSplitter;
    if (!statusSplitter_->CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
    if (!historySplitter_->CreateStatic(statusSplitter_, 1, 2, WS_CHILD | WS_VISIBLE,
                                          static_cast<UINT>(statusSplitter_->IdFromRowCol(0, 0))))
      return FALSE;
    if (!textGraphicsSplitter_->CreateStatic(historySplitter_, 2, 1, WS_CHILD | WS_VISIBLE,
                                               static_cast<UINT>(historySplitter_->IdFromRowCol(0, 1))))
      return FALSE;
    const CRuntimeClass* stub = RUNTIME_CLASS(CPaneStub);
    statusSplitter_->CreateView(1, 0, stub, CSize(756, 47), context);
    historySplitter_->CreateView(0, 0, stub, CSize(97, 344), context);
    textGraphicsSplitter_->CreateView(0, 0, stub, CSize(654, 87), context);
    textGraphicsSplitter_->CreateView(1, 0, stub, CSize(654, 257), context);
    // The menu: five pop-ups before the Favorites menu; the View menu (3) holds the pane toggles.
    menu_.CreateMenu();
    for (int i = 0; i < 6; ++i) {
      CMenu popup;
      popup.CreatePopupMenu();
      if (i == 3)
        for (UINT id : {852u, 970u, 853u, 897u}) popup.AppendMenu(MF_STRING, id, "pane");
      if (i == 5)
        for (UINT id : {935u, 936u, 0u}) popup.AppendMenu(id ? MF_STRING : MF_SEPARATOR, id, "fixed");
      menu_.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), i == 3 ? "&View" : "menu");
    }
    panesCreated_ = true;
    return TRUE;
  }

  void Navigate(const CString& address) override { navigated.push_back(static_cast<const char*>(address)); }
  void SetStatusText(const CString& text) override { status = static_cast<const char*>(text); }

  bool Checked(UINT id) {
    return (menu_.GetSubMenu(3)->GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0;
  }
  int Row(CSplitterWnd* splitter, int row) {
    int current = 0, min = 0;
    splitter->GetRowInfo(row, current, min);
    return current;
  }
  int Column(CSplitterWnd* splitter, int col) {
    int current = 0, min = 0;
    splitter->GetColumnInfo(col, current, min);
    return current;
  }
  CSettings& S() { return *pSettings_; }

  HeardLines heard, shown;
  std::vector<std::string> navigated;
  std::string status;

 protected:
  int OnCreate(LPCREATESTRUCT cs) { return CFrameWnd::OnCreate(cs); }
  DECLARE_MESSAGE_MAP()

 private:
  bool ownSettings_ = false;
  bool ownAnnouncer_ = false;
};

BEGIN_MESSAGE_MAP(CLayoutFrame, CMainFrame)
  ON_WM_CREATE()
END_MESSAGE_MAP()

}  // namespace zelora::test
