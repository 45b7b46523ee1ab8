// The sinks a PcmStream plays into. Internal to the media layer.
//
// A sink is used by one PcmStream under that stream's lock: it is never called from two threads at once.
// No call blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "media/PcmStream.h"

namespace zelora::media {

class Clock;

class Sink {
 public:
  virtual ~Sink();
  virtual SinkKind Kind() const = 0;
  // The device name or the file path.
  virtual std::string Target() const = 0;
  // Frames the sink takes now without waiting.
  virtual size_t Room() = 0;
  // Takes up to `frames` whole frames; returns how many it took.
  virtual size_t Write(const uint8_t* data, size_t frames) = 0;
  // Frames taken but not yet heard.
  virtual size_t Pending() = 0;
  // Discards the pending frames: silent when it returns.
  virtual void Drop() = 0;
  virtual void SetPaused(bool paused) = 0;
  // Microseconds after which Room or Pending will have changed by themselves, or the sink wants to be asked
  // again (to write out what it holds back); -1 when nothing changes but through Write and Drop.
  virtual int64_t NextChangeMicros() = 0;
  // Passes on at once what the sink holds back of what it took (a file sink's file then holds all of it). The
  // stream calls it whenever it tells anyone how far it has come.
  virtual void Flush();
};

// A pacing model for sinks without a device: a buffer of 100 ms that the clock empties in real time. With a
// hand-moved clock the buffer has no bound (the clock alone says what has been heard). In fast mode it takes
// everything at once and nothing is ever pending.
class Pacer {
 public:
  Pacer(Clock* clock, uint32_t sampleRate, bool fast);
  size_t Room();
  void Took(size_t frames);
  size_t Pending();
  void Drop();
  void SetPaused(bool paused);
  int64_t NextChangeMicros();

 private:
  // Frames played by the clock since the last start, capped at what was taken.
  uint64_t PlayedNow();

  Clock* clock_;
  uint32_t rate_;
  bool fast_;
  size_t bufferFrames_;
  uint64_t startFrames_ = 0;    // frames dropped before the current run of takes
  uint64_t taken_ = 0;          // frames taken since then
  uint64_t playedAtStart_ = 0;  // frames played when the clock was last (re)started or paused
  int64_t startMicros_ = 0;
  bool running_ = false;
  bool paused_ = false;
};

// Sink factories. OpenDevice answers null when the device does not open; OpenWavFile answers null (and sets
// errno) when the file cannot be created.
std::unique_ptr<Sink> OpenDeviceSink(const std::string& device, const PcmFormat& format);
std::unique_ptr<Sink> OpenNullSink(const PcmFormat& format, Clock* clock, bool fast);
std::unique_ptr<Sink> OpenWavFileSink(const std::string& path, const PcmFormat& format, Clock* clock, bool fast);

}  // namespace zelora::media
