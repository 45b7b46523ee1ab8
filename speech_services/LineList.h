// CLineList: an ordered list of line records that owns them.
#pragma once

#include <deque>

#include "speech_services/LineRecord.h"

class CLineList {
 public:
  CLineList() = default;
  // One page line per packet of the collection, in its language.
  explicit CLineList(IDaxPacketCollection* packets);
  virtual ~CLineList() { Clear(); }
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

 private:
  std::deque<CLineRecord*> records_;
};
