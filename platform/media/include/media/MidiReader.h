// Reading Standard MIDI Files (formats 0 and 1) for the sequencer. The tracks are merged into one list of
// channel events in time order, with times in microseconds from the tempo map (tempo changes in any track
// apply to all, as players do). Meta events other than tempo, and system-exclusive messages, are read and
// dropped: a cue needs notes, programs, controllers and pitch bends only.
//
// Any bytes may come in (cue names are settings an import can set): chunk sizes are checked against the file,
// variable-length numbers are at most four bytes, data bytes must be below 0x80, and a file over 1 MB, with
// over 65 536 events or lasting over 10 minutes is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelora::media {

class MidiReader {
 public:
  static constexpr size_t kMaxFileBytes = 1 << 20;
  static constexpr size_t kMaxEvents = 65536;
  static constexpr int64_t kMaxMicros = 10LL * 60 * 1000000;

  struct Event {
    int64_t micros;  // from the start of the piece
    uint8_t status;  // 0x80-0xEF
    uint8_t data1;
    uint8_t data2;   // 0 for messages with one data byte
  };

  struct Song {
    std::vector<Event> events;  // in time order; events of one instant keep their file order
    int64_t lengthMicros = 0;   // time of the last event of any kind (end of track included)
  };

  static bool Parse(const uint8_t* data, size_t size, Song* out);
};

}  // namespace zelora::media
