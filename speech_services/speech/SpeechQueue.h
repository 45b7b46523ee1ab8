// CSpeechQueue: the pool of free speech buffers, under its own lock.
#pragma once

#include <mutex>

#include "speech_services/speech/SpeechBuffer.h"
#include "speech_services/speech/SyncQueue.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSpeechQueue {
 public:
  static constexpr size_t kKeep = 100;  // a pool holding at most this many keeps a returned buffer

  // A free buffer, reset, or a new one; null when none can be had.
  CSpeechBuffer* GetBuffer();
  void ReturnBuffer(CSpeechBuffer* buffer);
  // Returns every buffer of a queue.
  void ReturnAll(CSyncQueue<CSpeechBuffer>& queue);
  size_t FreeCount() { return free_.Count(); }

 private:
  std::mutex lock_;
  CSyncQueue<CSpeechBuffer> free_;
};

ZELORA_API_END
