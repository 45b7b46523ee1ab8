// The runtime's side of a plug-in utterance: writing the SPR of a 20-word sentence from espeak-ng's analysis,
// and the engine scanning it back into a phrase record. Goal: writing and scanning together under 5 ms (the
// analysis itself, which runs espeak-ng, is measured on its own). The engine's front end then takes the SPR
// to leaf pitches (phones, leaves, durations, energies, the re-timed runtime contour). Goal: under 2 ms.
// Finally the built voice speaks the sentence: `realtime_factor` (audio seconds per second of synthesis; goal
// at least 50) and `first_audio_ms` (from the call to the first sample at the audio callback; goal under 50).
//
// `EngineBench --run <wav> [<stamp>] -- <program> <arguments...>` is what bench/EngineBench.sh times each tool
// with, from process start as a user runs it: it prints "<first audio s> <wall s> <peak kB> <cpu s>". The first
// audio is when the program's first samples were ready to be heard: the time the runtime's audio stream stamps
// in <stamp> (ZELORA_AUDIO_STAMP, set for the program), or else when the WAV file <wav> first holds samples.
// The wall time runs from the spawn to the program's end; the CPU time is its user and system time, all its
// threads together. The runner itself sleeps while the program runs: it watches the WAV file only until its
// first samples (not at all when the program stamps its first audio), then waits for the end, so that it takes
// no processor time from the program it measures.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

// Seconds on the monotonic clock, which the audio stream's stamp is written in.
double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

off_t FileSize(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Runs a program and times its first audio (see the top of this file); 1 when it could not run or failed.
int RunAndTime(const std::string& wav, const std::string& stamp, char** argv) {
  constexpr off_t kWavHeader = 44;
  const std::string dir = wav.substr(0, wav.rfind('/') + 1);
  const std::string name = wav.substr(dir.size());
  unlink(wav.c_str());
  int watch = -1;
  if (!stamp.empty()) {
    unlink(stamp.c_str());
    setenv("ZELORA_AUDIO_STAMP", stamp.c_str(), 1);
  } else {
    watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || inotify_add_watch(watch, dir.empty() ? "." : dir.c_str(), IN_MODIFY | IN_CLOSE_WRITE) < 0) {
      perror("inotify");
      return 1;
    }
  }
  const double start = MonotonicSeconds();
  // What the program prints is not wanted; its errors are.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) {
    fprintf(stderr, "cannot start %s\n", argv[0]);
    return 1;
  }
  double first = -1;
  int status = 0;
  rusage usage{};
  bool ended = false;
  // Until the WAV file holds samples: the file's changes, and now and then whether the program has ended.
  while (watch >= 0 && first < 0) {
    pollfd p{watch, POLLIN, 0};
    if (poll(&p, 1, 1) <= 0) {
      if (wait4(pid, &status, WNOHANG, &usage) == pid) {
        ended = true;
        break;
      }
      continue;
    }
    alignas(inotify_event) char events[4096];
    const ssize_t n = read(watch, events, sizeof events);
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(events + at);
      if (first < 0 && e->len && name == e->name && FileSize(wav) > kWavHeader) first = MonotonicSeconds() - start;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  if (watch >= 0) close(watch);
  while (!ended) {
    const pid_t got = wait4(pid, &status, 0, &usage);
    if (got == pid) ended = true;
    if (got < 0 && errno != EINTR) {
      perror("wait4");
      return 1;
    }
  }
  const double wall = MonotonicSeconds() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "%s failed\n", argv[0]);
    return 1;
  }
  if (!stamp.empty()) {
    double at = 0;
    FILE* f = fopen(stamp.c_str(), "r");
    if (!f || fscanf(f, "%lf", &at) != 1) {
      fprintf(stderr, "%s made no sound\n", argv[0]);
      if (f) fclose(f);
      return 1;
    }
    fclose(f);
    first = at - start;
  } else if (first < 0 && FileSize(wav) > kWavHeader) {
    // Written in one piece as the program ended, between two looks.
    first = wall;
  }
  if (first < 0) {
    fprintf(stderr, "%s wrote no samples to %s\n", argv[0], wav.c_str());
    return 1;
  }
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  printf("%.6f %.6f %ld %.6f\n", first, wall, usage.ru_maxrss, seconds(usage.ru_utime) + seconds(usage.ru_stime));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 && strcmp(argv[1], "--run") == 0) {
    const bool stamped = strcmp(argv[3], "--") != 0;
    const int command = stamped ? 5 : 4;
    if (argc <= command || strcmp(argv[command - 1], "--") != 0) {
      fprintf(stderr, "usage: EngineBench --run <wav> [<stamp>] -- <program> <arguments...>\n");
      return 2;
    }
    return RunAndTime(argv[2], stamped ? argv[3] : "", argv + command);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
