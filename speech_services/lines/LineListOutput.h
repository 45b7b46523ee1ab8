// ILineListOutput: a consumer of line lists (the speech output manager, the reading cursor and the views).
// A list handed over stays the caller's unless the output says otherwise. A list given to AppendLines lives for
// the call only; one given to SetLines may be kept (held, CLineListHold) until its owner calls ReleaseLines
// with it, which it does before the list goes.
#pragma once

#include "speech_services/lines/LineList.h"
#include "speech_services/lines/NodePosition.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class ILineListOutput {
 public:
  virtual ~ILineListOutput() = default;
  virtual void SetLines(CLineList* lines) = 0;
  virtual void AppendLines(CLineList* lines) { SetLines(lines); }
  virtual void Stop() = 0;
  virtual void SetPosition(CNodePosition position) { (void)position; }
  // The list is about to go: an output that holds it lets go.
  virtual void ReleaseLines(CLineList* lines) { (void)lines; }
};

ZELORA_API_END
