// CPageSummary: a plain copy of the component's document summary, which can be added up over frames.
#pragma once

#include "com/com.h"
#include "dax/com/OrvDaxLib.h"
#include "mfc/String.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CPageSummary {
 public:
  // The empty summary: no title, all counts 0, no parent frame (-1).
  CPageSummary() = default;
  // Read from the component's summary (an IDaxDocumentSummary); a null or foreign object gives the empty one.
  explicit CPageSummary(IDispatch* summary);
  virtual ~CPageSummary() = default;

  // The summary of the component's current document: the frame being read on a frameset page (its title is
  // the frame's own), the page itself otherwise. The empty summary when there is none.
  static CPageSummary OfCurrentDocument(IDaxBrowser* browser);

  // Adds the other summary's counts; the title and the parent frame stay.
  void Add(const CPageSummary& other);

  CString Title;
  int Frames = 0;
  int ParentFrame = -1;
  int Links = 0;
  int Items = 0;
  int Forms = 0;
  int Controls = 0;
  int Tables = 0;
  int Headers = 0;
};

ZELORA_API_END
