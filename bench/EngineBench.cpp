// The runtime's side of a plug-in utterance: writing the SPR of a 20-word sentence from espeak-ng's analysis,
// and the engine scanning it back into a phrase record. Goal: writing and scanning together under 5 ms (the
// analysis itself, which runs espeak-ng, is measured on its own).
#include <benchmark/benchmark.h>

#include <cstring>

#include "SprScanner.h"
#include "tts/SprWriter.h"

namespace {

const char kSentence[] =
    "The quick brown fox jumped over the lazy dog while seven tired travellers waited patiently beside the old "
    "stone bridge tonight.";

std::vector<zelora::tts::SpeechPiece> Pieces() {
  std::vector<zelora::tts::SpeechPiece> pieces;
  std::string word;
  for (const char* c = kSentence;; ++c) {
    if (*c == ' ' || !*c) {
      pieces.push_back({zelora::tts::SpeechPiece::Kind::kText, word + (*c ? " " : "")});
      pieces.push_back({zelora::tts::SpeechPiece::Kind::kMark, {}});
      word.clear();
      if (!*c) break;
    } else {
      word.push_back(*c);
    }
  }
  return pieces;
}

const zelora::tts::SpeechAnalysis& Analysis() {
  static zelora::tts::SpeechAnalysis a = [] {
    zelora::tts::SpeechAnalysis r;
    zelora::tts::AnalyseSpeech(zelora::tts::SpeechSettings{}, Pieces(), &r);
    return r;
  }();
  return a;
}

void BM_AnalyseSentence(benchmark::State& state) {
  auto pieces = Pieces();
  for (auto _ : state) {
    zelora::tts::SpeechAnalysis a;
    benchmark::DoNotOptimize(zelora::tts::AnalyseSpeech(zelora::tts::SpeechSettings{}, pieces, &a));
  }
}
BENCHMARK(BM_AnalyseSentence)->Unit(benchmark::kMillisecond);

void BM_WriteAndScanSpr(benchmark::State& state) {
  const auto& a = Analysis();
  for (auto _ : state) {
    std::string spr = zelora::tts::WriteSpr(a, zelora::tts::SprVoice{}, zelora::tts::SpeechSettings{});
    zelora::engine::druSprPhrase phrase;
    benchmark::DoNotOptimize(zelora::engine::SprScanner::Scan(spr.c_str(), spr.size() + 1, &phrase));
  }
}
BENCHMARK(BM_WriteAndScanSpr)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
