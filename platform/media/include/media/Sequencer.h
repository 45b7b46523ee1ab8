// The MIDI sequencer device behind MCI: one FluidSynth synthesiser per open device, playing a Standard MIDI
// File (read and checked by MidiReader) into a PcmStream of its own at 44 100 Hz, 16-bit stereo.
//
// - Sound font: SequencerOptions::soundFont, else ZELORA_SOUNDFONT, else the General MIDI font that Debian
//   registers as "default-GM.sf2". Without a readable font a device does not open (MCIERR_CANNOT_LOAD_DRIVER).
//   FluidSynth keeps a font's samples in a process-wide cache, so only the first device of a process loads
//   them; later devices parse the font's preset tables only. A closed device's synthesiser is kept (a few at
//   most) for the next device of the same font, so that closing and opening again costs nothing.
// - Playing: a thread per playing device renders the piece, never more than 100 ms ahead of what has been
//   heard, so that Stop (which resets the stream) silences at once and the mode tells the truth. After the
//   last event the synthesiser's release tail is rendered until no voice sounds, at most one second more.
// - The mode is "playing" from Play until the last rendered frame has been heard, then "stopped".
// - The process volume (waveOutSetVolume) applies, as for every stream of the process.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/MidiReader.h"
#include "media/PcmStream.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::media {

struct SequencerOptions {
  StreamOptions stream;
  std::string soundFont;  // empty: ZELORA_SOUNDFONT, else the Debian default font

  // The stream options from the environment (PcmStream); the sound font as described above.
  static SequencerOptions Default();
};

class Sequencer {
 public:
  enum class Mode { kStopped, kPlaying };
  static constexpr uint32_t kSampleRate = 44100;

  // Opens a device for a MIDI file's bytes. Answers 0 or an MCIERR_ code: MCIERR_INVALID_FILE for bytes
  // that MidiReader refuses, MCIERR_CANNOT_LOAD_DRIVER without a sound font or synthesiser,
  // MCIERR_HARDWARE when the audio stream does not open.
  static uint32_t Open(const uint8_t* data, size_t size, const SequencerOptions& options,
                       std::unique_ptr<Sequencer>* out);
  // The sound font file the options lead to, or empty when there is none to read.
  static std::string FindSoundFont(const SequencerOptions& options);
  ~Sequencer();

  Sequencer(const Sequencer&) = delete;
  Sequencer& operator=(const Sequencer&) = delete;

  // Plays from the current position (the start after opening or Rewind; where it stopped after Stop).
  // Nothing happens while playing or when the end has been reached.
  void Play();
  // Silences at once and keeps the position.
  void Stop();
  // Stops and goes back to the start.
  void Rewind();
  Mode GetMode() const;
  // Blocks until the piece has been heard to its end, stopped, or timeoutMs passed; true when not playing.
  bool Wait(int timeoutMs);
  // The piece's length (its last event) in milliseconds.
  int64_t LengthMillis() const { return song_.lengthMicros / 1000; }
  const PcmStream& Stream() const { return *stream_; }

  struct Synth;  // a synthesiser with its sound font (internal)

 private:
  Sequencer(MidiReader::Song song, std::unique_ptr<Synth> synth);
  void Run();
  void StopLocked();
  // Renders the next run of frames into buf_; 0 when the piece is over.
  size_t RenderNext();
  void OnHeard(uint64_t position);

  MidiReader::Song song_;
  std::unique_ptr<Synth> synth_;
  std::unique_ptr<PcmStream> stream_;  // opened after construction; destroyed before the synthesiser

  // The position in the piece; touched only by the rendering thread while it runs, else by the caller.
  size_t nextEvent_ = 0;
  uint64_t frame_ = 0;       // frames of the piece rendered
  uint64_t tailFrames_ = 0;  // frames rendered after the last event
  bool ended_ = false;
  std::vector<int16_t> buf_;

  std::mutex controlMu_;  // one Play, Stop or Rewind at a time
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool stopping_ = false;
  bool running_ = false;    // a rendering thread was started and not yet joined
  bool rendering_ = false;  // it has more to render
  uint64_t writtenPos_ = 0;  // stream positions
  uint64_t heardPos_ = 0;
  std::thread thread_;
};

}  // namespace zelora::media

ZELORA_API_END
