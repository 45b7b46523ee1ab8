// The reader's ports for programs that run the page reader without the browser's windows (read-page, the reader's
// benchmark): the frame and the text view do nothing; the graphics view keeps the run timer's due time.
#pragma once

#include <chrono>

#include "browser/reader/ReaderPorts.h"
#include "win/display.h"

namespace zelora::reader_tools {

class QuietFrame : public IReaderFrame {
 public:
  void PostFrameMessage(UINT, WPARAM, LPARAM) override {}
  bool IsObjectMode() override { return false; }
  HWND LeaveObjectMode() override { return nullptr; }
  void EnterObjectMode(HWND) override {}
  void SetReadingMode(int) override {}
  void GetWindowRect(RECT* r) override { *r = RECT{0, 0, 800, 600}; }
  void MoveWindow(int, int) override {}
  void GetWorkArea(RECT* r) override { *r = RECT{0, 0, 1024, 768}; }
  void RecalcLayout() override {}
  void ResizePanes(int, int) override {}
  void ActivateTextView() override {}
  void ActivateGraphicsView() override {}
  INT_PTR RunFieldEntryDialog(IDaxNode*, CSettings*) override { return IDCANCEL; }
  CString GetAddressText() override { return CString(); }
  void RebuildFavoritesMenu() override {}
  bool Confirm(const CString&) override { return false; }
  ReaderParts GetReaderParts() override { return ReaderParts(); }
  LRESULT SendFrameMessage(UINT, WPARAM, LPARAM) override { return 0; }
  void AnnounceActivePane() override {}
  ReaderPaneSizing* GetPaneSizing() override { return &sizing; }

  ReaderPaneSizing sizing;
};

class QuietGraphicsView : public IReaderGraphicsView {
 public:
  bool timerSet = false;
  std::chrono::steady_clock::time_point due;
  bool newDocuments = false;

  void PostNewAddress(const CString&) override { newDocuments = true; }
  void SetRunTimer(UINT ms) override {
    timerSet = true;
    due = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  }
  void ScreenToClient(POINT*) override {}
  void GetWindowRect(RECT* r) override { *r = RECT{0, 0, 800, 400}; }
  void SetWindowSize(int, int) override {}
  void Navigate(const CString&) override {}
};

class QuietTextView : public IReaderTextView {
 public:
  CSettings* settings = nullptr;
  IDaxBrowser* browser = nullptr;
  bool reading = false;  // what IsReadingContinuously answers

  CSettings* GetSettings() override { return settings; }
  IDaxBrowser* GetBrowser() override { return browser; }
  void PostKey(UINT, WPARAM, LPARAM) override {}
  bool IsReadingContinuously() override { return reading; }
  void Render(CLineList*) override {}
  void SelectAll() override {}
  void Clear() override {}
  void Print() override {}
  void SaveAs() override {}
  void DropLines() override {}
};

}  // namespace zelora::reader_tools
