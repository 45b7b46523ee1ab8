// The runtime's side of a plug-in utterance: writing the SPR of a 20-word sentence from espeak-ng's analysis,
// and the engine scanning it back into a phrase record. Goal: writing and scanning together under 5 ms (the
// analysis itself, which runs espeak-ng, is measured on its own). The engine's front end then takes the SPR
// to leaf pitches (phones, leaves, durations, energies, the re-timed runtime contour). Goal: under 2 ms.
// Finally the built voice speaks the sentence: `realtime_factor` (audio seconds per second of synthesis; goal
// at least 50) and `first_audio_ms` (from the call to the first sample at the audio callback; goal under 50).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <set>

#include "DcsTree.h"
#include "SprScanner.h"
#include "VandrelInst.h"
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

// A voice over the SPR's own phones: two states a phone, a one-leaf tree per state.
struct BenchVoice {
  zelora::engine::CVandrelInst inst;
  std::vector<zelora::engine::LeafEntry> leaves;
  std::string spr;
  std::string dir;

  BenchVoice() {
    using namespace zelora::engine;
    spr = zelora::tts::WriteSpr(Analysis(), zelora::tts::SprVoice{}, zelora::tts::SpeechSettings{});
    druSprPhrase phrase;
    SprScanner::Scan(spr.c_str(), spr.size() + 1, &phrase);
    std::set<std::string> names;
    for (const auto& w : phrase.words) {
      for (const auto& y : w.syllables) {
        for (const auto& p : y.phones) names.insert(p.name);
      }
    }
    dir = (std::filesystem::temp_directory_path() / "zelora-voice-XXXXXX").string();
    if (!mkdtemp(dir.data())) return;
    inst.phoneVocabulary = std::make_unique<Vocabulary>();
    inst.fenemeVocabulary = std::make_unique<Vocabulary>();
    for (const char* p : {"-1", "|", "D$", "X"}) inst.phoneVocabulary->Add(p);
    std::string map = "#\n", phones = "-1 | D$ X\n";
    for (const std::string& n : names) {
      if (n == "$") continue;
      inst.phoneVocabulary->Add(n);
      map += n + " " + n + " " + n + " " + n + "\n";
      phones += n + "\n";
    }
    map += "$ D$ D$ D$\n";
    PhoneGraph& g = inst.phonegraph;
    g.numPhones = inst.phoneVocabulary->Count();
    g.numStates.assign(static_cast<size_t>(g.numPhones), 2);
    g.arcs.assign(static_cast<size_t>(g.numPhones), {});
    DcsTree tree;
    auto q = std::make_unique<PRTreeQuestions>(std::make_unique<Vocabulary>());
    tree.SetQuestions(std::move(q));
    for (int p = 0; p < g.numPhones; ++p) {
      for (int s = 1; s <= 2; ++s) {
        const int f = inst.fenemeVocabulary->Add(std::to_string(p) + "_" + std::to_string(s));
        g.arcs[static_cast<size_t>(p)].push_back(f);
        tree.AddTree(f, {DcsTree::Node{}});
      }
    }
    tree.writeTree2File((dir + "/synth.tree").c_str());
    std::ofstream(dir + "/map") << map;
    std::ofstream(dir + "/phones") << phones;
    std::ofstream(dir + "/questions") << "D$ ;\n";
    inst.SetDatasetText("SYNTH\n  language = 0x10000\n  map_fn = ./map\n  phn_context_size = 2\n"
                        "  dur_factor = 0\n  integer_f0_value = 100\n  synth.TreeType = Rank\n"
                        "  synth.TreeName = ./synth.tree\n  synth.questions = ./questions\n  synth.phones = ./phones\n",
                        dir);
    inst.synthTree = std::make_unique<DcsTree>("synth", &inst, 0);
    inst.numLeaves = inst.synthTree->leafCount();
    leaves.assign(static_cast<size_t>(inst.numLeaves) + 1, LeafEntry{});
    for (size_t k = 1; k < leaves.size(); ++k) leaves[k].meanDuration = 800, leaves[k].meanSteps = 1;
    inst.leafEntries = leaves.data();
    inst.sampleRate = 16000;
    inst.baseInitialised = true;
    inst.synthesisMode = 0x4000000;
    inst.comp_leaf_durs_init();
    inst.comp_leaf_ens_init();
    inst.comp_f0_contour_init();
  }
  ~BenchVoice() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_SprToLeafPitches(benchmark::State& state) {
  BenchVoice v;
  std::string buffer(1, '\0');
  buffer += v.spr;
  buffer.append(2, '\0');
  for (auto _ : state) {
    auto s = v.inst.syn_sentence_alloc();
    int r = v.inst.load_phones_from_Dru(s.get(), buffer.data(), buffer.size());
    r |= v.inst.phones2leaves(s.get(), 1);
    r |= v.inst.comp_leaf_durs(s.get());
    r |= v.inst.comp_leaf_ens(s.get());
    r |= v.inst.comp_f0_contour(s.get());
    r |= v.inst.comp_leaf_f0s(s.get());
    if (r != 0) state.SkipWithError("the front end failed");
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_SprToLeafPitches)->Unit(benchmark::kMicrosecond);

struct Heard {
  long samples = 0;
  std::chrono::steady_clock::time_point first;
};
Heard g_heard;

int OnAudio(int count, const int32_t*, uint32_t) {
  if (g_heard.samples == 0) g_heard.first = std::chrono::steady_clock::now();
  g_heard.samples += count;
  return 0;
}

void BM_SpeakSentence(benchmark::State& state) {
  zelora::engine::CVandrelInst inst;
  if (inst.tts_init(ZELORA_VOICE_DIR, nullptr) != 0) {
    state.SkipWithError("the built voice does not start");
    return;
  }
  inst.audioCallback.fn = OnAudio;
  std::string buffer(1, '\0');
  buffer += zelora::tts::WriteSpr(Analysis(), zelora::tts::SprVoice{}, zelora::tts::SpeechSettings{});
  buffer.append(2, '\0');
  double audio = 0, busy = 0, firstMs = 0;
  for (auto _ : state) {
    g_heard = Heard{};
    const auto start = std::chrono::steady_clock::now();
    auto result = inst.synthesise(buffer.data(), buffer.size());
    const auto end = std::chrono::steady_clock::now();
    if (!result || g_heard.samples == 0) {
      state.SkipWithError("the sentence was not spoken");
      return;
    }
    audio += static_cast<double>(g_heard.samples) / inst.sampleRate;
    busy += std::chrono::duration<double>(end - start).count();
    firstMs += std::chrono::duration<double, std::milli>(g_heard.first - start).count();
  }
  state.counters["realtime_factor"] = busy > 0 ? audio / busy : 0;
  state.counters["first_audio_ms"] = firstMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SpeakSentence)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
