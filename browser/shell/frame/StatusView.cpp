// The status pane: the announcer's status and speak-and-show lines as plain text, its own pane-size recording.
#include "browser/shell/frame/StatusView.h"

#include <cstring>

#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/ReaderPorts.h"
#include "browser/reader/SystemCharFormat.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "win/display.h"
#include "win/keys.h"
#include "zelres/StringIds.h"

IMPLEMENT_DYNCREATE(CStatusView, CRichEditView)

BEGIN_MESSAGE_MAP(CStatusView, CRichEditView)
  ON_WM_KEYDOWN()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_SIZE()
END_MESSAGE_MAP()

CStatusView::CStatusView() { format_.cbSize = sizeof(format_); }

CStatusView::~CStatusView() = default;

IReaderFrame* CStatusView::Frame() const { return dynamic_cast<IReaderFrame*>(GetParentFrame()); }

CSettings* CStatusView::Settings() {
  if (!pSettings_)
    if (IReaderFrame* frame = Frame()) pSettings_ = frame->GetReaderParts().settings;
  return pSettings_;
}

void CStatusView::SetLines(CLineList* lines) {
  if (!lines || lines->GetCount() == 0) return;
  CString text;
  for (int i = 0; i < lines->GetCount(); ++i) text += lines->GetAt(i)->ShownText().c_str();
  shown_ = text;
  if (m_hWnd) SetWindowText(shown_);
}

void CStatusView::AppendLines(CLineList* lines) {
  if (!lines) return;
  for (int i = 0; i < lines->GetCount(); ++i) shown_ += lines->GetAt(i)->ShownText().c_str();
  if (m_hWnd) SetWindowText(shown_);
}

void CStatusView::ShowText() {
  CSettings* settings = Settings();
  if (!settings || !m_hWnd) return;
  CRichEditCtrl& edit = GetRichEditCtrl();
  CHARFORMAT2 format{};
  if (settings->GetBool(BoolSetting::kSystemColours) && SystemCharFormat(&format)) {
    edit.SetBackgroundColor(TRUE, 0);
  } else {
    ClassCharFormat(settings, DisplayClass::kNormalText, &format);
    edit.SetBackgroundColor(FALSE, RGB(settings->GetInt(IntSetting::kBackgroundRed) & 0xFF,
                                       settings->GetInt(IntSetting::kBackgroundRed + 1) & 0xFF,
                                       settings->GetInt(IntSetting::kBackgroundRed + 2) & 0xFF));
  }
  format_ = format;
  edit.SetDefaultCharFormat(format_);
}

void CStatusView::OnInitialUpdate() {
  CRichEditView::OnInitialUpdate();
  Settings();
  GetRichEditCtrl().SetReadOnly(TRUE);
  ShowText();
  SetWindowText(LoadResString(StringId::kStatusPane).c_str());
}

void CStatusView::OnKeyDown(UINT key, UINT, UINT) {
  if (key == VK_CONTROL) {
    if (IReaderFrame* frame = Frame())
      if (CLineCursor* cursor = frame->GetReaderParts().cursor) cursor->Stop();
    return;
  }
  Default();
}

void CStatusView::OnSetFocus(CWnd* old) {
  CRichEditView::OnSetFocus(old);
  IReaderFrame* frame = Frame();
  if (!frame) return;
  frame->AnnounceActivePane();
  if (CAnnouncer* announcer = frame->GetReaderParts().announcer) announcer->Speak(shown_, /*flush=*/false);
}

void CStatusView::OnKillFocus(CWnd*) { Default(); }

void CStatusView::OnSize(UINT, int, int cy) {
  Default();
  IReaderFrame* frame = Frame();
  CSettings* settings = Settings();
  ReaderPaneSizing* sizing = frame ? frame->GetPaneSizing() : nullptr;
  if (!sizing || !settings || sizing->layoutPending) return;
  const int old = settings->GetInt(IntSetting::kStatusHeight);
  settings->SetInt(IntSetting::kStatusHeightCopy, old);
  if (settings->GetBool(BoolSetting::kStatusPaneShown)) {
    ReaderPaneFlags& status = sizing->status;
    if (status.recording != 2) {
      if (cy == 0) {
        sizing->statusCancelling = true;
      } else if (!(status.sizeRecorded && status.usePrevious)) {
        settings->SetInt(IntSetting::kPreviousStatusHeight, old);
        settings->SetInt(IntSetting::kStatusHeight, cy);
        status.usePrevious = true;
        status.recording = 2;
      }
    }
    status.sizeRecorded = false;
    settings->SetInt(IntSetting::kStatusViewSizeType, sizing->lastSizeType);
  }
  settings->Save();
}

LRESULT CStatusView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (IReaderFrame* frame = Frame())
    if (ReaderPaneSizing* sizing = frame->GetPaneSizing()) {
      int& recording = sizing->status.recording;
      if (sizing->userSizing || sizing->maximised || sizing->restoredAfterMaximised) recording = 2;
      else if (recording != 2) recording = 0;
    }
  return CRichEditView::WindowProc(message, wParam, lParam);
}
