// The base synthesiser's console commands: mode words, verbosity, output settings, version and dataset
// information, table writers, pitch deltas and synthesising a file of inputs. Commands that read or write
// files accept only names inside the dataset folder or the console folder of the user's data folder.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DcsTree.h"
#include "EngineLog.h"
#include "PcmWave.h"
#include "VandrelInst.h"
#include "VoiceTextReader.h"
#include "win/files.h"

namespace zelora::engine {

namespace {
constexpr const char* kVersion = "3.19";
constexpr size_t kMaxInputLine = 10000;

// A number read as C's "%i" reads it (decimal, octal or hexadecimal).
bool ParseLong(const std::string& word, long* value) { return sscanf(word.c_str(), "%li", value) == 1; }
}  // namespace

int CVandrelInst::SetModeWord(const std::string& arg, long* word, const char* name, const char* wordName) {
  long v = 0;
  if (!ParseLong(arg, &v)) {
    VLOG_ERROR(kCoreCommandLog, "Problem interpreting %s.", name);
    return 1;
  }
  if (v < 0) {
    VLOG_ERROR(kCoreCommandLog, "%s out of range.  Now set to 0.", wordName);
    *word = 0;
    return 1;
  }
  if ((v & 0x40) && !(base.synthesisModeAtInit & 0x40)) {
    VLOG_WARN(kCoreCommandLog, "Sorry, %s 0x40 (vowel and accent pitch model) must be switched on at initialisation time", wordName);
    VLOG_WARN(kCoreCommandLog, "Removing this option from the smod just specified");
    v &= ~0x40L;
  }
  if (v & 0x10) {
    cout_ << "synth: Warning, you have set " << wordName << " & 0x10 which will use" << coutEnd;
    cout_ << "an outside pitch generator that runs scripts on remote file systems;" << coutEnd;
    cout_ << "this engine has no such generator and will not synthesise with it." << coutEnd;
  }
  *word = v;
  return 0;
}

int CVandrelInst::core_command(const char* text) {
  std::vector<std::string> w;
  const int split = SplitCommand(text, &w, "Command longer than 1023 characters.  aborting.");
  if (split == 1) return 1;
  const std::string& cmd = w[0];
  const bool noArgument = w.size() < 2;
  const std::string arg = noArgument ? std::string() : w[1];

  if (cmd == "repl") {
    cout_ << "synth: Replaying previous waveform..." << coutEnd;
    VLOG_ERROR(kCoreCommandLog, "No waveform to replay.");
    return 1;
  }
  if (cmd == "exit") {
    // The engine lives inside its host; ending the host's process is not the engine's to do.
    cout_ << "synth: Exiting..." << coutEnd;
    VLOG_WARN(kCoreCommandLog, "\"exit\" does not end the host process");
    return 0;
  }
  if (cmd == "rewriteOFFLImage") return rewriteOFFLImage();
  if (cmd == "vers") {
    cout_ << "synth : Runtime code version : " << kVersion << coutEnd << coutEnd;
    return 0;
  }
  if (cmd == "dinf") return DatasetInfo();
  if (cmd == "cachestats") return 0;  // the voice cache stores nothing
  if (noArgument) return 2;

  if (cmd == "createcustomvoice") return CreateCustomVoice(arg);
  if (cmd == "echo") {
    cout_ << arg.c_str() << coutEnd;
    return 0;
  }
  if (cmd == "ostm" || cmd == "odir") {
    (cmd == "ostm" ? outputStem : outputDir) = arg;
    return 0;
  }
  if (cmd == "omod" || cmd == "verb") {
    const bool omod = cmd == "omod";
    long v = 0;
    if (!ParseLong(arg, &v)) {
      VLOG_ERROR(kCoreCommandLog, omod ? "Problem interpreting output mode." : "Problem interpreting verbosity.");
      return 1;
    }
    long& target = omod ? base.outputMode : verbosity;
    if (v < 0 || v > 0x4000000) {
      VLOG_ERROR(kCoreCommandLog, omod ? "Output mode out of range.  Now set to 0." : "Verbosity out of range.  Now set to 0.");
      target = 0;
      return 1;
    }
    target = v;
    return 0;
  }
  if (cmd == "smod") {
    const int r = SetModeWord(arg, &synthesisMode, "synthesis mode", "synthesis_mode");
    if (r == 0) synthesisMode1 = synthesisMode;
    return r;
  }
  if (cmd == "smod_1") return SetModeWord(arg, &synthesisMode1, "synthesis mode_1", "synthesis_mode_1");
  if (cmd == "smod_2") return SetModeWord(arg, &synthesisMode2Prosody, "synthesis mode_2", "synthesis_mode_2");
  if (cmd == "smod2") {
    long v = 0;
    if (!ParseLong(arg, &v)) {
      VLOG_ERROR(kCoreCommandLog, "Problem interpreting synthesis mode2.");
      return 1;
    }
    if (v < 0) {
      VLOG_ERROR(kCoreCommandLog, "synthesis_mode2 out of range.  Now set to 0.");
      synthesisMode2 = 0;
      return 1;
    }
    if ((v & 0x400) && !(base.synthesisMode2AtInit & 0x400)) {
      VLOG_WARN(kCoreCommandLog, "Sorry, smod2 0x400 (Use cash) must be switched on at initialisation time");
      VLOG_WARN(kCoreCommandLog, "Removing this option from the smod2 just specified");
      v &= ~0x400L;
    }
    synthesisMode2 = v;
    return 0;
  }
  if (cmd == "icache" || cmd == "vcache") return 0;  // the voice cache stores nothing
  if (cmd == "debug_trace") {
    SetTraceSwitch(atoi(arg.c_str()));
    return 0;
  }
  if (cmd == "logspr" || cmd == "logbf" || cmd == "lognt") {
    if (cmd == "logspr") setSprLog(arg.c_str());
    else if (cmd == "logbf") setBufferLog(arg.c_str());
    else setTextLog(arg.c_str());
    return 0;
  }
  if (cmd == "write_lastoccindex") {
    WriteLastOccIndex(arg + "/lastoccindex.txt");
    return 0;
  }
  if (cmd == "write_dcstrees") {
    WriteTrees(arg);
    return 0;
  }
  if (cmd == "write_vectorlist") {
    WriteVectorList(arg + "/vectorlist");
    return 0;
  }
  if (cmd == "write_synthinfo") {
    WriteSynthInfo(arg + "/synthInfo");
    return 0;
  }
  if (cmd == "synthInfoExt") {
    return SynthInfoExt(arg);
  }
  if (cmd == "spit") return PitchDeltas(arg);
  if (cmd == "infn") return InputFile(arg);
  return 2;
}

int CVandrelInst::WriteTrees(const std::string& folder) {
  const struct {
    const char* name;
    const DcsTree* tree;
  } sets[] = {{"synth", synthTree.get()},
              {"pitch_tree", pitchTree_.get()},
              {"dur", durTree_.get()},
              {"en", enTree_.get()},
              {"aux_dur_tree", auxDurTree_.get()}};
  int failed = 0;
  for (const auto& set : sets) {
    if (!set.tree) continue;  // not loaded
    const std::string path = folder + "/" + set.name + ".TreeName";
    if (!ConsoleOutputAllowed(path) || set.tree->writeTree2File(path.c_str(), this) != 0) ++failed;
  }
  return failed ? 1 : 0;
}

int CVandrelInst::WriteVectorList(const std::string& path) {
  FILE* f = ConsoleOutputAllowed(path) ? win::OpenRegularStream(path, "wb") : nullptr;
  if (!f) {
    VLOG_ERROR(kCoreCommandLog, "Problem opening output file %s", path.c_str());
    return 1;
  }
  auto put32 = [f](int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    fwrite(b, 1, 4, f);
  };
  put32(vectors.count);
  for (int32_t n = 0; n < vectors.count; ++n) {
    put32(vectors.dimension);
    if (vectors.dimension > 0) fwrite(vectors.Vector(n), 1, static_cast<size_t>(vectors.dimension), f);
  }
  const bool ok = fflush(f) == 0 && !ferror(f);
  fclose(f);
  if (!ok) VLOG_ERROR(kCoreCommandLog, "Problem writing output file %s", path.c_str());
  return ok ? 0 : 1;
}

int CVandrelInst::WriteSynthInfo(const std::string& path) {
  Param* reader = DatasetReader();
  if (!reader->HasText()) return 0;  // no configuration text in memory
  FILE* f = ConsoleOutputAllowed(path) ? win::OpenRegularStream(path, "w") : nullptr;
  if (!f) return 0;
  fwrite(reader->Text().data(), 1, reader->Text().size(), f);
  const bool ok = fflush(f) == 0 && !ferror(f);
  fclose(f);
  if (!ok) VLOG_ERROR(kCoreCommandLog, "Problem writing output file %s", path.c_str());
  return ok ? 0 : 1;
}

int CVandrelInst::SynthInfoExt(const std::string& path) {
  // The configuration is read from the voice's folder or the console folder only.
  if (!ConsoleFileAllowed(path, win::PathUse::kRead)) {
    VLOG_ERROR(kCoreCommandLog, "The configuration file %s is outside the voice and console folders", path.c_str());
    return 1;
  }
  auto reader = std::make_unique<Param>();
  if (!reader->init(path.c_str())) {
    // An unreadable file would leave the voice without any configuration: the current one stays.
    VLOG_ERROR(kCoreCommandLog, "Problem opening configuration file %s", path.c_str());
    return 1;
  }
  reader->selectStanza("SYNTH");
  dataset_ = std::move(reader);
  return 0;
}

bool CVandrelInst::ConsoleOutputAllowed(const std::string& path) {
  if (ConsoleFileAllowed(path, win::PathUse::kCreate)) return true;
  VLOG_ERROR(kCoreCommandLog, "The file %s is outside the console folder", path.c_str());
  return false;
}

int CVandrelInst::play_waveform(const wav_info* w) {
  constexpr const char* kPlay = "CVandrelInst::play_waveform";
  if (!w || w->samples.empty()) {
    VLOG_ERROR(kPlay, "no speech supplied to output");
    return 1;
  }
  if (w->sampleRate < 1 || w->sampleRate > 48000) {
    VLOG_ERROR(kPlay, "sample rate is %d, aborting.", static_cast<int>(w->sampleRate));
    return 1;
  }
  if (pcm_wave_open(w->sampleRate) != 0) {
    VLOG_ERROR(kPlay, "Error initializing wave device for playing speech on Windows");
    return 1;
  }
  if (pcm_wave_play(w->samples.data(), static_cast<long>(w->samples.size())) != 0) {
    VLOG_ERROR(kPlay, "Error in playing the file");
    return 1;
  }
  return 0;
}

int CVandrelInst::DatasetInfo() {
  const std::optional<std::string> name = GetSynthInfoFile("dataset_info");
  if (!name) {
    VLOG_ERROR(kCoreCommandLog, "No dataset_info specified in DDINF/synthInfo");
    VLOG_ERROR(kCoreCommandLog, "Your dataset must pre-date release 3.0");
    return 0;
  }
  VoiceTextReader reader(kMaxInputLine);
  if (!ConsoleFileAllowed(*name, win::PathUse::kRead) || !reader.Open(*name)) {
    VLOG_ERROR(kCoreCommandLog, "Problem opening dataset_info file %s", name->c_str());
    return 1;
  }
  cout_ << "synth : Dataset information : " << coutEnd;
  std::string line;
  while (reader.Next(line)) cout_ << line.c_str() << coutEnd;
  return 0;
}

int CVandrelInst::PitchDeltas(const std::string& path) {
  cout_ << coutEnd << "Computing segmental pitch deltas..." << coutEnd;
  const int fenemes = number_of(2);
  if (fenemes <= 0 || !synthTree) {
    VLOG_ERROR(kCoreCommandLog, "Problem allocating pit_del array.");
    return 1;
  }
  std::vector<double> sum(static_cast<size_t>(fenemes), 0.0);
  std::vector<long> count(static_cast<size_t>(fenemes), 0);
  for (int leaf = 0; leaf < numLeaves; ++leaf) {
    const LeafEntry* e = LeafEntryOf(leaf);
    const uint32_t* table = e ? OccTable(*e) : nullptr;
    const int f = synthTree->findRankLeaf(leaf, this);
    if (!table || f < 0 || f >= fenemes) continue;
    for (int i = 0; i < e->occurrenceCount; ++i) {
      const Occurrence* o = OccurrenceAt(table[i]);
      // Occurrences without a pitch at either end say nothing about the delta.
      if (!o || !(o->startPitch > 0) || !(o->endPitch > 0)) continue;
      sum[static_cast<size_t>(f)] += std::log(static_cast<double>(o->endPitch) / o->startPitch);
      ++count[static_cast<size_t>(f)];
    }
  }
  FILE* out = ConsoleFileAllowed(path, win::PathUse::kCreate) ? win::OpenRegularStream(path, "w") : nullptr;
  if (!out) {
    VLOG_ERROR(kCoreCommandLog, "Problem opening output file %s", path.c_str());
    return 1;
  }
  for (int f = 0; f < fenemes; ++f) {
    const size_t i = static_cast<size_t>(f);
    const double delta = count[i] ? std::exp(sum[i] / static_cast<double>(count[i])) : 1.0;
    const char* name = spelling_of(2, f);
    cout_ << (name ? name : "?") << "\t mean pitch delta (ratio) " << delta << coutEnd;
    fprintf(out, "%s\t%f\n", name ? name : "?", delta);
  }
  const bool ok = fclose(out) == 0;
  if (!ok) VLOG_ERROR(kCoreCommandLog, "Problem opening output file %s", path.c_str());
  return ok ? 0 : 1;
}

int CVandrelInst::InputFile(const std::string& path) {
  if (inInputFile_) {
    VLOG_ERROR(kCoreCommandLog, "\"infn\" inside a file read by \"infn\" is refused (%s)", path.c_str());
    return 1;
  }
  VoiceTextReader reader(kMaxInputLine);
  if (!ConsoleFileAllowed(path, win::PathUse::kRead) || !reader.Open(path)) {
    VLOG_ERROR(kCoreCommandLog, "Problem opening input file %s", path.c_str());
    return 1;
  }
  inInputFile_ = true;
  std::string line;
  while (reader.Next(line)) {
    // Each line is one input as the host would send it, its terminator included.
    synthesise(line.c_str(), line.size() + 1);
  }
  inInputFile_ = false;
  return 0;
}

}  // namespace zelora::engine
