#include "speech_services/speech/SpeechBuffer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

CSpeechBuffer::~CSpeechBuffer() { free(block_); }

// The block is little-endian, as the host is.
static_assert(std::endian::native == std::endian::little);

void CSpeechBuffer::Reset() {
  write_ = end_ = iter_ = kHeader;
  if (block_) {
    Put32(0, 0);
    block_[4] = block_[5] = 0;
  }
}

bool CSpeechBuffer::First(SpeechRecord* record) {
  iter_ = kHeader;
  return Next(record);
}

bool CSpeechBuffer::Next(SpeechRecord* record) {
  if (!block_ || Count() == 0 || iter_ >= kHeader + static_cast<int>(TotalLength())) return false;
  SpeechRecord r;
  r.type = Get32(iter_);
  r.value1 = static_cast<int32_t>(Get32(iter_ + 4));
  if (IsFixed(r.type)) {
    r.value2 = static_cast<int32_t>(Get32(iter_ + 8));
    iter_ += 12;
  } else {
    r.text = reinterpret_cast<const char*>(block_ + iter_ + 8);
    iter_ += 8 + r.value1;
  }
  if (record) *record = r;
  return true;
}

int CSpeechBuffer::Grow(int needed) {
  int shortage = needed - (capacity_ - std::max(write_, end_));
  if (shortage <= 0) return 0;
  if (capacity_ + shortage > kLimit) return 2;
  int size;
  if (block_) {
    size = capacity_ + (shortage > kStep ? kStep * (shortage / kStep + 1) : kStep);
  } else {
    size = shortage > kStep ? kStep + kStep * ((shortage - kStep) / kStep + 1) : kStep;
  }
  size = std::min(size, kLimit);
  auto* grown = static_cast<uint8_t*>(realloc(block_, static_cast<size_t>(size)));
  if (!grown) return 1;
  if (!block_) {
    memset(grown, 0, kHeader);
    grown[7] = 0x10;
  }
  block_ = grown;
  capacity_ = size;
  iter_ = kHeader;
  return 0;
}

int CSpeechBuffer::Append(uint32_t type, int32_t value1, int32_t value2, const char* text, int length) {
  CloseRecord();
  int size;
  bool addNul = false;
  if (IsFixed(type)) {
    size = 12;
  } else if (IsText(type) && text && length >= 0) {
    addNul = length == 0 || text[length - 1] != '\0';
    size = length + 8 + (addNul ? 1 : 0);
  } else {
    return 0;
  }
  if (capacity_ - end_ < size) {
    if (int r = Grow(size)) return r;
  }
  Put32(end_, type);
  if (IsFixed(type)) {
    Put32(end_ + 4, static_cast<uint32_t>(value1));
    Put32(end_ + 8, static_cast<uint32_t>(value2));
  } else {
    Put32(end_ + 4, static_cast<uint32_t>(size - 8));
    if (length) memcpy(block_ + end_ + 8, text, static_cast<size_t>(length));
    if (addNul) block_[end_ + 8 + length] = 0;
  }
  end_ += size;
  write_ = end_;
  Count(static_cast<uint32_t>(size));
  return 0;
}

int CSpeechBuffer::AppendText(const char* text, int length) {
  if (!text) return 0;
  return Append(SPEECH_TEXT, 0, 0, text, length ? length : static_cast<int>(strlen(text)));
}

int CSpeechBuffer::AppendPart(uint32_t type, const char* bytes, int length) {
  if (!bytes || length <= 0 || !IsText(type)) return 3;
  bool open = write_ < end_;
  int needed = open ? length : std::max(length + 8, 12);
  if (capacity_ - end_ < needed) {
    if (int r = Grow(needed)) return r;
  }
  if (!open) {
    Put32(end_, type);
    Put32(end_ + 4, 0);
    end_ += 8;
  }
  memcpy(block_ + end_, bytes, static_cast<size_t>(length));
  end_ += length;
  return 0;
}

void CSpeechBuffer::CloseRecord() {
  if (write_ >= end_) return;
  if (block_[end_ - 1] != 0) {
    // No room for the terminating NUL at the limit: the last byte gives way to it.
    if (capacity_ - end_ >= 1 || Grow(1) == 0) {
      block_[end_++] = 0;
    } else {
      block_[end_ - 1] = 0;
    }
  }
  uint32_t size = static_cast<uint32_t>(end_ - write_);
  Put32(write_ + 4, size - 8);
  Count(size);
  write_ = end_;
}
