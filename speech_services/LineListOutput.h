// ILineListOutput: a consumer of line lists (the speech output manager, the reading cursor and the views).
// A list handed over stays the caller's unless the output says otherwise.
#pragma once

#include "speech_services/LineList.h"
#include "speech_services/NodePosition.h"

class ILineListOutput {
 public:
  virtual ~ILineListOutput() = default;
  virtual void SetLines(CLineList* lines) = 0;
  virtual void AppendLines(CLineList* lines) { SetLines(lines); }
  virtual void Stop() = 0;
  virtual void SetPosition(CNodePosition position) { (void)position; }
};
