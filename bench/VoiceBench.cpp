// Loading the built voice en-us-1 (build/zelora/tts/voices/en-us-1, made by the build): from its data files
// and from its one-file image. Goals: the resident memory a load adds stays within 1.3 times the bytes it
// reads from the data files, and within 1.1 times for the image (counters rss_per_byte_read).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "VandrelInst.h"
#include "tts/utility.h"

namespace {

const std::string kVoice = ZELORA_VOICE_DIR;

long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

uint64_t Bytes(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) return fs::file_size(path, ec);
  uint64_t total = 0;
  for (const auto& e : fs::directory_iterator(path, ec)) total += e.is_regular_file() ? e.file_size() : 0;
  return total;
}

// What a load reads: the symbol files, phonegraphs, stems, questions and trees, and either the occurrence
// files or the image.
uint64_t BytesRead(bool image) {
  uint64_t total = 0;
  for (const char* f : {"synthInfo", "pnsp", "fnsp", "phonegraphs", "stems", "questions", "synth.tree", "phonemap"}) {
    total += Bytes(kVoice + "/" + f);
  }
  return total + (image ? Bytes(kVoice + "/OFFLImage") : Bytes(kVoice + "/occ"));
}

std::unique_ptr<zelora::engine::CVandrelInst> Load(bool image) {
  auto inst = std::make_unique<zelora::engine::CVandrelInst>();
  inst->PreferDataFiles(!image);
  inst->tts_init(kVoice.c_str(), nullptr);
  return inst;
}

void LoadVoice(benchmark::State& state, bool image) {
  zelora::tts::Log::SetLevel(0);
  if (!Load(image)->baseInitialised) {
    state.SkipWithError("the voice en-us-1 is not built (run scripts/deps, then the build)");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Load(image));
  const long before = ResidentBytes();
  auto held = Load(image);
  const long added = ResidentBytes() - before;
  state.counters["rss_per_byte_read"] = static_cast<double>(added) / static_cast<double>(BytesRead(image));
}

void BM_LoadVoiceFromFiles(benchmark::State& state) { LoadVoice(state, false); }
void BM_LoadVoiceFromImage(benchmark::State& state) { LoadVoice(state, true); }
BENCHMARK(BM_LoadVoiceFromFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadVoiceFromImage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
