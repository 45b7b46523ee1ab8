// Streaming: new samples go to the runtime's audio callback in pieces, split at the end positions of the
// phoneme and word marks that fall inside them, so each mark is reported right after its last sample. A piece
// shorter than 16 samples is carried into the next one; only the utterance's last piece is padded.
#include <algorithm>

#include "EngineLog.h"
#include "VandrelInst.h"

namespace zelora::engine {

namespace {
constexpr const char* kStream = "CVandrelInst::stream_speech";
constexpr long kMinPiece = 16;
}  // namespace

void CVandrelInst::SendPiece(const int32_t* data, long count, TsiPluginAudioFn fn, uint32_t user) {
  if (count <= 0 || stopped_) return;
  if (fn(static_cast<int>(count), data, user) != 0) stopped_ = true;
  samplesSent_ += count;
}

bool CVandrelInst::ReportPhoneme(const char* method) {
  if (phonemeList_.empty()) return false;
  const PhonemeIndex p = phonemeList_.front();
  phonemeList_.erase(phonemeList_.begin());
  if (p.code != 0 && phonemeCallback.fn) {
    VLOG_TRACE(method, "Calling phonemecallack with phone %c", static_cast<char>(p.code & 0xFF));
    phonemeCallback.fn(p.code, phonemeCallback.user);
  }
  return true;
}

bool CVandrelInst::ReportWord(const char* method) {
  if (wordList_.empty()) return false;
  const WordIndex w = wordList_.front();
  wordList_.erase(wordList_.begin());
  if (w.kind == 1) {
    if (charIndexCallback.fn) {
      VLOG_TRACE(method, "Calling charindexcallack with value %d", w.value);
      charIndexCallback.fn(w.value, charIndexCallback.user);
    }
  } else {
    if (wordIndexCallback.fn) {
      VLOG_TRACE(method, "Calling wordindexcallack with value %d", w.value);
      wordIndexCallback.fn(w.value, wordIndexCallback.user);
    }
    for (int k = 0; k < w.userMarks && userIndexCallback.fn; ++k) {
      VLOG_TRACE(method, "Calling userindexcallack.");
      userIndexCallback.fn(userIndexCallback.user);
    }
  }
  return true;
}

int CVandrelInst::stream_speech(long end, long* start, const int16_t* samples, TsiPluginAudioFn fn, uint32_t user) {
  if (!fn || !start || *start >= end) return 0;
  try {
    streamBuffer_.assign(carry_.begin(), carry_.end());
    streamBuffer_.insert(streamBuffer_.end(), samples + *start, samples + end);
  } catch (const std::bad_alloc&) {
    VLOG_ERROR(kStream, "Problem allocating %d Samples to stream synthetic speech", static_cast<int>(end - *start));
    return 1;
  }
  carry_.clear();
  *start = end;
  const long L = static_cast<long>(streamBuffer_.size());
  if (L < kMinPiece) {
    carry_.assign(streamBuffer_.begin(), streamBuffer_.end());
    return 0;
  }
  const long base = samplesSent_;
  const bool wordMarks = charIndexCallback.fn || wordIndexCallback.fn;
  const bool phonemes = phonemeCallback.fn != nullptr;
  auto wordDue = [&](long sentEnd) {
    return wordMarks && wordList_.size() > 1 && wordList_.front().endPosition < sentEnd;
  };
  long pos = 0;
  while (!stopped_) {
    long markEnd = -1;
    const bool phoneme = phonemes && !phonemeList_.empty();
    if (phoneme) {
      markEnd = phonemeList_.front().endPosition;
    } else if (wordMarks && wordList_.size() > 1) {
      markEnd = wordList_.front().endPosition;
    }
    if (markEnd < 0 || markEnd >= base + L) break;
    const long rel = std::max(markEnd - base, pos);
    if (rel - pos >= kMinPiece && L - rel >= kMinPiece) {
      SendPiece(streamBuffer_.data() + pos, rel - pos, fn, user);
      pos = rel;
    } else {
      // A cut that would leave a part under 16 samples is dropped: the rest goes whole, then its marks.
      SendPiece(streamBuffer_.data() + pos, L - pos, fn, user);
      pos = L;
    }
    if (stopped_) break;
    if (phoneme) {
      ReportPhoneme(kStream);
      if (wordDue(base + pos)) ReportWord(kStream);
    } else {
      ReportWord(kStream);
    }
  }
  SendPiece(streamBuffer_.data() + pos, L - pos, fn, user);
  return 0;
}

void CVandrelInst::FlushStream(TsiPluginAudioFn fn, uint32_t user) {
  if (carry_.empty() || !fn || stopped_) {
    carry_.clear();
    return;
  }
  streamBuffer_.assign(carry_.begin(), carry_.end());
  carry_.clear();
  const long real = static_cast<long>(streamBuffer_.size());
  if (sampleRate > 10000 && real < kMinPiece) streamBuffer_.resize(kMinPiece, 0);
  if (fn(static_cast<int>(streamBuffer_.size()), streamBuffer_.data(), user) != 0) stopped_ = true;
  samplesSent_ += real;
}

}  // namespace zelora::engine
