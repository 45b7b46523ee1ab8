// Speech services: preparing page text for speech (with an empty and a 1 000-entry dictionary), reading a
// setting when nothing changed, and the reload after another store's save.
//
// Goals: PrepareText and the walk of its records at least 50 MB/s over about 1 MB of page text in lines of
// about 200 bytes; SettingsRead (CSettings::GetInt) under 20 µs.
//
// Beside text preparation, in the same run, its peer: iconv converting the same lines from UTF-8 to the code
// page (Windows-1252), line by line: the least any speech path does to page text before a speech engine reads
// it. The counter iconv_ratio is the preparation's time over iconv's (lower is better); iconv_MBps its speed.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <chrono>
#include <string>
#include <vector>

#include "speech_services/dictionary/CharNamer.h"
#include "speech_services/dictionary/EntityTable.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechEngine.h"
#include "speech_services/speech/SpeechQueue.h"
#include "speech_services/speech/TextPreparation.h"
#include "speech_services/speech/VoiceSelection.h"
#include "speech_services/dictionary/WordMap.h"
#include "win/registry.h"
#include "win/station.h"
#include "TemporaryStation.h"

namespace {

// About 1 MB of ordinary page text in lines of about 200 bytes.
const std::vector<std::string>& PageLines() {
  static const std::vector<std::string> lines = [] {
    static const char* const kWords[] = {"the", "reader", "Zelora", "page", "link", "heading", "of", "and",
                                         "speech", "WebPage", "2004", "news,", "list", "text.", "a", "form"};
    std::vector<std::string> out;
    uint64_t seed = 42;
    size_t total = 0;
    while (total < 1000000) {
      std::string line;
      while (line.size() < 200) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        line += kWords[(seed >> 33) % 16];
        line += ' ';
      }
      total += line.size();
      out.push_back(std::move(line));
    }
    return out;
  }();
  return lines;
}

class Preparation {
 public:
  explicit Preparation(int entries) : words_(zelora::station::DataDir() + "/") {
    for (int i = 0; i < entries; ++i) words_.Insert(0x409, "word" + std::to_string(i), "reading");
    words_.Insert(0x409, "Zelora", "zeh lora");
  }
  void Run(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    size_t bytes = 0;
    double ours = 0, peer = 0;
    iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return state.SkipWithError("iconv has no Windows-1252");
    std::string converted(1024, '\0');
    for (auto _ : state) {
      const auto start = Clock::now();
      // As the manager does for an utterance: the settings once, then every line.
      CTextPreparation::Options options = prep_.ReadOptions();
      for (const std::string& line : PageLines()) {
        CSpeechBuffer* buffer = pool_.GetBuffer();
        prep_.PrepareText(options, 0x409, line, buffer, 0, nullptr);
        SpeechRecord r;
        for (bool more = buffer->First(&r); more; more = buffer->Next(&r)) benchmark::DoNotOptimize(r.type);
        pool_.ReturnBuffer(buffer);
        bytes += line.size();
      }
      const auto middle = Clock::now();
      for (const std::string& line : PageLines()) {
        char* in = const_cast<char*>(line.data());
        size_t inLeft = line.size(), outLeft = converted.size();
        char* out = converted.data();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        iconv(cd, &in, &inLeft, &out, &outLeft);
        benchmark::DoNotOptimize(out);
      }
      const auto end = Clock::now();
      ours += std::chrono::duration<double>(middle - start).count();
      peer += std::chrono::duration<double>(end - middle).count();
      state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["iconv_ratio"] = peer > 0 ? ours / peer : 0;
    state.counters["iconv_MBps"] = peer > 0 ? static_cast<double>(bytes) / peer / 1e6 : 0;
  }

 private:
  CSettings settings_;
  CCharNamer namer_{&settings_};
  CVekEngine engine_;
  CVoiceSelection voices_{&settings_, &engine_};
  CWordMap words_;
  CSpeechQueue pool_;
  CTextPreparation prep_{&settings_, &namer_, &words_, &voices_, &CEntityTable::Shared(), &pool_};
};

void BM_PrepareTextEmptyDictionary(benchmark::State& state) { Preparation(0).Run(state); }
void BM_PrepareText1000Words(benchmark::State& state) { Preparation(1000).Run(state); }

void BM_SettingsRead(benchmark::State& state) {
  CSettings settings;
  for (auto _ : state) benchmark::DoNotOptimize(settings.GetInt(IntSetting::kPageVoiceRate));
}

void BM_ReloadAfterAnotherSave(benchmark::State& state) {
  CSettings reader;
  CSettings writer;
  int rate = 100;
  for (auto _ : state) {
    state.PauseTiming();
    writer.SetInt(IntSetting::kPageVoiceRate, ++rate % 400 + 70);
    writer.Save();
    state.ResumeTiming();
    benchmark::DoNotOptimize(reader.GetInt(IntSetting::kPageVoiceRate));
  }
}

BENCHMARK(BM_PrepareTextEmptyDictionary)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PrepareText1000Words)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SettingsRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReloadAfterAnotherSave)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunInTemporaryStation(argc, argv); }
