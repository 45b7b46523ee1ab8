// CVoiceArena: where the voice database lives, so that its records can refer to each other by 32-bit offsets
// from one start: the image being built (the image is then the arena as it stands), the image read back (used
// in place, read-only), or, when no image is involved, a reservation of address space of its own that is
// touched only as far as it is used. Offset 0 is never a record, so 0 means "none".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace zelora::engine {

class CVandrelInst;

class CVoiceArena {
 public:
  enum class Mode { kNone, kOwn, kBuild, kImage };
  static constexpr size_t kOwnReservation = size_t{1} << 30;

  CVoiceArena() = default;
  ~CVoiceArena();
  CVoiceArena(const CVoiceArena&) = delete;
  CVoiceArena& operator=(const CVoiceArena&) = delete;

  // Chooses the arena from the instance's voice memory: an image being built, an image read back, else its own.
  bool open(CVandrelInst& owner);
  Mode mode() const { return mode_; }
  bool readOnly() const { return mode_ == Mode::kImage; }

  // A zeroed block of count x size bytes (named blocks can be found again in an image): 0 fresh, 1 from the
  // image read back, 2 failure.
  int block(size_t count, size_t size, const char* name, uint32_t* offset);

  // The record of `count` elements of T at `offset`, or null (0, or reaching past what the arena holds).
  template <class T>
  T* at(uint32_t offset, uint64_t count = 1) const {
    if (offset == 0 || offset > used_ || count > (used_ - offset) / sizeof(T)) return nullptr;
    return reinterpret_cast<T*>(base_ + offset);
  }
  uint32_t offsetOf(const void* p) const {
    return p ? static_cast<uint32_t>(static_cast<const uint8_t*>(p) - base_) : 0;
  }
  uint64_t used() const { return used_; }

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
};

}  // namespace zelora::engine
