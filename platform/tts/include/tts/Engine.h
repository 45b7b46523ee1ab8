// A speech engine of the runtime: the object behind a TsiEngine handle (see tts/runtime.h for the
// behaviour of every operation).
//
// Threads. Each engine has a synthesis thread (it takes started text a stretch at a time, has the
// synthesiser speak it and writes the audio to the engine's stream), the stream's own player thread, and a
// notification thread that calls the callback. The engine's lock is only ever held for short bookkeeping:
// never while synthesising, never while calling the callback, never while waiting for a thread. So Stop and
// Speaking never wait for synthesis or for a callback. Shutdown (and so the destructor and Unregister)
// waits for a callback in progress, except on the notification thread itself.
//
// Positions. The engine's audio positions are frames of its stream, counted from its creation (tests and
// measurements use them); a stop counts the discarded audio as passed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/PcmStream.h"
#include "tts/Synthesizer.h"
#include "tts/runtime.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::tts {

struct EngineOptions {
  media::StreamOptions audio = media::StreamOptions::FromEnvironment();
  Synthesizer* synthesizer = nullptr;  // null: the built-in synthesiser
};

class Engine {
 public:
  using Options = EngineOptions;

  // Null when the synthesiser cannot start.
  static std::shared_ptr<Engine> Create(const EngineOptions& options = EngineOptions());
  // Shuts down (as Shutdown).
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Handles: an engine gets its handle when registered; a handle is never reused within the process.
  static TsiEngine Register(std::shared_ptr<Engine> engine);
  static std::shared_ptr<Engine> FromHandle(TsiEngine handle);
  // Forgets the handle and shuts the engine down (waiting as Shutdown does); false at once when the handle
  // was not registered.
  static bool Unregister(TsiEngine handle);
  TsiEngine Handle() const;

  // Stops, ends the threads and closes the audio stream. Every later call fails. Returns only once no
  // callback of this engine is running and none will start, so the caller may then free what the callback
  // uses; it must therefore not hold a lock that the callback waits for. Called from inside the engine's own
  // callback it does not wait for that callback: the callback goes on and returns into the notification
  // thread, which touches nothing of the engine but the state it holds a reference to, and ends.
  void Shutdown();

  bool AddText(const char* text);
  bool InsertIndex(int32_t mark);
  bool Synthesize();
  bool Stop();
  bool Speaking() const;
  bool Synchronize(int timeoutMs);

  int GetParam(int param);
  int SetParam(int param, int value);
  int GetVoiceParam(int voice, int param);
  int SetVoiceParam(int voice, int param, int value);
  bool CopyVoice(int from, int to);
  void RegisterCallback(TsiCallback callback, void* data);
  int ErrorStatus() const;
  void ClearErrors();

  uint32_t SampleRate() const;
  std::vector<uint32_t> AvailableLanguages() const;
  // Frames written to the stream / handed to the sink / heard.
  uint64_t WrittenFrames() const;
  uint64_t DeliveredFrames() const;
  uint64_t PlayedFrames() const;
  // The audio position of the mark being reported (valid inside the callback; the last one otherwise).
  uint64_t ReportedMarkPosition() const;
  // Where the audio goes.
  media::SinkKind SinkKind() const;
  std::string AudioTarget() const;

  // The engine's state, defined by the library: not exported.
  struct [[gnu::visibility("hidden")]] Impl;

 private:
  explicit Engine(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
};

}  // namespace zelora::tts

ZELORA_API_END
