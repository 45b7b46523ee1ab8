#include "media/MidiReader.h"

#include <algorithm>

#include "ByteReader.h"

namespace zelora::media {

namespace {

struct Timed {
  uint64_t tick;
  MidiReader::Event event;
};

struct Tempo {
  uint64_t tick;
  uint32_t microsPerQuarter;
};

// Ticks a track may reach: far beyond any ten-minute piece, and small enough that sums never overflow.
constexpr uint64_t kMaxTick = 1ULL << 40;

bool VarLen(ByteReader& r, uint32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    uint8_t b = 0;
    if (!r.U8(&b)) return false;
    v = (v << 7) | (b & 0x7F);
    if (!(b & 0x80)) {
      *value = v;
      return true;
    }
  }
  return false;
}

class TrackParser {
 public:
  TrackParser(std::vector<Timed>* events, std::vector<Tempo>* tempos, size_t* count, uint64_t* lastTick)
      : events_(events), tempos_(tempos), count_(count), lastTick_(lastTick) {}

  bool Parse(ByteReader r) {
    uint64_t tick = 0;
    uint8_t running = 0;
    while (!r.AtEnd()) {
      uint32_t delta = 0;
      if (!VarLen(r, &delta)) return false;
      tick += delta;
      if (tick > kMaxTick || ++*count_ > MidiReader::kMaxEvents) return false;
      *lastTick_ = std::max(*lastTick_, tick);
      uint8_t status = 0;
      if (!r.U8(&status)) return false;
      if (status == 0xFF) {
        running = 0;
        uint8_t type = 0;
        uint32_t length = 0;
        if (!r.U8(&type) || !VarLen(r, &length) || length > r.Remaining()) return false;
        if (type == 0x51 && length == 3) {
          const uint8_t* p = r.Here();
          uint32_t mpq = (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
          if (mpq == 0) return false;
          tempos_->push_back({tick, mpq});
        }
        r.Skip(length);
        if (type == 0x2F) return true;
        continue;
      }
      if (status == 0xF0 || status == 0xF7) {
        running = 0;
        uint32_t length = 0;
        if (!VarLen(r, &length) || !r.Skip(length)) return false;
        continue;
      }
      uint8_t first = 0;
      if (status < 0x80) {
        if (!running) return false;
        first = status;
        status = running;
      } else if (status >= 0xF0) {
        return false;  // real-time and common messages do not belong in a file
      } else {
        running = status;
        if (!r.U8(&first)) return false;
      }
      uint8_t second = 0;
      const uint8_t kind = status & 0xF0;
      if (kind != 0xC0 && kind != 0xD0 && !r.U8(&second)) return false;
      if (first >= 0x80 || second >= 0x80) return false;
      events_->push_back({tick, {0, status, first, second}});
    }
    return true;  // a track without its end event ends where its data end
  }

 private:
  std::vector<Timed>* events_;
  std::vector<Tempo>* tempos_;
  size_t* count_;
  uint64_t* lastTick_;
};

}  // namespace

bool MidiReader::Parse(const uint8_t* data, size_t size, Song* out) {
  if (!data || size > kMaxFileBytes) return false;
  ByteReader r(data, size);
  uint32_t headerSize = 0;
  uint16_t format = 0, tracks = 0, division = 0;
  if (!r.Tag("MThd") || !r.U32Be(&headerSize) || headerSize < 6 || headerSize > r.Remaining()) return false;
  ByteReader header(r.Here(), headerSize);
  header.U16Be(&format);
  header.U16Be(&tracks);
  header.U16Be(&division);
  r.Skip(headerSize);
  if (format > 1 || tracks == 0 || (format == 0 && tracks != 1) || division == 0) return false;

  std::vector<Timed> events;
  std::vector<Tempo> tempos;
  size_t count = 0;
  uint64_t lastTick = 0;
  uint16_t seen = 0;
  while (r.Remaining() >= 8 && seen < tracks) {
    const bool isTrack = r.Tag("MTrk");
    if (!isTrack) r.Skip(4);
    uint32_t chunkSize = 0;
    if (!r.U32Be(&chunkSize) || chunkSize > r.Remaining()) return false;
    if (isTrack) {
      ++seen;
      TrackParser track(&events, &tempos, &count, &lastTick);
      if (!track.Parse(ByteReader(r.Here(), chunkSize))) return false;
    }
    r.Skip(chunkSize);
  }
  if (seen == 0) return false;

  std::stable_sort(events.begin(), events.end(), [](const Timed& a, const Timed& b) { return a.tick < b.tick; });
  std::stable_sort(tempos.begin(), tempos.end(), [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });

  // Tick to microseconds through the tempo map (or the SMPTE frame rate, which has no tempo).
  const bool smpte = division & 0x8000;
  double microsPerTick = 0;
  if (smpte) {
    const int fps = -static_cast<int8_t>(division >> 8);
    const int ticksPerFrame = division & 0xFF;
    if (fps <= 0 || ticksPerFrame == 0) return false;
    microsPerTick = 1e6 / ((fps == 29 ? 29.97 : fps) * ticksPerFrame);
  }
  size_t nextTempo = 0;
  uint64_t segmentTick = 0;
  double segmentMicros = 0;
  double currentPerTick = smpte ? microsPerTick : 500000.0 / division;
  auto toMicros = [&](uint64_t tick) {
    while (!smpte && nextTempo < tempos.size() && tempos[nextTempo].tick <= tick) {
      segmentMicros += static_cast<double>(tempos[nextTempo].tick - segmentTick) * currentPerTick;
      segmentTick = tempos[nextTempo].tick;
      currentPerTick = static_cast<double>(tempos[nextTempo].microsPerQuarter) / division;
      ++nextTempo;
    }
    return segmentMicros + static_cast<double>(tick - segmentTick) * currentPerTick;
  };

  Song song;
  song.events.reserve(events.size());
  for (const Timed& t : events) {
    const double micros = toMicros(t.tick);
    if (micros > static_cast<double>(kMaxMicros)) return false;
    Event e = t.event;
    e.micros = static_cast<int64_t>(micros);
    song.events.push_back(e);
  }
  const double length = toMicros(lastTick);
  if (length > static_cast<double>(kMaxMicros)) return false;
  song.lengthMicros = static_cast<int64_t>(length);
  *out = std::move(song);
  return true;
}

}  // namespace zelora::media
