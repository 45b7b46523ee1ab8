// IHistoryFrame: what the history pane asks of the main frame that holds it. The frame implements it; the view
// finds it as its parent frame at its first update.
#pragma once

#include "mfc/String.h"
#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CAnnouncer;
class CSettings;

// The frame's size-recording fields of the history pane.
struct CHistoryPaneSizing {
  int recordingState = 0;  // 1 after a layout pass; the view sets 2 or 0
  bool usePreviousSize = false;
  bool sizeRecorded = false;
};

class IHistoryFrame {
 public:
  virtual ~IHistoryFrame() = default;

  // The frame's settings store and announcer (both live as long as the frame).
  virtual CSettings* GetSettings() = 0;
  virtual CAnnouncer* GetAnnouncer() = 0;
  // The status bar's text.
  virtual void SetStatusText(const CString& text) = 0;
  // Whether the history view is the frame's active view.
  virtual bool IsHistoryActive() = 0;
  // Stops reading (the reading cursor's stop).
  virtual void StopReading() = 0;
  // Lets the graphics view navigate to an address.
  virtual void Navigate(const CString& address) = 0;
  // Announces the active pane (called when the view gets the focus).
  virtual void AnnounceActivePane() = 0;
  // A message box with `type` (MB_YESNOCANCEL ...); the button chosen (IDYES ...).
  virtual int Ask(const CString& text, UINT type) = 0;

  // Pane sizes: whether the frame is still creating or laying out its panes, whether the window is being
  // sized by the user, is maximised or was restored after being maximised, and the history pane's fields.
  virtual bool IsLayoutPending() = 0;
  virtual bool IsSizingOrMaximised() = 0;
  virtual CHistoryPaneSizing* GetHistorySizing() = 0;
};

ZELORA_API_END
