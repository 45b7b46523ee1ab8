#include "Sink.h"

namespace zelora::media {

namespace {

// Throws the audio away, keeping real time by its pacer.
class NullSink : public Sink {
 public:
  NullSink(const PcmFormat& format, Clock* clock, bool fast) : pacer_(clock, format.sampleRate, fast) {}
  SinkKind Kind() const override { return SinkKind::kNull; }
  std::string Target() const override { return "null"; }
  size_t Room() override { return pacer_.Room(); }
  size_t Write(const uint8_t*, size_t frames) override {
    size_t room = pacer_.Room();
    if (frames > room) frames = room;
    pacer_.Took(frames);
    return frames;
  }
  size_t Pending() override { return pacer_.Pending(); }
  void Drop() override { pacer_.Drop(); }
  void SetPaused(bool paused) override { pacer_.SetPaused(paused); }
  int64_t NextChangeMicros() override { return pacer_.NextChangeMicros(); }

 private:
  Pacer pacer_;
};

}  // namespace

std::unique_ptr<Sink> OpenNullSink(const PcmFormat& format, Clock* clock, bool fast) {
  return std::make_unique<NullSink>(format, clock, fast);
}

}  // namespace zelora::media
