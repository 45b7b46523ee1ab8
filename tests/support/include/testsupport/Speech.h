// Helpers of the speech tests: reading the WAV files the runtime records, measuring their loudness and pitch, and
// collecting index marks.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace zelora::test {

struct Wav {
  uint32_t rate = 0;
  std::vector<int16_t> samples;
  double Seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
  // Root mean square of the samples in [from, to) seconds (the whole file by default).
  double Rms(double from = 0, double to = 1e9) const {
    size_t a = static_cast<size_t>(std::max(0.0, from) * rate), b = static_cast<size_t>(std::min(to * rate, 1e15));
    b = std::min(b, samples.size());
    if (a >= b) return 0;
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(b - a));
  }
  // Seconds of audio louder than the threshold, in 10 ms windows: a measure of how much was spoken.
  double VoicedSeconds(double threshold = 300) const {
    size_t window = rate / 100, voiced = 0;
    for (size_t i = 0; window && i + window <= samples.size(); i += window) {
      double sum = 0;
      for (size_t j = i; j < i + window; ++j) sum += static_cast<double>(samples[j]) * samples[j];
      if (std::sqrt(sum / static_cast<double>(window)) > threshold) ++voiced;
    }
    return static_cast<double>(voiced) / 100.0;
  }
};

// The loudness (dB of the mean square, 16-bit full scale near 90) of n samples from `from`.
inline double Db(const std::vector<int16_t>& x, size_t from, size_t n) {
  double e = 0;
  for (size_t i = from; i < from + n && i < x.size(); ++i) e += static_cast<double>(x[i]) * x[i];
  return 10 * std::log10(e / static_cast<double>(n) + 1e-9);
}

// The pitch (Hz) of a 40 ms frame from `from` by normalised autocorrelation over 60..400 Hz, with its strength.
inline double PitchOf(const std::vector<int16_t>& x, size_t from, double* strength, uint32_t rate = 22050) {
  const size_t n = rate / 25;
  double bestR = -1;
  int best = 0;
  for (int lag = static_cast<int>(rate / 400); lag <= static_cast<int>(rate / 60); ++lag) {
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = from; i < from + n && i + static_cast<size_t>(lag) < x.size(); ++i) {
      const double a = x[i], b = x[i + static_cast<size_t>(lag)];
      xy += a * b, xx += a * a, yy += b * b;
    }
    const double r = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
    if (r > bestR) bestR = r, best = lag;
  }
  *strength = bestR;
  return best ? static_cast<double>(rate) / best : 0;
}

// The median pitch (Hz) of the clearly voiced, loud 40 ms frames of the samples; 0 when none is.
inline double MedianPitch(const std::vector<int16_t>& x, uint32_t rate = 22050) {
  const size_t n = rate / 25;
  std::vector<double> f0s;
  for (size_t i = 0; i + n < x.size(); i += n / 2) {
    double r = 0;
    const double f0 = PitchOf(x, i, &r, rate);
    if (Db(x, i, n) > 55 && r >= 0.7) f0s.push_back(f0);
  }
  if (f0s.empty()) return 0;
  std::sort(f0s.begin(), f0s.end());
  return f0s[f0s.size() / 2];
}

// Reads a canonical 44-byte-header PCM WAV file (mono, 16-bit); an empty Wav when it is not one.
inline Wav ReadWav(const std::string& path) {
  Wav w;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 44 || memcmp(b.data(), "RIFF", 4) != 0 || memcmp(b.data() + 8, "WAVEfmt ", 8) != 0) return w;
  auto le32 = [&](size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24); };
  uint32_t dataBytes = le32(40);
  if (44 + static_cast<size_t>(dataBytes) > b.size()) return w;
  w.rate = le32(24);
  w.samples.resize(dataBytes / 2);
  if (!w.samples.empty()) memcpy(w.samples.data(), b.data() + 44, w.samples.size() * 2);
  return w;
}

// Index marks as they come back, with the audio position of each.
class MarkLog {
 public:
  void Add(int32_t mark, uint64_t position) {
    std::lock_guard<std::mutex> lock(mu_);
    marks_.push_back(mark);
    positions_.push_back(position);
    cv_.notify_all();
  }
  bool WaitFor(size_t count, int seconds = 30) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(seconds), [&] { return marks_.size() >= count; });
  }
  bool WaitForMark(int32_t mark, int seconds = 30) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(seconds), [&] {
      for (int32_t m : marks_) if (m == mark) return true;
      return false;
    });
  }
  std::vector<int32_t> Marks() {
    std::lock_guard<std::mutex> lock(mu_);
    return marks_;
  }
  std::vector<uint64_t> Positions() {
    std::lock_guard<std::mutex> lock(mu_);
    return positions_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<int32_t> marks_;
  std::vector<uint64_t> positions_;
};

}  // namespace zelora::test
