#include "speech_services/speech/SpeechQueue.h"

#include <new>

CSpeechBuffer* CSpeechQueue::GetBuffer() {
  std::lock_guard<std::mutex> lock(lock_);
  CSpeechBuffer* buffer = free_.Pop();
  if (buffer) {
    buffer->Reset();
    return buffer;
  }
  return new (std::nothrow) CSpeechBuffer;
}

void CSpeechQueue::ReturnBuffer(CSpeechBuffer* buffer) {
  if (!buffer) return;
  std::lock_guard<std::mutex> lock(lock_);
  if (free_.Count() > kKeep || !free_.Push(buffer)) delete buffer;
}

void CSpeechQueue::ReturnAll(CSyncQueue<CSpeechBuffer>& queue) {
  while (CSpeechBuffer* buffer = queue.Pop()) ReturnBuffer(buffer);
}
