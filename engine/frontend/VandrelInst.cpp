// The engine instance: its life, initialisation step by step, the synthesis driver and the index data.
#include "VandrelInst.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngineLog.h"
#include "VoiceTextReader.h"
#include "tts/utility.h"
#include "win/files.h"
#include "win/station.h"

namespace zelora::engine {

namespace {
// A console-command handler: 0 done, 1 failed (logged), 2 not its command. The loaders also set the stage
// synthesis starts from.
struct ConsoleHandler {
  const char* name;
  int (*handle)(CVandrelInst& engine, const char* text, int* startStage);
};

// The handlers in the order a command is offered to them.
constexpr ConsoleHandler kConsoleHandlers[] = {
    {"core", [](CVandrelInst& e, const char* text, int*) { return e.core_command(text); }},
    {"pitch", [](CVandrelInst& e, const char* text, int*) { return e.pitch_command(text); }},
    {"duration", [](CVandrelInst& e, const char* text, int*) { return e.duration_command(text); }},
    {"phfn", [](CVandrelInst& e, const char* text, int* stage) { return e.load_phones_command(text, stage); }},
    {"peti", [](CVandrelInst& e, const char* text, int* stage) { return e.load_phones_command_dru(text, stage); }},
    {"xwal", [](CVandrelInst& e, const char* text, int* stage) { return e.load_xwal_command(text, stage); }},
    {"lffn", [](CVandrelInst& e, const char* text, int* stage) { return e.load_leaves_command(text, stage); }},
    {"unit selection", [](CVandrelInst& e, const char* text, int*) { return e.leaves2occs_command(text); }},
    {"waveform", [](CVandrelInst& e, const char* text, int*) { return e.occs2speech_command(text); }},
    {"splice", [](CVandrelInst& e, const char* text, int*) { return e.splice_command(text); }},
};

// A stage of ordinary synthesis that decides the sentence's leaves and their prosody: 0, or failure (its name
// goes into the message).
struct LeafStage {
  const char* name;
  int (*run)(CVandrelInst& engine, syn_sentence* sentence);
  bool leavesOnlyEnd;  // where mode-2 bit 0x200 stops synthesis
};

constexpr LeafStage kLeafStages[] = {
    {"phones2leaves", [](CVandrelInst& e, syn_sentence* s) { return e.phones2leaves(s, 1); }, true},
    {"comp_leaf_durs", [](CVandrelInst& e, syn_sentence* s) { return e.comp_leaf_durs(s); }, false},
    {"comp_leaf_ens", [](CVandrelInst& e, syn_sentence* s) { return e.comp_leaf_ens(s); }, false},
    {"comp_f0_contour", [](CVandrelInst& e, syn_sentence* s) { return e.comp_f0_contour(s); }, false},
    {"comp_leaf_f0s", [](CVandrelInst& e, syn_sentence* s) { return e.comp_leaf_f0s(s); }, false},
};

// A stage's set-up at initialisation: 0, or failure with its message.
struct InitStage {
  const char* failure;
  int (*run)(CVandrelInst& engine);
};

constexpr InitStage kInitStages[] = {
    {"Problem in phones2leaves initialisation", [](CVandrelInst& e) { return e.phones2leaves_init(); }},
    {"Problem in comp_leaf_durs_init initialisation", [](CVandrelInst& e) { return e.comp_leaf_durs_init(); }},
    {"Problem in comp_leaf_ens_init initialisation", [](CVandrelInst& e) { return e.comp_leaf_ens_init(); }},
    {"Problem in comp_f0_contour_init initialisation", [](CVandrelInst& e) { return e.comp_f0_contour_init(); }},
    {"Problem in leaves2occs_init initialisation", [](CVandrelInst& e) { return e.leaves2occs_init(); }},
    {"Problem in occs2speech_init initialisation", [](CVandrelInst& e) { return e.occs2speech_init(); }},
};

constexpr const char* kTtsInit = "CVandrelInst::tts_init";
constexpr const char* kSynth = "CVandrelInst::synthesise";
constexpr size_t kMaxTextBuffer = 1u << 20;

bool Readable(const std::string& path) {
  struct stat st{};
  const std::string real = win::MapFullPath(path, win::PathUse::kRead);
  return stat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(real.c_str(), R_OK) == 0;
}

void SetName(std::optional<std::string>& slot, const char* name) {
  if (name && *name) {
    slot = name;
  } else {
    slot.reset();
  }
}
}  // namespace

uint32_t PhoneCode(const std::string& name) {
  uint32_t code = 0;
  for (size_t i = 0; i < 4 && i < name.size(); ++i) code |= static_cast<uint32_t>(static_cast<uint8_t>(name[i])) << (8 * i);
  return code;
}

CVandrelInst::CVandrelInst() : gmem_(std::make_unique<CGlobalMem>(this)) {}

CVandrelInst::~CVandrelInst() {
  gmem_.reset();
  for (Chunk& c : chunks_) free(c.data - 8);
  chunks_.clear();
  cout_.Flush();
}

bool CVandrelInst::SetLogName(std::optional<std::string>& slot, const char* name, const char* what) {
  if (name && *name) {
    const std::string data = station::DataDir() + "/";
    const std::string real = win::MapFullPath(name, win::PathUse::kCreate);
    if (!consoleMode_ || real.compare(0, data.size(), data) != 0) {
      VLOG_ERROR("CVandrelInst::setLog", "The %s %s is refused", what, name);
      slot.reset();
      return false;
    }
    station::EnsureDir(station::DataDir());
  }
  SetName(slot, name);
  return true;
}

// The logs hold spoken text: they are kept only in console mode, in files of the user's data folder.
void CVandrelInst::setSprLog(const char* name) { SetLogName(sprLog_, name, "phrase-record log"); }
void CVandrelInst::setBufferLog(const char* name) { SetLogName(bufferLog_, name, "buffer log"); }
void CVandrelInst::setTextLog(const char* name) { SetLogName(textLog_, name, "normalised-text log"); }

int CVandrelInst::setCMMTimers() {
  CGlobalMem& g = *gmem_;
  if (getSynthInfoInt("UseFastLoad", 1) == 0) {
    g.SetFastLoad(false);
    VLOG_WARN("CVandrelInst::setCMMTimers", "Fastload is set turned off");
    return 0;
  }
  g.SetFastLoad(true);
  long size = getSynthInfoInt("ExtReadOnlyMemorySize", -1);
  if (size == -1) size = getSynthInfoInt("ReadOnlyMemorySize", -1);
  if (size != -1) g.SetReadOnlySize(size);
  if (getSynthInfoInt("ExtReadOnlyMemorySize", -1) != -1) phraseSplicing = false;
  // The splice image: built only on request too; else read when the configuration names it.
  const bool build = !buildFolder_.empty() && !imageInMemory_;
  long psMb = getSynthInfoInt("MaxChunkForPSFastLoadBuild", 125);
  if (psMb <= 0 || psMb > 4095) psMb = 125;
  const long ps = getSynthInfoInt("PSReadOnlyMemorySize", -1);
  g.SetSpliceSize(build || ps == -1 ? psMb << 20 : ps, build);
  // A build happens only when the voice builder asked for one, into its own folder.
  if (build) {
    long mb = getSynthInfoInt("MaxChunkForFastLoadBuild", 250);
    if (mb <= 0 || mb > 4095) mb = 250;
    if (!g.StartBuild(buildFolder_, static_cast<size_t>(mb) << 20)) return 1;
  }
  return 0;
}

int CVandrelInst::allocVoiceData(size_t count, size_t size, const char* name, void** out, int plain) {
  if (!out) return 2;
  if (gmem_->FastLoad() && gmem_->Base() && plain != 1) {
    int r = gmem_->getNamedBlock(count, size, name, out);
    return r == 2 ? 2 : r;
  }
  void* p = my_malloc(count, size, plain);
  if (!p) return 2;
  *out = p;
  return 0;
}

int CVandrelInst::getSpliceMemory(size_t count, size_t size, void** out) {
  return gmem_->GetSpliceBlock(count, size, out);
}

int CVandrelInst::tts_init(const char* dataset, const void* image) {
  auto fail = [](const char* message) {
    VLOG_ERROR(kTtsInit, "%s", message);
    return 1;
  };
  OfflHeader header;
  bool haveHeader = false;
  if (image) {
    const uint32_t total = OfflImageTotal(image);
    if (!ParseOfflImage(static_cast<const uint8_t*>(image), total, &header) || header.config.empty()) {
      return fail("Failed while loading SynthInfo stuff from OFFLImage file");
    }
    haveHeader = true;
    datasetDir_.clear();
  } else {
    if (!dataset) return fail("No dataset and no voice image given");
    datasetDir_ = dataset;
    const std::string offl = datasetDir_ + "/OFFLImage";
    if (!preferFiles_ && Readable(offl)) {
      if (!gmem_->MapOfflFile(offl, &header) || header.config.empty()) {
        return fail("Failed while loading SynthInfo stuff from OFFLImage file");
      }
      haveHeader = true;
    } else if (Readable(datasetDir_ + "/synthInfo")) {
      imageInMemory_ = false;
      displayName_ = getSynthInfoString("DataSetName", "").value_or("");
    }
  }
  voiceFiles_.SetFolder(datasetDir_);
  if (haveHeader) {
    displayName_ = header.name;
    baseConfigText_ = header.config;
    SetDatasetText(header.config);
    gmem_->loadOffsets(header.offsets.data(), header.offsets.size());
    imageInMemory_ = true;
  }
  // The trace switch.
  if (getSynthInfoInt("debug_trace", 0) != 0) SetTraceSwitch(1);
  // The synthesis mode, whose bit 0x20000000 splices phrases.
  const long mode = getSynthInfoInt("synthesis_mode", -10);
  if (mode == -10) return fail("synthesis_mode not specified in DDINF");
  synthesisMode = synthesisModeSaved = mode;
  phraseSplicing = (mode & 0x20000000) != 0;
  // Runtime phones, verbosity and the prosody values.
  formantPhones = getSynthInfoInt("formantphones", 1);
  verbosity = getSynthInfoInt("verbosity", 0);
  {
    const double fr = getSynthInfoDouble("f0_range", 2.0);
    range1Default_ = range1_ = getSynthInfoDouble("f0_range_1", fr);
    range2Default_ = range2_ = getSynthInfoDouble("f0_range_2", fr);
    durSpeedFactor = getSynthInfoDouble("dur_speed_factor", 1.0);
    defaultPitchBase_ = pitchBase_ = DefaultPitchBase();
    // The two prosody sets (phrases ending in ",", "." or ";", and the others) default to the voice's own.
    const double dru = getSynthInfoDouble("f0_dru", 0.0);
    savedF0Dru1 = f0Dru1 = getSynthInfoDouble("f0_dru_1", dru);
    savedF0Dru2 = f0Dru2 = getSynthInfoDouble("f0_dru_2", dru);
    savedSynthesisMode1 = synthesisMode1 = getSynthInfoInt("synthesis_mode_1", mode);
    savedSynthesisMode2Prosody = synthesisMode2Prosody = getSynthInfoInt("synthesis_mode_2", mode);
  }
  // The memory pool.
  if (my_malloc_init() != 0) return fail("Problem in my_malloc initialisation");
  // The voice memory manager.
  if (setCMMTimers() != 0) return fail("Problem initializing CMM");
  // The read-only images the configuration names.
  if (!imageInMemory_ && gmem_->loadImages(datasetDir_.c_str()) != 0) return 1;
  // The read-only memory from the voice image, unless the voice splices phrases.
  if (phraseSplicing) imageInMemory_ = false;
  if (imageInMemory_ && gmem_->getOFFLImageReadOnlyMemory(header.image, header.imageSize, header.imageVersion) != 0) {
    return fail("Failed to read ReadOnlyMemory stuff from OFFLImage file.");
  }
  // The voice database's tables take their bases from the image (GlobalMem().base()), whose version must be
  // the engine's.
  if (getSynthInfoInt("UseFastLoad", 1) != 0 && gmem_->isImageLoaded() && imageVersion != kImageVersion) {
    VLOG_ERROR(kTtsInit, "Fastload image version %f doesn't match with the fastload build engine version %f",
               static_cast<double>(imageVersion), static_cast<double>(kImageVersion));
    return 1;
  }
  // The table files the image keeps come before the folder's; an image being built keeps those it reads.
  if (gmem_->isImageLoaded() && !voiceFiles_.Attach(*gmem_, datasetDir_)) return 1;
  voiceFiles_.KeepOpened(gmem_->Building());
  // The base synthesiser and the voice database.
  if (base_synth_init() != 0) return fail("Problem in base initialisation");
  // The leaf entries: synthesis reads the leaf entries in place (their references are offsets in every form of the arena).
  if (!leafEntries) return fail("Problem allocating leaf_info** array while copying from vandrel_leafs object.");
  // The language.
  if (getSynthInfoInt("language", -10) == -10) return fail("language not specified in DDINF");
  // The phone map, then the pipeline's stages in their order.
  if ((synthesisMode & 0x17000000) && map_dru2orv_init() != 0) return fail("Problem calling map_dru2orv_init()");
  for (const InitStage& stage : kInitStages) {
    if (stage.run(*this) != 0) return fail(stage.failure);
  }
  // The splice dictionary.
  if (phraseSplicing && splice_dict_init() != 0) return fail("Problem initialising splicing hash tables");
  // The pool shrunk to what it holds, and its guards checked.
  if (my_malloc_flush() != 0) return fail("Problem in my_malloc flush");
  if (memory_check() != 0) return fail("Memory corrupted afer core system initialisation");
  // Ready.
  cout_ << "" << coutEnd << "ready to synthesise: " << coutEnd << coutEnd;
  // The image build: it records what the voice's data files make of it; the instance that built it does not speak.
  if (gmem_->Building()) {
    imageBuilt_ = true;
    voiceFiles_.KeepOpened(false);
    if (!voiceFiles_.WriteTo(*gmem_, datasetDir_)) return 1;
    return gmem_->writeImages(datasetDir_.c_str()) == 0 ? 0 : 1;
  }
  return 0;
}

void CVandrelInst::prepareIndexData(const syn_sentence& sentence) {
  phonemeList_.clear();
  wordList_.clear();
  samplesSent_ = 0;
  carry_.clear();
  if (!sentence.druphrase) return;
  const int rate = sampleRate > 0 ? sampleRate : 0;
  long phoneTotal = 0, wordTotal = 0;
  double phoneFraction = 0, wordFraction = 0;
  // The marks fall where the speech is once the speed factor has shortened or lengthened it.
  const double speed = durSpeedFactor > 0 ? durSpeedFactor : 1.0;
  auto samplesOf = [rate, speed](int ms, double& fraction) {
    double exact = static_cast<double>(ms) * rate / 1000.0;
    if (speed != 1.0) exact /= speed;
    int whole = static_cast<int>(std::floor(exact));
    fraction += exact - whole;
    if (fraction >= 1.0) {
      ++whole;
      fraction -= 1.0;
    }
    return whole;
  };
  std::vector<druSprWord> words = sentence.druphrase->words;
  for (size_t w = 0; w < words.size(); ++w) {
    druSprWord& word = words[w];
    if (formantPhones && word.label.empty()) continue;
    if (formantPhones) {
      for (const druSprSyllable& syl : word.syllables) {
        for (const druSprPhone& ph : syl.phones) {
          PhonemeIndex r;
          r.code = PhoneCode(ph.name);
          r.durationMs = ph.p + ph.b + ph.t;
          r.samples = samplesOf(r.durationMs, phoneFraction);
          phoneTotal += r.samples;
          r.endPosition = phoneTotal;
          phonemeList_.push_back(r);
        }
      }
    }
    int duration = word.timingSum;
    if (word.length == 0 && w + 1 < words.size() && words[w + 1].label == "SIL" && words[w + 1].length != 0) {
      word.length = words[w + 1].length;
      duration += words[w + 1].timingSum;
      words[w + 1].length = 0;
      words[w + 1].timingSum = 0;
    }
    WordIndex r;
    r.value = word.length;
    r.kind = word.endKind;
    r.userMarks = word.markerCount;
    r.durationMs = duration;
    r.samples = samplesOf(duration, wordFraction);
    wordTotal += r.samples;
    r.endPosition = wordTotal;
    wordList_.push_back(r);
  }
}

void CVandrelInst::sendRemainingIndexData() {
  while (ReportPhoneme(kSynth)) {
  }
  while (ReportWord(kSynth)) {
  }
}

void CVandrelInst::FinishUtterance(std::unique_ptr<syn_sentence> sentence, bool sendIndex) {
  free_sentence(std::move(sentence));
  if (sendIndex) sendRemainingIndexData();
  phonemeList_.clear();
  wordList_.clear();
  if (restoreFlag_) RestoreProsody();
}

std::unique_ptr<wav_info> CVandrelInst::synthesise(const char* input, size_t length) {
  failed_ = false;
  stopped_ = false;
  if (!input || length < 3) return nullptr;
  const size_t textLen = strnlen(input + 1, length - 1);
  if (textLen < 2) return nullptr;
  const char* text = input + 1;

  // An instance that built its voice's image only delivers the marks of what it is given.
  if (imageBuilt_) {
    if (input[0] != '*') {
      std::unique_ptr<syn_sentence> sentence = syn_sentence_alloc();
      std::string buffer(1, '\0');
      buffer.append(text, textLen);
      buffer.append(2, '\0');
      if (load_phones_from_Dru(sentence.get(), buffer.data(), buffer.size()) != 0) {
        VLOG_ERROR(kSynth, "Problem loading phones from DRU, aborting");
        failed_ = true;
      } else {
        prepareIndexData(*sentence);
      }
      FinishUtterance(std::move(sentence), /*sendIndex=*/true);
    }
    cout_ << "Fast load was created with this instance. Please destroy and recreate the instance to synthesize"
          << coutEnd;
    return nullptr;
  }

  if (input[0] == '*') {
    // Console commands serve tools and tests only.
    if (!consoleMode_) {
      VLOG_ERROR(kSynth, "Console commands are not accepted here (%s)", text);
      failed_ = true;
      return nullptr;
    }
    // Each handler in turn until one knows the command (2: not its own).
    int stage = 1;
    int r = 2;
    for (const ConsoleHandler& handler : kConsoleHandlers) {
      r = handler.handle(*this, text, &stage);
      if (r != 2) break;
    }
    if (r == 2) VLOG_ERROR(kSynth, "Unrecognised command (%s)", text);
    failed_ = r != 0;
    // The "phfn", "xwal" and "lffn" files are only recorded; "peti" synthesises its phrase buffer.
    if (r != 0 || stage != 5) return nullptr;
    std::unique_ptr<syn_sentence> sentence = syn_sentence_alloc();
    currentInput_.clear();
    const int loaded = load_phones_from_Dru_disk(sentence.get());
    return RunFrontEnd(std::move(sentence), loaded);
  }

  // Text without the phrase end waits for the rest of its phrase.
  if (!memchr(text, '$', textLen)) {
    if (textBuffer_.size() + textLen > kMaxTextBuffer) {
      VLOG_ERROR(kSynth, "The text waiting for its phrase end exceeds 1 MiB; it is dropped");
      textBuffer_.clear();
      failed_ = true;
      return nullptr;
    }
    appendText(input, length);
    return nullptr;
  }
  std::string joined;
  if (!textBuffer_.empty()) {
    if (textBuffer_.size() + textLen > kMaxTextBuffer) {
      VLOG_ERROR(kSynth, "The phrase exceeds 1 MiB; it is dropped");
      textBuffer_.clear();
      failed_ = true;
      return nullptr;
    }
    joined = appendText(input, length);
  } else {
    joined.assign(1, '\0');
    joined.append(text, textLen);
    joined.append(2, '\0');
  }
  if (sprLog_) {
    FILE* f = win::OpenFile(sprLog_->c_str(), "wb");
    if (f) {
      std::string spr(joined.data() + 1, strnlen(joined.data() + 1, joined.size() - 1));
      tts::Cipher(kVoiceCipherScheme).Encipher(spr.data(), spr.size());
      fwrite(spr.data(), 1, spr.size(), f);
      fputc('\n', f);
      fclose(f);
    }
  }
  // Text that begins with 'e' resets the prosody for this utterance.
  if (joined.size() > 1 && joined[1] == 'e') setParameter(TSI_PLUGIN_RESET, 0);
  // The phrase into a new sentence.
  std::unique_ptr<syn_sentence> sentence = syn_sentence_alloc();
  currentInput_ = joined;
  const int loaded = load_phones_from_Dru(sentence.get(), joined.data(), joined.size());
  return RunFrontEnd(std::move(sentence), loaded);
}

std::unique_ptr<wav_info> CVandrelInst::RunFrontEnd(std::unique_ptr<syn_sentence> sentence, int loaded) {
  if (loaded != 0) {
    VLOG_ERROR(kSynth, "Problem loading phones from DRU, aborting");
    failed_ = true;
    FinishUtterance(std::move(sentence), /*sendIndex=*/false);
    return nullptr;
  }
  // A sentence to splice needs its normalised text; one with a "nophone" is spliced from it alone.
  if (phraseSplicing) {
    const druSprPhrase* phrase = sentence->druphrase.get();
    if (!phrase || !phrase->normalisedText || phrase->normalisedText->empty()) {
      VLOG_ERROR(kSynth, "Problem, no normalized text found, aborting.\n");
      cout_ << (currentInput_.size() > 1 ? currentInput_.c_str() + 1 : "") << coutEnd;
      failed_ = true;
      FinishUtterance(std::move(sentence), /*sendIndex=*/false);
      return nullptr;
    }
    for (const syn_phone& p : sentence->phones) {
      const char* name = spelling_of(1, p.phone);
      if (name && strcmp(name, "nophone") == 0) {
        sentence->phones.clear();
        break;
      }
    }
  }
  // The index marks.
  prepareIndexData(*sentence);
  std::vector<const SpliceEntry*> used;
  auto abort = [&](const char* stageName) {
    VLOG_ERROR(kSynth, "Problem with that input in %s, aborting", stageName);
    failed_ = true;
    release_splices(&used);
    FinishUtterance(std::move(sentence), /*sendIndex=*/true);
    return nullptr;
  };
  // The splice dictionary builds the sentence, or it was synthesised ordinarily.
  if (phraseSplicing) {
    std::unique_ptr<wav_info> bailed;
    const int r = splice_dict(sentence.get(), &used, &bailed);
    if (r == 1) {
      free_sentence(std::move(sentence));
      return bailed;
    }
    if (r != 0) {
      VLOG_ERROR(kSynth, "Problem loading phones from splice dictionary, aborting");
      failed_ = true;
      FinishUtterance(std::move(sentence), /*sendIndex=*/false);
      return nullptr;
    }
    SplicedWordLengths(*sentence);
  } else {
    for (const LeafStage& stage : kLeafStages) {
      if (stage.run(*this, sentence.get()) != 0) return abort(stage.name);
      // Mode-2 bit 0x200 wants the leaves alone: no prosody, no audio.
      if (stage.leavesOnlyEnd && (synthesisMode2 & 0x200)) {
        if (verbosity & 0x1) cout_ << "smod2 & 0x200 set : Stopping after phones2leaves()" << coutEnd;
        FinishUtterance(std::move(sentence), /*sendIndex=*/true);
        return nullptr;
      }
    }
  }
  // Unit selection, which also generates and streams the waveform.
  if (leaves2occs(sentence.get()) != 0) {
    if (!stopped_) return abort("leaves2occs");
    // Stopped by the runtime, which wants nothing more of this utterance.
    VLOG_TRACE(kSynth, "The utterance was stopped");
    release_splices(&used);
    FdRelease();
    FinishUtterance(std::move(sentence), /*sendIndex=*/false);
    return nullptr;
  }
  if (speech2output(sentence.get()) != 0) {
    VLOG_ERROR(kSynth, "Problem with that input in speech2output, aborting");
    failed_ = true;
    release_splices(&used);
    FinishUtterance(std::move(sentence), /*sendIndex=*/false);
    return nullptr;
  }
  std::unique_ptr<wav_info> result = std::move(sentence->result);
  // The splice files and the work buffers are released; the end code tells how the last word ends.
  release_splices(&used);
  FdRelease();
  int endCode = 4;
  if (sentence->druphrase && !sentence->druphrase->words.empty()) {
    const druSprWord& w = sentence->druphrase->words.back();
    if (!w.syllables.empty() && !w.syllables[0].phones.empty()) {
      const druSprPhone& ph = w.syllables[0].phones[0];
      if (ph.p != 0 && ph.t != 0) endCode = 3;
    }
  }
  // The utterance's last marks go before its end, so that the runtime hears every mark of it.
  FinishUtterance(std::move(sentence), /*sendIndex=*/true);
  if (sixthCallback.fn) sixthCallback.fn(endCode, sixthCallback.user);
  if (verbosity & 0x800) cout_ << "ready_" << (result ? result->name.c_str() : "") << coutEnd;
  return result;
}

std::unique_ptr<wav_info> CVandrelInst::SynthesiseBailedOut() {
  // The bail-out modes never splice: the sentence cannot come back here.
  const long mode = synthesisMode, mode1 = synthesisMode1, mode2Prosody = synthesisMode2Prosody, mode2 = synthesisMode2;
  std::string detached;
  detached.swap(textBuffer_);
  synthesisMode = synthesisMode1 = synthesisMode2Prosody = spliceDict_.bailMode & ~0x20000000L;
  synthesisMode2 = spliceDict_.bailMode2;
  phraseSplicing = false;
  std::unique_ptr<syn_sentence> sentence = syn_sentence_alloc();
  const std::string input = currentInput_;
  const int loaded = input.empty() ? load_phones_from_Dru_disk(sentence.get())
                                   : load_phones_from_Dru(sentence.get(), input.data(), input.size());
  std::unique_ptr<wav_info> result = RunFrontEnd(std::move(sentence), loaded);
  phraseSplicing = true;
  synthesisMode = mode, synthesisMode1 = mode1, synthesisMode2Prosody = mode2Prosody, synthesisMode2 = mode2;
  textBuffer_.swap(detached);
  currentInput_ = input;
  return result;
}

void CVandrelInst::SplicedWordLengths(const syn_sentence& sentence) {
  // Each spliced word's samples, with the pauses before it; a pause at the end goes to the last word.
  std::vector<long> lengths(sentence.words.size(), 0);
  long pending = 0;
  size_t word = 0;
  for (size_t i = 0; i < sentence.phones.size(); ++i) {
    const syn_phone& p = sentence.phones[i];
    if (p.firstLeaf < 0) continue;
    long d = 0;
    for (int l = p.firstLeaf; l <= p.lastLeaf && static_cast<size_t>(l) < sentence.leaves.size(); ++l) {
      d += std::max(0, sentence.leaves[static_cast<size_t>(l)].duration);
    }
    while (word < lengths.size() && static_cast<long>(i) > sentence.words[word].values[1]) ++word;
    if (word < lengths.size() && static_cast<long>(i) >= sentence.words[word].values[0]) {
      lengths[word] += pending + d;
      pending = 0;
    } else {
      pending += d;
    }
  }
  if (!lengths.empty()) lengths.back() += pending;
  long end = 0;
  for (size_t k = 0; k < wordList_.size(); ++k) {
    WordIndex& r = wordList_[k];
    r.samples = k < lengths.size() ? static_cast<int>(lengths[k]) : 0;
    r.durationMs = sampleRate > 0 ? static_cast<int>(static_cast<long>(r.samples) * 1000 / sampleRate) : 0;
    end += r.samples;
    r.endPosition = end;
  }
}

}  // namespace zelora::engine
