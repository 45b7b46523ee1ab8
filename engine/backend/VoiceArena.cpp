#include "VoiceArena.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"

namespace zelora::engine {

namespace {
constexpr size_t kAlign = 4;
constexpr size_t kHeader = 8;  // keeps offset 0 free
}  // namespace

CVoiceArena::~CVoiceArena() {
  if (mapped_) munmap(base_, kOwnReservation);
  if (ov_) munmap(ov_, kOverlayReservation);
}

bool CVoiceArena::Open(CVandrelInst& owner) {
  owner_ = &owner;
  CGlobalMem& g = owner.GlobalMem();
  if (mapped_) munmap(base_, kOwnReservation);
  if (ov_) munmap(ov_, kOverlayReservation);
  mapped_ = false;
  ov_ = nullptr;
  ovStart_ = 0;
  ovUsed_ = 0;
  copy_.reset();
  imageBase_ = nullptr;
  base_ = nullptr;
  used_ = 0;
  if (g.Building() && g.Base()) {
    mode_ = Mode::kBuild;
    base_ = const_cast<uint8_t*>(g.Base());
    uint32_t header = 0;
    if (Block(1, kHeader, nullptr, &header) == 2 || header != 0) {
      VLOG_ERROR("CVoiceArena::open", "The voice database must be the first data of an image");
      return false;
    }
    return true;
  }
  if (g.isImageLoaded() && g.Base() && g.ReadOnlySize() > 0) {
    mode_ = Mode::kImage;
    imageBase_ = g.Base();
    base_ = const_cast<uint8_t*>(imageBase_);
    used_ = static_cast<uint64_t>(g.ReadOnlySize());
    // An image placed off an 8-byte boundary in its file (not one this engine wrote) is used from a copy, so
    // that its records are read aligned.
    if (reinterpret_cast<uintptr_t>(base_) % 8 != 0) {
      copy_.reset(static_cast<uint8_t*>(aligned_alloc(8, (used_ + 7) & ~uint64_t{7})));
      if (!copy_) {
        VLOG_ERROR("CVoiceArena::open", "Problem copying the voice image");
        mode_ = Mode::kNone;
        return false;
      }
      memcpy(copy_.get(), imageBase_, used_);
      base_ = copy_.get();
    }
    return true;
  }
  void* m = mmap(nullptr, kOwnReservation, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (m == MAP_FAILED) {
    VLOG_ERROR("CVoiceArena::open", "Problem reserving the voice database");
    mode_ = Mode::kNone;
    return false;
  }
  mode_ = Mode::kOwn;
  base_ = static_cast<uint8_t*>(m);
  mapped_ = true;
  used_ = kHeader;
  return true;
}

int CVoiceArena::Block(size_t count, size_t size, const char* name, uint32_t* offset) {
  *offset = 0;
  if (count == 0 || size == 0 || count > (SIZE_MAX / 4) / size) return 2;
  const size_t bytes = (count * size + kAlign - 1) & ~(kAlign - 1);
  switch (mode_) {
    case Mode::kBuild:
    case Mode::kImage: {
      void* p = nullptr;
      const int r = owner_->GlobalMem().getNamedBlock(count, size, name, &p);
      if (r == 2 || !p) return 2;
      if (mode_ == Mode::kBuild) {
        used_ = owner_->GlobalMem().BuildTotal();
        *offset = OffsetOf(p);
        return 0;
      }
      *offset = static_cast<uint32_t>(static_cast<const uint8_t*>(p) - imageBase_);
      return r == 1 ? 1 : 2;  // a read image only answers what it holds
    }
    case Mode::kOwn:
      if (bytes > kOwnReservation - used_ || used_ + bytes > UINT32_MAX) {
        VLOG_ERROR("CVoiceArena::block", "The voice database would exceed %zu bytes", kOwnReservation);
        return 2;
      }
      *offset = static_cast<uint32_t>(used_);
      used_ += bytes;
      return 0;
    case Mode::kNone:
      break;
  }
  return 2;
}

int CVoiceArena::RuntimeBlock(size_t count, size_t size, uint32_t* offset) {
  *offset = 0;
  if (mode_ == Mode::kOwn) return Block(count, size, nullptr, offset);
  if (mode_ != Mode::kImage) return 2;
  if (count == 0 || size == 0 || count > (SIZE_MAX / 4) / size) return 2;
  const size_t bytes = (count * size + kAlign - 1) & ~(kAlign - 1);
  if (!ov_) {
    // The overlay's offsets start on the first 8-byte boundary after the image (and never at 0).
    const uint64_t start = (used_ + 7) & ~uint64_t{7};
    if (start + kOverlayReservation > UINT32_MAX) {
      VLOG_ERROR("CVoiceArena::RuntimeBlock", "The voice image leaves no room for records added at run time");
      return 2;
    }
    void* m = mmap(nullptr, kOverlayReservation, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
    if (m == MAP_FAILED) {
      VLOG_ERROR("CVoiceArena::RuntimeBlock", "Problem reserving memory for records added at run time");
      return 2;
    }
    ov_ = static_cast<uint8_t*>(m);
    ovStart_ = static_cast<uint32_t>(start);
    ovUsed_ = kHeader;  // keeps the overlay's first offset apart from the image's end
  }
  if (bytes > kOverlayReservation - ovUsed_) {
    VLOG_ERROR("CVoiceArena::RuntimeBlock", "Records added at run time would exceed %zu bytes", kOverlayReservation);
    return 2;
  }
  *offset = static_cast<uint32_t>(ovStart_ + ovUsed_);
  ovUsed_ += bytes;
  return 0;
}

std::string CVoiceArena::Joined() const {
  if (mode_ != Mode::kImage || !ov_) return std::string();
  std::string out;
  try {
    out.assign(static_cast<size_t>(ovStart_ + ovUsed_), '\0');
  } catch (const std::bad_alloc&) {
    return std::string();
  }
  memcpy(out.data(), base_, static_cast<size_t>(used_));
  memcpy(out.data() + ovStart_, ov_, static_cast<size_t>(ovUsed_));
  return out;
}

void CVoiceArena::Release(uint64_t position) {
  uint8_t* from = nullptr;
  uint64_t* usedp = nullptr;
  if (ov_) {
    from = ov_, usedp = &ovUsed_;
  } else if (mode_ == Mode::kOwn) {
    from = base_, usedp = &used_;
  } else {
    return;
  }
  if (position < kHeader || position >= *usedp) return;
  // Blocks are handed out zeroed: what is given back is zeroed for the next user.
  memset(from + position, 0, *usedp - position);
  *usedp = position;
}

}  // namespace zelora::engine
