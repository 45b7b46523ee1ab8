// The sequencer's promises:
//   BM_FirstOpen          the first device of a process: the sound font's samples are loaded (no goal)
//   BM_OpenToFirstSample  open a cue and play it, to its first sample at the sink                 (< 20 ms)
//   BM_StopToSilence      stop while playing in real time, to a silent sink                        (< 20 ms)
//   BM_RenderSpeed        seconds of music made per second of work, counter x_realtime             (>= 20)
// Playing goes into the null sink (real time for the first three, fast mode for the last).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "media/Sequencer.h"

using zelora::media::Sequencer;
using zelora::media::SequencerOptions;
using Clock = std::chrono::steady_clock;

namespace {

std::vector<uint8_t> Cue(const char* name) {
  std::ifstream in(std::string(ZELORA_SOURCE_DIR) + "/resources/sounds/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SequencerOptions Options(bool fast) {
  SequencerOptions o;
  o.stream.output = zelora::media::StreamOptions::Output::kNull;
  o.stream.fast = fast;
  return o;
}

template <class Pred>
void SpinUntil(Pred pred) {
  auto until = Clock::now() + std::chrono::seconds(10);
  while (!pred() && Clock::now() < until) std::this_thread::yield();
}

void BM_FirstOpen(benchmark::State& state) {
  const auto bytes = Cue("open.mid");
  for (auto _ : state) {
    std::unique_ptr<Sequencer> seq;
    if (Sequencer::Open(bytes.data(), bytes.size(), Options(false), &seq) != 0) state.SkipWithError("no sound font");
  }
}
BENCHMARK(BM_FirstOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenToFirstSample(benchmark::State& state) {
  const auto bytes = Cue("load.mid");
  for (auto _ : state) {
    const auto start = Clock::now();
    std::unique_ptr<Sequencer> seq;
    if (Sequencer::Open(bytes.data(), bytes.size(), Options(false), &seq) != 0) {
      state.SkipWithError("no sound font");
      break;
    }
    seq->Play();
    SpinUntil([&] { return seq->Stream().DeliveredFrames() > 0; });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(BM_OpenToFirstSample)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_StopToSilence(benchmark::State& state) {
  const auto bytes = Cue("open.mid");
  std::unique_ptr<Sequencer> seq;
  if (Sequencer::Open(bytes.data(), bytes.size(), Options(false), &seq) != 0) {
    state.SkipWithError("no sound font");
    return;
  }
  for (auto _ : state) {
    seq->Rewind();
    seq->Play();
    SpinUntil([&] { return seq->Stream().DeliveredFrames() > 0 && seq->Stream().PlayedFrames() > 0; });
    const auto start = Clock::now();
    seq->Stop();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (seq->Stream().Busy()) state.SkipWithError("still sounding after stop");
  }
}
BENCHMARK(BM_StopToSilence)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_RenderSpeed(benchmark::State& state) {
  const auto bytes = Cue("Funk-2.mid");
  std::unique_ptr<Sequencer> seq;
  if (Sequencer::Open(bytes.data(), bytes.size(), Options(true), &seq) != 0) {
    state.SkipWithError("no sound font");
    return;
  }
  double heard = 0;
  for (auto _ : state) {
    const uint64_t before = seq->Stream().WrittenFrames();
    seq->Rewind();
    seq->Play();
    seq->Wait(10000);
    heard += static_cast<double>(seq->Stream().WrittenFrames() - before) / Sequencer::kSampleRate;
  }
  state.counters["x_realtime"] = benchmark::Counter(heard, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSpeed)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
