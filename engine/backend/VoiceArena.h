// CVoiceArena: where the voice database lives, so that its records can refer to each other by 32-bit offsets
// from one start: the image being built (the image is then the arena as it stands), the image read back (used
// in place, read-only), or, when no image is involved, a reservation of address space of its own that is
// touched only as far as it is used. Offset 0 is never a record, so 0 means "none".
//
// Records added at run time (recorded phrases loaded for a sentence or for good) need writable memory also when
// the voice is an image read back: the overlay, a reservation of its own whose offsets continue after the
// image's, so that a reference is an offset whichever part it names. Without an image the arena itself grows.
// A position taken with mark() can be returned to with release(), which frees (and zeroes) every block handed
// out since: temporary records are always the last ones added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace zelora::engine {

class CVandrelInst;

class CVoiceArena {
 public:
  enum class Mode { kNone, kOwn, kBuild, kImage };
  static constexpr size_t kOwnReservation = size_t{1} << 30;
  static constexpr size_t kOverlayReservation = size_t{1} << 30;

  CVoiceArena() = default;
  ~CVoiceArena();
  CVoiceArena(const CVoiceArena&) = delete;
  CVoiceArena& operator=(const CVoiceArena&) = delete;

  // Chooses the arena from the instance's voice memory: an image being built, an image read back, else its own.
  bool Open(CVandrelInst& owner);
  Mode CurrentMode() const { return mode_; }
  bool ReadOnly() const { return mode_ == Mode::kImage; }
  // Whether the record at `offset` may be written (the image read back never is; its overlay is).
  bool Writable(uint32_t offset) const { return offset != 0 && (mode_ != Mode::kImage || (ov_ && offset >= ovStart_)); }

  // A zeroed block of count x size bytes (named blocks can be found again in an image): 0 fresh, 1 from the
  // image read back, 2 failure.
  int Block(size_t count, size_t size, const char* name, uint32_t* offset);

  // A zeroed block of writable memory for records added at run time (the overlay of an image read back, else
  // the arena itself): 0, or 2 when the arena is being built into an image or memory runs out.
  int RuntimeBlock(size_t count, size_t size, uint32_t* offset);
  // The position to return to with release(); release() frees and zeroes every run-time block handed out since.
  uint64_t Mark() const { return ov_ ? ovUsed_ : used_; }
  void Release(uint64_t position);

  // The record of `count` elements of T at `offset`, or null (0, or reaching past what the arena holds).
  template <class T>
  T* At(uint32_t offset, uint64_t count = 1) const {
    if (offset == 0) return nullptr;
    if (offset < used_) return count > (used_ - offset) / sizeof(T) ? nullptr : reinterpret_cast<T*>(base_ + offset);
    if (!ov_ || offset < ovStart_ || offset - ovStart_ >= ovUsed_ || count > (ovUsed_ - (offset - ovStart_)) / sizeof(T)) {
      return nullptr;
    }
    return reinterpret_cast<T*>(ov_ + (offset - ovStart_));
  }
  uint32_t OffsetOf(const void* p) const {
    if (!p) return 0;
    const uint8_t* b = static_cast<const uint8_t*>(p);
    if (ov_ && b >= ov_ && b < ov_ + kOverlayReservation) return static_cast<uint32_t>(ovStart_ + (b - ov_));
    return static_cast<uint32_t>(b - base_);
  }
  uint64_t Used() const { return used_; }
  // The image read back with its overlay after it, as one block whose offsets are the arena's (zeros between
  // them): what a rewritten image holds. Empty without an overlay, or when it cannot be had.
  std::string Joined() const;

 private:
  struct Free {
    void operator()(uint8_t* p) const { free(p); }
  };
  CVandrelInst* owner_ = nullptr;
  Mode mode_ = Mode::kNone;
  const uint8_t* imageBase_ = nullptr;  // the image read back, where its named blocks are found
  std::unique_ptr<uint8_t, Free> copy_;  // an aligned copy of a misplaced image
  uint8_t* base_ = nullptr;
  uint64_t used_ = 0;
  bool mapped_ = false;
  uint8_t* ov_ = nullptr;  // the overlay of an image read back (reserved on first use)
  uint32_t ovStart_ = 0;   // the offset of its first byte
  uint64_t ovUsed_ = 0;
};

}  // namespace zelora::engine
