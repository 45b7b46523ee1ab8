#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/MidiReader.h"
#include "media/WavReader.h"

namespace {

using zelora::media::MidiReader;
using zelora::media::WavReader;

using Bytes = std::vector<uint8_t>;

void Le(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Be(Bytes& b, uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Tag(Bytes& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

Bytes Wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t dataBytes) {
  Bytes b;
  Tag(b, "RIFF");
  Le(b, static_cast<uint32_t>(4 + 8 + 16 + 8 + dataBytes + 8 + 2), 4);
  Tag(b, "WAVE");
  Tag(b, "LIST");  // an unknown chunk first, with a pad byte
  Le(b, 1, 4);
  b.push_back(0);
  b.push_back(0);
  Tag(b, "fmt ");
  Le(b, 16, 4);
  Le(b, tag, 2);
  Le(b, channels, 2);
  Le(b, rate, 4);
  Le(b, rate * channels * bits / 8, 4);
  Le(b, channels * bits / 8, 2);
  Le(b, bits, 2);
  Tag(b, "data");
  Le(b, static_cast<uint32_t>(dataBytes), 4);
  for (size_t i = 0; i < dataBytes; ++i) b.push_back(static_cast<uint8_t>(i));
  return b;
}

bool ParseWav(const Bytes& b, WavReader::Sound* s) { return WavReader::Parse(b.data(), b.size(), s); }

// Readable files give their format and whole frames; everything else is refused.
TEST(WavReaderTest, ReadsPcmAndRefusesEverythingElse) {
  WavReader::Sound s;
  ASSERT_TRUE(ParseWav(Wav(1, 2, 44100, 16, 401), &s));  // 100 frames and a stray byte
  EXPECT_EQ(s.format.sampleRate, 44100u);
  EXPECT_EQ(s.format.channels, 2);
  EXPECT_EQ(s.format.bitsPerSample, 16);
  EXPECT_EQ(s.pcm.size(), 400u);
  ASSERT_TRUE(ParseWav(Wav(1, 1, 8000, 8, 10), &s));
  EXPECT_EQ(s.pcm.size(), 10u);

  struct Bad {
    const char* why;
    Bytes bytes;
  };
  Bytes truncated = Wav(1, 1, 22050, 16, 100);
  truncated.resize(truncated.size() - 10);
  Bytes bigChunk = Wav(1, 1, 22050, 16, 100);
  bigChunk[bigChunk.size() - 104] = 0xFF;  // data size far beyond the file
  Bytes noData = Wav(1, 1, 22050, 16, 0);
  memcpy(noData.data() + noData.size() - 8, "junk", 4);
  Bytes riff = Wav(1, 1, 22050, 16, 10);
  riff[4] = 0xFF;
  riff[5] = 0xFF;
  const Bad bad[] = {
      {"float", Wav(3, 1, 22050, 32, 8)},       {"24 bits", Wav(1, 1, 22050, 24, 9)},
      {"3 channels", Wav(1, 3, 22050, 16, 6)},  {"rate too low", Wav(1, 1, 999, 16, 2)},
      {"rate too high", Wav(1, 1, 192001, 16, 2)}, {"truncated", truncated},
      {"chunk beyond the file", bigChunk},      {"no data chunk", noData},
      {"riff size beyond the file", riff},      {"empty", Bytes{}},
      {"not riff", Bytes(64, 'x')},             {"over 1 MB", Wav(1, 1, 22050, 16, (1 << 20) + 2)},
  };
  for (const Bad& b : bad) EXPECT_FALSE(ParseWav(b.bytes, &s)) << b.why;
}

// A track: delta time + message bytes, closed by end of track unless `end` is false.
Bytes Track(const Bytes& events, bool end = true) {
  Bytes b;
  Tag(b, "MTrk");
  Bytes body = events;
  if (end) body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
  Be(b, static_cast<uint32_t>(body.size()), 4);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

Bytes Midi(uint16_t format, uint16_t division, const std::vector<Bytes>& tracks) {
  Bytes b;
  Tag(b, "MThd");
  Be(b, 6, 4);
  Be(b, format, 2);
  Be(b, static_cast<uint32_t>(tracks.size()), 2);
  Be(b, division, 2);
  for (const Bytes& t : tracks) b.insert(b.end(), t.begin(), t.end());
  return b;
}

bool ParseMidi(const Bytes& b, MidiReader::Song* s) { return MidiReader::Parse(b.data(), b.size(), s); }

// Two tracks merge in time order; a tempo change in the first track times the second; running status,
// note-on with velocity 0, sysex and unknown meta events are read.
TEST(MidiReaderTest, MergesTracksThroughTheTempoMap) {
  const Bytes conductor = {0x00, 0xFF, 0x58, 0x04, 4, 2, 24, 8,     // time signature: skipped
                           0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40};  // at 480: 1 000 000 us a quarter
  const Bytes notes = {0x00, 0xC1, 0x05,                  // program 5 on channel 2
                       0x00, 0xF0, 0x02, 0x7E, 0xF7,      // sysex: dropped
                       0x81, 0x70, 0x91, 60, 100,         // at 240: note on
                       0x81, 0x70, 62, 100,               // at 480: running status
                       0x83, 0x60, 60, 0};                // at 960: note on with velocity 0
  MidiReader::Song song;
  ASSERT_TRUE(ParseMidi(Midi(1, 480, {Track(conductor), Track(notes)}), &song));
  ASSERT_EQ(song.events.size(), 4u);
  EXPECT_EQ(song.events[0].status, 0xC1);
  EXPECT_EQ(song.events[0].micros, 0);
  EXPECT_EQ(song.events[1].micros, 250000);   // 240 ticks at 500 000 us a quarter
  EXPECT_EQ(song.events[2].micros, 500000);   // the tempo changes here
  EXPECT_EQ(song.events[2].data1, 62);
  EXPECT_EQ(song.events[3].micros, 1500000);  // 480 ticks at 1 000 000
  EXPECT_EQ(song.events[3].data2, 0);
  EXPECT_EQ(song.lengthMicros, 1500000);
}

TEST(MidiReaderTest, RefusesMalformedAndOversizedFiles) {
  const Bytes note = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0};
  Bytes truncatedChunk = Midi(0, 480, {Track(note)});
  truncatedChunk.resize(truncatedChunk.size() - 3);
  Bytes manyEvents;
  for (int i = 0; i < 33000; ++i) manyEvents.insert(manyEvents.end(), {0x00, 0x90, 60, 100, 0x00, 60, 0});
  struct Bad {
    const char* why;
    Bytes bytes;
  };
  const Bad bad[] = {
      {"empty", {}},
      {"format 2", Midi(2, 480, {Track(note)})},
      {"format 0 with two tracks", Midi(0, 480, {Track(note), Track(note)})},
      {"division 0", Midi(0, 0, {Track(note)})},
      {"chunk beyond the file", truncatedChunk},
      {"data byte over 0x7F", Midi(0, 480, {Track({0x00, 0x90, 0x80, 100})})},
      {"running status without a status", Midi(0, 480, {Track({0x00, 60, 100})})},
      {"message cut off", Midi(0, 480, {Track({0x00, 0x90, 60}, false)})},
      {"five-byte delta", Midi(0, 480, {Track({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100})})},
      {"meta beyond the track", Midi(0, 480, {Track({0x00, 0xFF, 0x01, 0x7F, 'a'}, false)})},
      {"zero tempo", Midi(0, 480, {Track({0x00, 0xFF, 0x51, 0x03, 0, 0, 0})})},
      {"system message", Midi(0, 480, {Track({0x00, 0xF8})})},
      {"over ten minutes", Midi(0, 1, {Track({0x8F, 0xFF, 0xFF, 0x7F, 0x90, 60, 100})})},
      {"over 65 536 events", Midi(0, 480, {Track(manyEvents)})},
  };
  MidiReader::Song song;
  for (const Bad& b : bad) EXPECT_FALSE(ParseMidi(b.bytes, &song)) << b.why;
  EXPECT_TRUE(ParseMidi(Midi(0, 480, {Track(note)}), &song));
}

}  // namespace
