#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <vector>

#include "Sink.h"
#include "media/Clock.h"

namespace zelora::media {

namespace {

// "<stem>-<n><ext>": the extension is what follows the last dot of the file name.
std::string NumberedPath(const std::string& path, int n) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1) {
    return path + "-" + std::to_string(n);
  }
  return path.substr(0, dot) + "-" + std::to_string(n) + path.substr(dot);
}

void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
  p[2] = (v >> 16) & 0xFF;
  p[3] = (v >> 24) & 0xFF;
}
void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}

bool WriteAll(int fd, const uint8_t* data, size_t bytes) {
  while (bytes > 0) {
    ssize_t n = write(fd, data, bytes);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

// A synthesiser hands over a few samples at a time: they are gathered and written out in larger pieces, at the
// latest once they are this old (by the stream's clock) or this many.
constexpr int64_t kHoldMicros = 50000;
constexpr size_t kHoldBytes = 64 * 1024;

// A canonical 44-byte RIFF/WAVE header for PCM, with the sizes of what has been written out.
class WavFileSink : public Sink {
 public:
  WavFileSink(int fd, std::string path, const PcmFormat& format, Clock* clock, bool fast)
      : fd_(fd), path_(std::move(path)), format_(format), clock_(clock), pacer_(clock, format.sampleRate, fast) {
    held_.reserve(kHoldBytes);
  }
  ~WavFileSink() override {
    Flush();
    close(fd_);  // releases the lock
  }

  bool WriteHeader() {
    uint8_t h[44];
    memcpy(h, "RIFF", 4);
    PutLe32(h + 4, 36);
    memcpy(h + 8, "WAVEfmt ", 8);
    PutLe32(h + 16, 16);
    PutLe16(h + 20, 1);  // PCM
    PutLe16(h + 22, format_.channels);
    PutLe32(h + 24, format_.sampleRate);
    PutLe32(h + 28, format_.sampleRate * format_.BlockAlign());
    PutLe16(h + 32, static_cast<uint16_t>(format_.BlockAlign()));
    PutLe16(h + 34, format_.bitsPerSample);
    memcpy(h + 36, "data", 4);
    PutLe32(h + 40, 0);
    return WriteAll(fd_, h, sizeof h);
  }

  SinkKind Kind() const override { return SinkKind::kFile; }
  std::string Target() const override { return path_; }
  size_t Room() override { return failed_ ? 0 : pacer_.Room(); }
  size_t Write(const uint8_t* data, size_t frames) override {
    size_t room = Room();
    if (frames > room) frames = room;
    if (frames == 0) return 0;
    size_t bytes = frames * format_.BlockAlign();
    // A WAV file holds at most 4 GiB of data; beyond that (or on a write error) the audio is paced and
    // thrown away so that the stream keeps time, and the file stays valid.
    if (!failed_ && dataBytes_ + held_.size() + bytes <= 0xFFFFFFFFull - 36) {
      // What is held back stays within the room set aside for it where it can, rather than move to new memory
      // as it grows.
      if (held_.size() + bytes > kHoldBytes) Flush();
      if (held_.empty()) heldSince_ = clock_->NowMicros();
      held_.insert(held_.end(), data, data + bytes);
      if (held_.size() >= kHoldBytes) Flush();
    }
    pacer_.Took(frames);
    return frames;
  }
  size_t Pending() override { return pacer_.Pending(); }
  // The file keeps what was heard: the frames dropped before they were played are cut off again, from what is
  // held back first, then from the file.
  void Drop() override {
    uint64_t unheard = static_cast<uint64_t>(pacer_.Pending()) * format_.BlockAlign();
    pacer_.Drop();
    if (failed_) return;
    const size_t fromHeld = static_cast<size_t>(std::min<uint64_t>(unheard, held_.size()));
    held_.resize(held_.size() - fromHeld);
    unheard = std::min(unheard - fromHeld, dataBytes_);
    if (unheard > 0) {
      dataBytes_ -= unheard;
      if (ftruncate(fd_, static_cast<off_t>(44 + dataBytes_)) != 0 || lseek(fd_, 0, SEEK_END) < 0) failed_ = true;
      UpdateSizes();
    }
    Flush();
  }
  void SetPaused(bool paused) override { pacer_.SetPaused(paused); }
  int64_t NextChangeMicros() override {
    const int64_t paced = pacer_.NextChangeMicros();
    if (held_.empty()) return paced;
    const int64_t left = heldSince_ + kHoldMicros - clock_->NowMicros();
    if (left <= 0) {
      Flush();
      return paced;
    }
    return paced < 0 ? left : std::min(paced, left);
  }
  // Writes out what is held back and the header's sizes with it, so that the file is a whole WAV file of
  // everything written out whenever it is read, and after the program is killed.
  void Flush() override {
    if (held_.empty()) return;
    if (!failed_) {
      if (WriteAll(fd_, held_.data(), held_.size())) {
        dataBytes_ += held_.size();
        UpdateSizes();
      } else {
        failed_ = true;
      }
    }
    held_.clear();
  }

 private:
  void UpdateSizes() {
    uint8_t v[4];
    PutLe32(v, static_cast<uint32_t>(36 + dataBytes_));
    (void)!pwrite(fd_, v, 4, 4);
    PutLe32(v, static_cast<uint32_t>(dataBytes_));
    (void)!pwrite(fd_, v, 4, 40);
  }

  int fd_;
  std::string path_;
  PcmFormat format_;
  Clock* clock_;
  Pacer pacer_;
  uint64_t dataBytes_ = 0;        // audio bytes in the file
  std::vector<uint8_t> held_;     // audio taken but not yet written out
  int64_t heldSince_ = 0;         // when the oldest of it was taken
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<Sink> OpenWavFileSink(const std::string& path, const PcmFormat& format, Clock* clock, bool fast) {
  // A file that another stream (of this or another process) writes is locked; the next free name is taken.
  // The file is truncated only once its lock is held, so a file in use is never cut short.
  int fd = -1;
  std::string chosen;
  for (int n = 1; n <= 1000 && fd < 0; ++n) {
    chosen = n == 1 ? path : NumberedPath(path, n);
    fd = open(chosen.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    errno = EBUSY;
    return nullptr;
  }
  if (ftruncate(fd, 0) != 0) {
    int err = errno;
    close(fd);
    errno = err;
    return nullptr;
  }
  auto sink = std::make_unique<WavFileSink>(fd, chosen, format, clock, fast);
  if (!sink->WriteHeader()) {
    int err = errno;
    sink.reset();
    errno = err;
    return nullptr;
  }
  return sink;
}

}  // namespace zelora::media
