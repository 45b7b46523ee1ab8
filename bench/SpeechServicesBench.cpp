// Speech services: preparing page text for speech (with an empty and a 1 000-entry dictionary), reading a
// setting when nothing changed, and the reload after another store's save.
//
// Goals: PrepareText and the walk of its records at least 50 MB/s over about 1 MB of page text in lines of
// about 200 bytes; SettingsRead (CSettings::GetInt) under 20 µs.
#include <benchmark/benchmark.h>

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
    size_t bytes = 0;
    for (auto _ : state) {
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
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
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

BENCHMARK(BM_PrepareTextEmptyDictionary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareText1000Words)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReloadAfterAnotherSave)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunInTemporaryStation(argc, argv); }
