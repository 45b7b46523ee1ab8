#include "speech_services/speech/SpeechPosition.h"

CSpeechPosition::CSpeechPosition(IDispatch* node, int start, int end, int lineStart)
    : node_(node), start_(start), end_(end), last_(lineStart < 0 ? 0 : lineStart) {
  if (node_) node_->AddRef();
}

CSpeechPosition::~CSpeechPosition() {
  if (node_) node_->Release();
}

int CSpeechPosition::Widen(int item) {
  int offset = (last_ & ~0xFFFF) | (item & 0xFFFF);
  if (offset < last_) offset += 0x10000;
  last_ = offset;
  return offset;
}
