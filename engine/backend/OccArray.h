// COccArray: per waveform stem (numbered from 1) the offset of the first occurrence read from its occurrence
// file. Slots 1..n are the base part in the voice arena; slots above n are the local part, made at run time.
#pragma once

#include <cstdint>
#include <vector>

#include "VoiceArena.h"

namespace zelora::engine {

class COccArray {
 public:
  // 0 fresh (zeroed), 1 from an image read back, 2 failure.
  int Init(CVoiceArena& arena, int count, const char* blockName);
  int BaseCount() const { return base_; }
  int Total() const { return base_ + static_cast<int>(local_.size()); }
  // The slot of a stem (null for none, and for the read-only slots of an image).
  uint32_t* Slot(int stem);
  uint32_t Item(int stem) const;
  // 0, or 1 when memory runs out (logged). A total equal to the base count frees the local part.
  int resizeOccInfoArray(int total);
  // Cuts each file list where the next occurrence's number is not the current one's plus one.
  void CutLinks();

 private:
  CVoiceArena* arena_ = nullptr;
  uint32_t block_ = 0;
  int base_ = 0;
  std::vector<uint32_t> local_;
};

}  // namespace zelora::engine
