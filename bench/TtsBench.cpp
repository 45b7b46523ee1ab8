// The speech runtime's three promises:
//   BM_StartToFirstSample   "start synthesis" to the first sample of a short sentence at the sink  (< 50 ms)
//   BM_StopToSilence        "stop" while speaking to a silent sink                                (< 30 ms)
//   BM_SynthesisSpeed       seconds of speech made per second of work, counter x_realtime          (>= 100)
// The first two play in real time into the null sink (as on a machine without a sound card; with a device
// the stop is snd_pcm_drop, equally immediate); the third runs in fast mode.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "media/PcmStream.h"
#include "tts/Engine.h"

using zelora::tts::Engine;
using zelora::tts::EngineOptions;
using Clock = std::chrono::steady_clock;

namespace {

std::shared_ptr<Engine> MakeEngine(bool fast) {
  EngineOptions o;
  o.audio = zelora::media::StreamOptions();
  o.audio.output = zelora::media::StreamOptions::Output::kNull;
  o.audio.fast = fast;
  return Engine::Create(o);
}

template <class Pred>
void SpinUntil(Pred pred) {
  auto until = Clock::now() + std::chrono::seconds(10);
  while (!pred() && Clock::now() < until) std::this_thread::yield();
}

const char kParagraph[] =
    "Zelora reads every page aloud and lets its user move through it by character, word, line, link, "
    "heading, table cell, form control and frame. Beside it run a desktop reading companion with its hook "
    "library, a speech output library that lets one process speak at a time, and a synthesis engine. ";

}  // namespace

static void BM_StartToFirstSample(benchmark::State& state) {
  auto engine = MakeEngine(false);
  if (!engine) {
    state.SkipWithError("no synthesiser");
    return;
  }
  engine->AddText("Warm up.");
  engine->Synthesize();
  SpinUntil([&] { return engine->DeliveredFrames() > 0; });
  for (auto _ : state) {
    engine->Stop();
    const uint64_t before = engine->DeliveredFrames();
    engine->AddText("The page has loaded.");
    auto t0 = Clock::now();
    engine->Synthesize();
    SpinUntil([&] { return engine->DeliveredFrames() > before; });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  engine->Stop();
}
BENCHMARK(BM_StartToFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_StopToSilence(benchmark::State& state) {
  auto engine = MakeEngine(false);
  if (!engine) {
    state.SkipWithError("no synthesiser");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    engine->AddText(kParagraph);
    engine->Synthesize();
    const uint64_t start = engine->PlayedFrames();
    // Speaking for a tenth of a second, with several seconds synthesised ahead.
    SpinUntil([&] { return engine->PlayedFrames() > start + 2205 && engine->WrittenFrames() > start + 22050 * 3; });
    state.ResumeTiming();
    auto t0 = Clock::now();
    engine->Stop();
    SpinUntil([&] { return engine->PlayedFrames() == engine->WrittenFrames(); });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
}
BENCHMARK(BM_StopToSilence)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

static void BM_SynthesisSpeed(benchmark::State& state) {
  auto engine = MakeEngine(true);
  if (!engine) {
    state.SkipWithError("no synthesiser");
    return;
  }
  double audioSeconds = 0, workSeconds = 0;
  for (auto _ : state) {
    const uint64_t before = engine->WrittenFrames();
    auto t0 = Clock::now();
    for (int i = 0; i < 4; ++i) engine->AddText(kParagraph);
    engine->Synthesize();
    engine->Synchronize(-1);
    workSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    audioSeconds += static_cast<double>(engine->WrittenFrames() - before) / engine->SampleRate();
  }
  state.counters["x_realtime"] = audioSeconds / workSeconds;
  state.counters["audio_s"] = audioSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SynthesisSpeed)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
