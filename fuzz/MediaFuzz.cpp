// The media layer's readers against any bytes: the first byte picks the WAV reader, the MIDI reader or the
// MCI command parser (the rest read as UTF-16). Nothing may crash, leak or hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "media/MciCommand.h"
#include "media/MidiReader.h"
#include "media/WavReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* body = data + 1;
  const size_t n = size - 1;
  switch (data[0] % 3) {
    case 0: {
      zelora::media::WavReader::Sound sound;
      zelora::media::WavReader::Parse(body, n, &sound);
      break;
    }
    case 1: {
      zelora::media::MidiReader::Song song;
      if (zelora::media::MidiReader::Parse(body, n, &song)) {
        for (size_t i = 1; i < song.events.size(); ++i) {
          if (song.events[i].micros < song.events[i - 1].micros) __builtin_trap();
        }
      }
      break;
    }
    default: {
      std::u16string text;
      for (size_t i = 0; i + 1 < n; i += 2) text.push_back(static_cast<char16_t>(body[i] | (body[i + 1] << 8)));
      zelora::media::MciCommand cmd;
      zelora::media::MciCommand::Parse(text, &cmd);
      break;
    }
  }
  return 0;
}
