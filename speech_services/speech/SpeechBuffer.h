// CSpeechBuffer: an utterance as a compact byte stream of typed records (index marks, voice commands, texts)
// that the voice engine turns into calls of the speech-output library. Little-endian block:
//   0  total length of the closed records (4 bytes)   4  number of closed records (2)   6  0   7  0x10
//   8  records without padding:
//      0x101 index mark     type (4), kind (4), mark (4)
//      0x104 voice command  type (4), command (4), value (4)
//      0x610 text           type (4), length n (4), n bytes ending with a NUL
// The block never grows beyond 0x20000 bytes, header included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include "zelora/export.h"

ZELORA_API_BEGIN

#define SPEECH_INDEX 0x101
#define SPEECH_COMMAND 0x104
#define SPEECH_TEXT 0x610

// One record as read back.
struct SpeechRecord {
  uint32_t type = 0;
  int32_t value1 = 0;      // kind of a mark, command number, or the text's byte length (NUL included)
  int32_t value2 = 0;      // the mark, or the command's value
  const char* text = nullptr;
};

class CSpeechBuffer {
 public:
  static constexpr int kLimit = 0x20000;
  static constexpr int kStep = 1024;
  static constexpr int kHeader = 8;

  CSpeechBuffer() = default;
  virtual ~CSpeechBuffer();
  CSpeechBuffer(const CSpeechBuffer&) = delete;
  CSpeechBuffer& operator=(const CSpeechBuffer&) = delete;

  virtual void Reset();
  // The closed records in order; false at the end.
  virtual bool First(SpeechRecord* record);
  virtual bool Next(SpeechRecord* record);
  // 0, or the growth error (1 out of memory, 2 over the limit).
  virtual int Append(uint32_t type, int32_t value1, int32_t value2, const char* text, int length);
  // Adds bytes to the open text record (opening one); 3 for no bytes or a type that is not a text type.
  virtual int AppendPart(uint32_t type, const char* bytes, int length);
  virtual void CloseRecord();
  // Makes room for `needed` bytes after the data: 0, 1 out of memory, 2 over the limit.
  virtual int Grow(int needed);

  int AppendIndex(int kind, int mark) { return Append(SPEECH_INDEX, kind, mark, nullptr, 0); }
  int AppendCommand(int command, int value) { return Append(SPEECH_COMMAND, command, value, nullptr, 0); }
  // length 0: the text's own length.
  int AppendText(const char* text, int length = 0);
  int AppendChar(const char* text) { return AppendPart(SPEECH_TEXT, text, 1); }

  uint32_t TotalLength() const { return block_ ? Get32(0) : 0; }
  int Count() const { return block_ ? (block_[4] | block_[5] << 8) : 0; }
  int Capacity() const { return capacity_; }
  const uint8_t* Data() const { return block_; }

 private:
  static bool IsFixed(uint32_t type) { return (type & 0xF00) == 0x100; }
  static bool IsText(uint32_t type) { return (type & 0xF00) == 0x200 || (type & 0xF00) == 0x600; }
  // Inline: these run for every record written and read.
  void Put32(int at, uint32_t v) { memcpy(block_ + at, &v, sizeof v); }
  uint32_t Get32(int at) const {
    uint32_t v;
    memcpy(&v, block_ + at, sizeof v);
    return v;
  }
  // Counts a closed record of `size` bytes in the header.
  void Count(uint32_t size) {
    Put32(0, Get32(0) + size);
    const int n = (block_[4] | block_[5] << 8) + 1;
    block_[4] = static_cast<uint8_t>(n);
    block_[5] = static_cast<uint8_t>(n >> 8);
  }

  uint8_t* block_ = nullptr;
  int capacity_ = 0;
  int write_ = kHeader;  // start of the open record, or end_ when none is open
  int end_ = kHeader;
  int iter_ = kHeader;
};

ZELORA_API_END
