// CAccesskeyIndex: the page's access keys. Several elements may share a key; Find then gives them in turn, by a
// cycle position kept per key (flags: bit 0 wraps around at either end, bit 1 cycles backwards).
#pragma once

#include <map>

#include "dax/document/NodeIndex.h"

class CAccesskeyIndex : public CNodeIndex {
 public:
  enum Flags : long { kWrap = 1, kBackwards = 2 };

  bool Find(const CDaxString& key, CNodeOrdinal*& entry) override;
  void Insert(const CDaxString& key, std::unique_ptr<CNodeOrdinal> ordinal) override;
  void Clear() override;
  bool First() override;

  void SetFlags(long flags) { flags_ = flags; }
  long GetFlags() const { return flags_; }
  void SetCyclePosition(const CDaxString& key, long position) { cycle_[key.ToWide()] = position; }

 private:
  std::map<std::u16string, long> cycle_;
  long flags_ = 0;
};
