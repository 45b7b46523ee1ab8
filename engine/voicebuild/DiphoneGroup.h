// CDiphoneGroup: the recorded diphone collection that the voice builder reads (one grouped file).
//
// Layout: an ASCII index ("EST_File index" ... "EST_Header_End", then one line per diphone: name, track
// offset, residual offset, boundary frame), followed by the data; offsets count from the first
// "EST_File Track". A track is an ASCII header (NumFrames, NumChannels 17, ByteOrder 01) up to
// "EST_Header_End" and then per frame float32 time, break flag, gain and 16 filter coefficients; a residual is a
// big-endian ".snd" header (mu-law, 16000 Hz, one channel) and its bytes.
//
// The file is outside input: every offset, count and header is checked against the file before use, and a
// diphone that does not check out is refused with the reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelora::engine::voicebuild {

struct DiphoneFrame {
  float time = 0;  // seconds from the diphone's start
  float coef[16] = {};
};

struct Diphone {
  std::string name;
  int boundaryFrame = 0;  // the first frame of the second phone
  std::vector<DiphoneFrame> frames;
  std::vector<int16_t> residual;  // linear, 16000 Hz
};

struct DiphoneIndexEntry {
  std::string name;
  uint64_t track = 0;
  uint64_t residual = 0;
  int boundaryFrame = 0;
};

class CDiphoneGroup {
 public:
  static constexpr int kRate = 16000;
  static constexpr int kOrder = 16;

  // Reads the index; false with Error() when the file is not such a collection.
  bool Open(const std::string& path);
  bool OpenBytes(std::string bytes);
  const std::vector<DiphoneIndexEntry>& Index() const { return index_; }
  // Reads one diphone; false with Error().
  bool Read(const DiphoneIndexEntry& entry, Diphone* out);
  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& why);
  bool ReadTrack(uint64_t at, Diphone* out);
  bool ReadResidual(uint64_t at, Diphone* out);

  std::string bytes_;
  uint64_t base_ = 0;
  std::vector<DiphoneIndexEntry> index_;
  std::string error_;
};

// The speech of a diphone: the residual through the all-pole filter of the first frame at or after each
// sample, s[n] = e[n] + sum a_k s[n-k].
std::vector<float> Resynthesise(const Diphone& d);

// Windowed-sinc resampling of a 16000 Hz signal to `rate`.
std::vector<float> Resample(const std::vector<float>& in, int fromRate, int toRate);

}  // namespace zelora::engine::voicebuild

#include "VoiceWriter.h"

namespace zelora::engine::voicebuild {

// The whole collection as the voice's recordings at `rate`: resynthesised, scaled together to a peak of
// 28000, resampled; epochs are the frame times; cluster variants ("s_", "_k") count as their base phones.
bool ReadDiphoneSource(const std::string& path, int rate, std::vector<SourceDiphone>* out, std::string* error);

// The base phone of a collection phone name (its "_" marks dropped).
std::string BasePhone(const std::string& name);

}  // namespace zelora::engine::voicebuild
