// CStatusView: the status pane below the other panes, a read-only rich-edit view that shows what the
// announcer sends on its status and speak-and-show channels, in the normal-text display class (or the
// system's font and colours).
#pragma once

#include "mfc/Controls.h"
#include "mfc/String.h"
#include "speech_services/lines/LineListOutput.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSettings;
class IReaderFrame;

class CStatusView : public CRichEditView, public ILineListOutput {
  DECLARE_DYNCREATE(CStatusView)
 public:
  CStatusView();
  ~CStatusView() override;

  // ILineListOutput: a non-empty list replaces the shown text, an appended list adds to it.
  void SetLines(CLineList* lines) override;
  void AppendLines(CLineList* lines) override;
  void Stop() override {}

  // Applies the character format and background of the status line.
  virtual void ShowText();

  void OnInitialUpdate() override;
  // Settings to use before the first update (the frame's otherwise).
  void SetSettings(CSettings* settings) { pSettings_ = settings; }
  const CString& GetShownText() const { return shown_; }
  const CHARFORMAT2& GetAppliedFormat() const { return format_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnSetFocus(CWnd* old);
  void OnKillFocus(CWnd* now);
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  IReaderFrame* Frame() const;
  CSettings* Settings();

  CString shown_;
  CSettings* pSettings_ = nullptr;
  CHARFORMAT2 format_{};
};

ZELORA_API_END
