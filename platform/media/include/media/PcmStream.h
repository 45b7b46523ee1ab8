// PCM playback streams: the audio path of the platform layer.
//
// A PcmStream takes interleaved PCM (8-bit unsigned or 16-bit signed little-endian, 1 or 2 channels) from
// any thread, queues it without blocking, and plays it on a thread of its own into one sink:
//
// - the sound device through ALSA ("default", or the device named by ZELORA_AUDIO_DEVICE) when it opens;
// - else the null sink, which throws the audio away but keeps real time, so that everything timed by the
//   audio (index marks, "speaking", completion of wave buffers) behaves as with a device;
// - a WAV file when ZELORA_AUDIO_FILE names one (tests, recordings). The file is created 0600 and
//   truncated when the stream opens. The audio is written out in pieces: at the latest 50 ms (of the stream's
//   clock) after it reached the sink, and at once whenever the stream tells how far it has come (positions,
//   Busy, Drain, a cue's handler), pauses, is reset or closes. Its header is brought up to date with every
//   piece, so the file is a valid WAV file at any moment, even after the program was killed, and it holds
//   what was heard (Reset cuts off what was dropped unheard).
//   An open stream holds a lock on its file; when another stream, of this or another process, writes that
//   file, the next one writes "<name>-2.wav", then "-3" and so on (the first free name), so that concurrent
//   streams never mix their audio.
//
// Fast mode (ZELORA_AUDIO_FAST=1, or StreamOptions::fast): the stream never uses the sound device and the
// null and file sinks take audio as fast as it comes instead of keeping real time. Tests use it so that
// nothing waits for the audio. Without fast mode the null and file sinks keep time by a Clock, which tests
// may drive by hand (StreamOptions::clock).
//
// Positions. Frames are counted from the opening of the stream: every frame written gets the next
// position. Reset discards what is queued; the discarded frames count as passed, so positions only grow
// and the played position catches up with the written position at once.
//
// Cues. Cue(cookie) marks the current end of the written audio; the stream's cue handler is called with the
// cookie on the stream's thread once every frame written before the cue has been played (heard: the
// device's delay is taken into account). Cues come back in the order they were placed, each once. Reset
// discards cues not yet reached: their handler calls do not happen. The handler is called without any
// lock of the stream held, so it may call the stream (except its destructor).
//
// Latency stamp (benchmarks): when ZELORA_AUDIO_STAMP names a file at the stream's opening, the first block
// written that is not silent has its time of writing (CLOCK_MONOTONIC, "<seconds>.<nanoseconds>\n") put into
// that file, once per stream. Nothing is written when the variable is unset.
//
// Sound trace (benchmarks): when ZELORA_SOUND_TRACE names a file at the stream's opening, every change of the
// stream from silence to sound appends one line to that file: the time of writing (CLOCK_MONOTONIC,
// "<seconds>.<nanoseconds>\n", one write with O_APPEND, so lines of several streams and processes never mix).
// The stream is silent when it opens, after Reset and whenever everything written has been played; it turns to
// sound when a block that is not silence is written while it is silent. Silent blocks change nothing.
// A stream opened with StreamOptions::ownTrace appends the same lines to that file too: the speech engine names
// ZELORA_SPEECH_TRACE there, so that a measurement tells speech from the program's other sounds (its cues).
//
// Stop must be prompt: Reset drops the queue and the sink's buffer (snd_pcm_drop on a device) before it
// returns, so the sink is silent when Reset returns.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::media {

class Clock;
class Sink;

struct PcmFormat {
  uint32_t sampleRate = 22050;
  uint16_t channels = 1;
  uint16_t bitsPerSample = 16;  // 8 (unsigned) or 16 (signed little-endian)

  uint32_t BlockAlign() const { return channels * (bitsPerSample / 8u); }
  // True for a format the streams play: 8 or 16 bits, 1 or 2 channels, 1000 to 192000 frames a second.
  bool IsValid() const;
};

enum class SinkKind { kDevice, kNull, kFile };

struct StreamOptions {
  enum class Output { kAuto, kDevice, kNull, kFile };
  // Auto: the file when `file` is not empty, else the device, else the null sink.
  Output output = Output::kAuto;
  std::string file;     // WAV file to write (Auto or File)
  std::string device;   // ALSA device; empty means "default"; "none" means no device (the null sink)
  bool fast = false;    // see the header comment
  Clock* clock = nullptr;  // pacing clock of the null and file sinks; null: Clock::Steady()
  std::string ownTrace;    // a sound trace of this stream alone, besides ZELORA_SOUND_TRACE (see above)

  // ZELORA_AUDIO_FILE, ZELORA_AUDIO_DEVICE and ZELORA_AUDIO_FAST (any value but "" and "0" is on).
  static StreamOptions FromEnvironment();
};

class PcmStream {
 public:
  using CueHandler = std::function<void(uint64_t cookie)>;

  // Opens a stream and its sink. Returns null only for an invalid format; a device that does not open
  // falls back to the null sink, and a file that cannot be created fails (null) so that a recording is
  // never silently lost.
  static std::unique_ptr<PcmStream> Open(const PcmFormat& format, const StreamOptions& options,
                                         CueHandler onCue = nullptr);
  // Stops at once (as Reset) and closes the sink. Must not be called from the cue handler.
  ~PcmStream();

  PcmStream(const PcmStream&) = delete;
  PcmStream& operator=(const PcmStream&) = delete;

  const PcmFormat& Format() const { return format_; }
  SinkKind Kind() const { return kind_; }
  // The device name or the file path the stream writes.
  const std::string& Target() const { return target_; }
  bool Fast() const { return fast_; }

  // Queues whole frames (bytes beyond the last whole frame are ignored). Never blocks. Returns the
  // position just after the written frames.
  uint64_t Write(const void* data, size_t bytes);
  // Places a cue at the current end of the written audio.
  void Cue(uint64_t cookie);
  // Silences the stream at once: drops queued frames, the sink's buffer and the cues not yet reached.
  void Reset();
  // Pausing holds the audio where it is (the queue and cues are kept); Resume goes on.
  void Pause();
  void Resume();
  bool Paused() const;

  // Software volume applied to what is played: 0 (mute) to 0xFFFF (unchanged), per channel. The stream's
  // volume and the process volume (every stream of the process, as the wave-out volume) multiply.
  void SetVolume(uint16_t left, uint16_t right);
  static void SetProcessVolume(uint16_t left, uint16_t right);
  // Low word left, high word right.
  static uint32_t ProcessVolume();

  // Position after the last frame written.
  uint64_t WrittenFrames() const;
  // Position up to which the audio has been handed to the sink.
  uint64_t DeliveredFrames() const;
  // Position up to which the audio has been heard (delivered minus the sink's delay).
  uint64_t PlayedFrames() const;
  // True while anything written has not yet been played.
  bool Busy() const;
  // Blocks until every frame written so far has been played, or the time-out (real milliseconds) passes;
  // true when played. Must not be called from the cue handler.
  bool Drain(int timeoutMs);
  // True on the stream's own thread (inside the cue handler).
  bool OnStreamThread() const;

 private:
  struct CueEntry {
    uint64_t position;
    uint64_t cookie;
  };

  PcmStream(const PcmFormat& format, std::unique_ptr<Sink> sink, bool fast, Clock* clock, CueHandler onCue,
            std::string ownTrace);
  void Run();
  // Feeds the sink from the queue as far as it takes frames; true when it wrote anything.
  bool FeedLocked();
  // Hands up to `frames` frames to the sink at the stream's volume; the frames it took. Under mu_.
  size_t FeedFrames(const uint8_t* data, size_t frames);
  uint64_t PlayedLocked() const;
  void ApplyVolume(uint8_t* data, size_t bytes, uint32_t left, uint32_t right) const;
  // Whether `data` holds a sample that is not silence.
  bool Audible(const uint8_t* data, size_t bytes) const;

  const PcmFormat format_;
  std::unique_ptr<Sink> sink_;
  SinkKind kind_;
  std::string target_;
  const bool fast_;
  Clock* clock_;
  uint64_t clockListener_ = 0;
  CueHandler onCue_;

  mutable std::mutex mu_;
  std::condition_variable wake_;     // the player: new data, cues, reset, pause, clock moved, closing
  std::condition_variable drained_;  // Drain waiters
  std::deque<std::vector<uint8_t>> queue_;
  size_t queueHeadOffset_ = 0;  // bytes of queue_.front() already fed
  std::deque<CueEntry> cues_;
  uint64_t written_ = 0;    // frames
  uint64_t delivered_ = 0;  // frames handed to the sink or discarded
  uint64_t epoch_ = 0;      // bumped by Reset, so a cue handler call already chosen is not made after it
  bool paused_ = false;
  bool closing_ = false;
  bool kick_ = false;  // something changed since the player last looked
  uint16_t volumeLeft_ = 0xFFFF;
  uint16_t volumeRight_ = 0xFFFF;
  std::vector<uint8_t> scratch_;
  std::string stampFile_;  // emptied once the stamp is written
  std::string traceFile_;  // ZELORA_SOUND_TRACE
  std::string ownTraceFile_;  // StreamOptions::ownTrace
  bool sounding_ = false;  // for the trace: audible audio written and not yet played or dropped
  std::thread thread_;
};

}  // namespace zelora::media

ZELORA_API_END
