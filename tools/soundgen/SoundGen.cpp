// Writes the program's sound cues: short MIDI files for the sequencer and the WAV error sound.
// Usage: soundgen <folder>. The output depends on nothing but this file, so the committed files in
// resources/sounds can be made again byte for byte (scripts/make-sounds).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kTicksPerQuarter = 480;  // at 120 beats a minute: 1 tick = 1.0417 ms

struct Note {
  int startTicks;
  int lengthTicks;
  int key;
  int velocity;
};

struct Cue {
  const char* name;
  int program;  // General MIDI program, 0-based
  std::vector<Note> notes;
};

void PutVarLen(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t bytes[4];
  int n = 0;
  do {
    bytes[n++] = static_cast<uint8_t>(v & 0x7F);
    v >>= 7;
  } while (v && n < 4);
  while (n > 1) out.push_back(static_cast<uint8_t>(bytes[--n] | 0x80));
  out.push_back(bytes[0]);
}

void PutBe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> MidiFile(const Cue& cue) {
  struct Ev {
    int tick;
    int order;  // note-offs before note-ons at one tick
    uint8_t bytes[3];
  };
  std::vector<Ev> evs;
  for (const Note& n : cue.notes) {
    evs.push_back({n.startTicks, 1, {0x90, static_cast<uint8_t>(n.key), static_cast<uint8_t>(n.velocity)}});
    evs.push_back({n.startTicks + n.lengthTicks, 0, {0x80, static_cast<uint8_t>(n.key), 64}});
  }
  for (size_t i = 1; i < evs.size(); ++i) {  // insertion sort: stable and small
    for (size_t j = i; j > 0; --j) {
      const Ev& a = evs[j - 1];
      const Ev& b = evs[j];
      if (a.tick < b.tick || (a.tick == b.tick && a.order <= b.order)) break;
      std::swap(evs[j - 1], evs[j]);
    }
  }
  std::vector<uint8_t> track;
  const uint8_t tempo[] = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};  // 500 000 us a quarter
  track.insert(track.end(), tempo, tempo + sizeof tempo);
  const uint8_t program[] = {0x00, 0xC0, static_cast<uint8_t>(cue.program)};
  track.insert(track.end(), program, program + sizeof program);
  int now = 0;
  for (const Ev& e : evs) {
    PutVarLen(track, static_cast<uint32_t>(e.tick - now));
    now = e.tick;
    track.insert(track.end(), e.bytes, e.bytes + 3);
  }
  const uint8_t end[] = {0x00, 0xFF, 0x2F, 0x00};
  track.insert(track.end(), end, end + sizeof end);

  std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
  PutBe(file, 6, 4);
  PutBe(file, 0, 2);  // format 0
  PutBe(file, 1, 2);  // one track
  PutBe(file, kTicksPerQuarter, 2);
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  PutBe(file, static_cast<uint32_t>(track.size()), 4);
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

// The error sound: 150 ms at 22 050 Hz, 16-bit mono, a low buzz (a 196 Hz square softened by a 392 Hz
// triangle) that fades out. Integer arithmetic only, so every machine writes the same bytes.
std::vector<uint8_t> ErrorWav() {
  const uint32_t rate = 22050;
  const uint32_t frames = rate * 150 / 1000;
  std::vector<uint8_t> pcm;
  for (uint32_t i = 0; i < frames; ++i) {
    const uint32_t squarePhase = (i * 196 * 2 / rate) & 1;
    const int32_t square = squarePhase ? 4000 : -4000;
    const uint32_t triPos = (i * 392 * 4000 / rate) % 4000;  // 0..3999 over one period
    const int32_t tri = triPos < 2000 ? static_cast<int32_t>(triPos) * 3 - 3000 : 9000 - static_cast<int32_t>(triPos) * 3;
    const int32_t attack = i < 110 ? static_cast<int32_t>(i) : 110;
    const int32_t fade = static_cast<int32_t>(frames - i);
    int32_t v = (square + tri) * attack / 110 * fade / static_cast<int32_t>(frames);
    pcm.push_back(static_cast<uint8_t>(v & 0xFF));
    pcm.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  auto le = [](std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
  le(file, static_cast<uint32_t>(36 + pcm.size()), 4);
  file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  le(file, 16, 4);
  le(file, 1, 2);         // PCM
  le(file, 1, 2);         // mono
  le(file, rate, 4);
  le(file, rate * 2, 4);  // bytes a second
  le(file, 2, 2);         // block
  le(file, 16, 2);        // bits
  file.insert(file.end(), {'d', 'a', 't', 'a'});
  le(file, static_cast<uint32_t>(pcm.size()), 4);
  file.insert(file.end(), pcm.begin(), pcm.end());
  return file;
}

constexpr int Q = kTicksPerQuarter;  // a quarter: 500 ms
constexpr int E = Q / 2;             // an eighth: 250 ms
constexpr int S = Q / 4;             // a sixteenth: 125 ms
constexpr int T = Q / 8;             // a thirty-second: 62.5 ms

// Each cue has its own instrument and contour, and all but the start and end cues stay well under a second.
std::vector<Cue> Cues() {
  return {
      // Rising major arpeggio on the piano: the program starts.
      {"open.mid", 0, {{0, S, 60, 90}, {S, S, 64, 90}, {2 * S, S, 67, 90}, {3 * S, E, 72, 100}}},
      // Quick falling arpeggio on the piano: the program ends (heard, release included, well inside the
      // 1 800 ms wait).
      {"close.mid", 0, {{0, T, 72, 90}, {T, T, 67, 90}, {2 * T, T, 64, 90}, {3 * T, S, 60, 100}}},
      // Two quick marimba taps, repeated while a page loads.
      {"load.mid", 12, {{0, T, 76, 80}, {T, T, 79, 80}}},
      // A soft vibraphone fifth: please wait.
      {"wait.mid", 11, {{0, E, 67, 70}, {E, E, 74, 70}}},
      // Wood block high then low: a page script runs.
      {"Tic-toc.mid", 115, {{0, T, 84, 100}, {S, T, 77, 100}}},
      // Three rising celesta notes: headings.
      {"Triple-2.mid", 8, {{0, T, 79, 90}, {T, T, 83, 90}, {2 * T, S, 86, 90}}},
      // Three falling celesta notes.
      {"Triple-1.mid", 8, {{0, T, 86, 90}, {T, T, 83, 90}, {2 * T, S, 79, 90}}},
      // Slap bass figure.
      {"Funk-1.mid", 36, {{0, T, 40, 110}, {S, T, 43, 110}, {S + T, T, 45, 110}}},
      // Brass stab.
      {"Funk-2.mid", 62, {{0, T, 60, 100}, {0, T, 64, 100}, {S, S, 63, 100}, {S, S, 67, 100}}},
      // Tubular bell.
      {"Bell-1.mid", 14, {{0, E, 72, 90}}},
      // Two glockenspiel notes an octave apart.
      {"Bell-2.mid", 9, {{0, T, 84, 90}, {T, S, 96, 90}}},
      // A pizzicato drop.
      {"Drop-1.mid", 45, {{0, T, 67, 100}, {T, T, 60, 100}, {2 * T, T, 55, 100}}},
  };
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: soundgen <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  for (const Cue& cue : Cues()) {
    if (!WriteFile(folder + "/" + cue.name, MidiFile(cue))) {
      fprintf(stderr, "soundgen: cannot write %s/%s\n", folder.c_str(), cue.name);
      return 1;
    }
  }
  if (!WriteFile(folder + "/zelerror.wav", ErrorWav())) {
    fprintf(stderr, "soundgen: cannot write %s/zelerror.wav\n", folder.c_str());
    return 1;
  }
  return 0;
}
