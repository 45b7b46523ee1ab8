// CLineList: an ordered list of line records that owns them.
//
// Who may keep a list: its owner (the reading cursor for the page's lines, the announcer for its channels, the
// caller for any other list). An output that keeps a list it was given past the call holds it (CLineListHold)
// and lets go when the owner tells it the list goes (ILineListOutput::ReleaseLines); a list that goes while an
// output still holds it is a programming error, and its destructor stops the process there, before a dangling
// pointer can be read.
#pragma once

#include <deque>

#include "speech_services/lines/LineRecord.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CLineList {
 public:
  CLineList() = default;
  // One page line per packet of the collection, in its language.
  explicit CLineList(IDaxPacketCollection* packets);
  virtual ~CLineList();
  CLineList(const CLineList&) = delete;
  CLineList& operator=(const CLineList&) = delete;

  int GetCount() const { return static_cast<int>(records_.size()); }
  CLineRecord* GetAt(int index) const {
    return index >= 0 && index < GetCount() ? records_[static_cast<size_t>(index)] : nullptr;
  }
  // Takes over the record.
  void Add(CLineRecord* record) { records_.push_back(record); }
  void Clear();
  // Moves every record of the other list to the end of this one.
  void Append(CLineList* other);
  // The index of the first page line whose packet's node is `node` (by identity), searching from `first` to
  // the end and then from the start; -1 when there is none or `first` is not below the count.
  int FindPacket(IDispatch* node, int first) const;

  // The outputs that hold the list (see CLineListHold).
  void Hold() { ++holds_; }
  void Unhold();
  int GetHolds() const { return holds_; }

 private:
  std::deque<CLineRecord*> records_;
  int holds_ = 0;
};

ZELORA_API_END
