// CPdfReader: the reader of the PDF viewer's document views. It announces the view and the focused object,
// reads a page on from its top, one object per finished notice, when a page is shown or changes, reads from
// or up to the reading position on request, offers the reading mode in which the arrow keys move through the
// document's objects, words and characters, builds the links list, and hands everything inside a writable form
// field to the text navigator (CPdfEditReader). Its times run on the process clock.
#pragma once

#include <cstdint>
#include <memory>

#include "Accessible.h"
#include "Reader.h"
#include "WideString.h"
#include "win/types.h"

class CMsaaWalker;
class CPdfMsaaWalker;

class CPdfReader : public CReader {
 public:
  // View kinds.
  static constexpr int kViewOther = 0;
  static constexpr int kViewPage = 1;
  static constexpr int kViewOverview = 2;
  static constexpr int kViewTask = 3;
  static constexpr int kViewUnsettled = 5;
  // The page timer of the view window: the first or last page was already shown when no page turn follows.
  static constexpr UINT_PTR kPageTimerId = 20145;
  static constexpr UINT kPageTimerMs = 250;

  // Where continuous reading starts and stops.
  enum class ReadKind { kWholePage, kTopToPosition, kPositionToEnd };

  explicit CPdfReader(HWND window);
  ~CPdfReader() override;

  int ToggleMode(const CAccessible& object) override;
  void OnEvent(const CAccessible& object, DWORD event) override;
  bool OnMessage(const CAccessible& object, DWORD event, CEditObserver* observer) override;
  void Read(const CAccessible& object, HookCommand code, bool listItems) override;
  CWideString GetObjectText(const CAccessible& object, int* initialIndex) override;
  CWideString DescribeControl(const CAccessible& object) override;
  using CReader::OnRequest;
  virtual void OnRequest(const CAccessible& object, int code, LPARAM data);
  virtual void OnWindowMessage(const CAccessible& object, UINT message, WPARAM wParam, LPARAM lParam);

  HWND GetWindowHandle() const { return window_; }
  int GetViewKind() const { return viewKind_; }
  bool IsReading() const { return static_cast<bool>(readingWalker_); }

  CWideString GetViewAnnouncement(const CAccessible& object);
  static bool IsInTaskView(const CAccessible& object);
  CWideString ComposeWalkerText(CPdfMsaaWalker& walker);
  void ReadFrom(const CAccessible& object, ReadKind kind, bool shownOnly);
  void ReadOn(bool interrupt, bool shownOnly);
  void ReleaseReadingWalker();

  // The view kind of the last focus event any PDF reader of the process handled (tests start afresh).
  static void ResetProcessValues();

 private:
  void OnFocus(const CAccessible& object);
  void OnValueChange(const CAccessible& object);
  bool IsCaretInEditableText();
  bool UsesPdfWalker() const { return viewKind_ == kViewPage || viewKind_ == kViewOverview; }
  void RefreshRoot();
  void StartPageTimer();
  void DoLinkRequest(const CAccessible& object, int line, HookCommand code);
  static CWideString ComposeLinkEntry(const CAccessible& object);

  HWND window_;
  CAccessible root_;
  HookCommand lastCode_ = HookCommand::kNone;
  int viewKind_ = kViewUnsettled;
  std::int64_t viewChangeTime_;
  std::int64_t pageSwitchTime_;
  std::int64_t quietUntil_ = 0;
  UINT_PTR pageTimer_ = 0;
  std::unique_ptr<CPdfMsaaWalker> readingWalker_;
  CAccessible stopObject_;
  // Continuous reading asked for a finished notice and waits for it; other notices are not its own.
  bool awaitingNotice_ = false;
};
