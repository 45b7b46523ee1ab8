// CVandrelInst: one loaded voice of the engine and the utterance in progress. Its methods are kept a file per
// stage: VandrelInst.cpp (life, initialisation, the synthesis driver, index data), VandrelInstConfig.cpp
// (configuration getters), VandrelInstPool.cpp (the memory pool), VandrelInstParameters.cpp (parameters),
// VandrelInstTime.cpp (time and pitch helpers), VandrelInstSentence.cpp (sentences and the phrase buffer),
// VandrelInstVocabulary.cpp (symbol look-ups), VandrelInstPhoneMap.cpp (the phone map), VandrelInstPhrase.cpp
// (phones into the sentence), VandrelInstLeaves.cpp (phones to leaves), VandrelInstDurations.cpp,
// VandrelInstEnergies.cpp, VandrelInstPitch.cpp (the contour) and VandrelInstAccents.cpp (the accent model).
#pragma once

#include <cstddef>
#include <array>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "BaseSettings.h"
#include "Cout.h"
#include "DcsTree.h"
#include "GlobalMem.h"
#include "JoinCosts.h"
#include "LeafArray.h"
#include "OccArray.h"
#include "VoiceArena.h"
#include "VoiceRecords.h"
#include "Waveform.h"
#include "Decoder.h"
#include "Param.h"
#include "PhoneContext.h"
#include "SpeechFiles.h"
#include "SpliceRecords.h"
#include "SynSentence.h"
#include "Vocabulary.h"
#include "VoiceFiles.h"
#include "VoiceView.h"
#include "tts/plugin.h"
#include "win/files.h"

namespace zelora::engine {

class CVandrelInst {
 public:
  template <class F>
  struct Callback {
    F fn = nullptr;
    uint32_t user = 0;
  };

  CVandrelInst();
  ~CVandrelInst();
  CVandrelInst(const CVandrelInst&) = delete;
  CVandrelInst& operator=(const CVandrelInst&) = delete;

  // ---- life and synthesis ----
  // 0 on success, 1 on failure (logged).
  int tts_init(const char* dataset, const void* image);
  // One input: a console command ('*' first) or a phrase buffer (a NUL, the text, two NULs; `length` counts
  // all of it). The result waveform, or null; LastFailed() tells a failed utterance from an ignored input.
  std::unique_ptr<wav_info> synthesise(const char* input, size_t length);
  bool LastFailed() const { return failed_; }
  void prepareIndexData(const syn_sentence& sentence);
  void sendRemainingIndexData();
  const std::vector<PhonemeIndex>& PhonemeList() const { return phonemeList_; }
  const std::vector<WordIndex>& WordList() const { return wordList_; }

  // Console mode: '*' commands are refused unless the host turns this on (tools and tests; the runtime never
  // does).
  void SetConsoleMode(bool on) { consoleMode_ = on; }
  // The voice builder's request: the next tts_init builds an image into `folder`.
  void RequestImageBuild(const std::string& folder) { buildFolder_ = folder; }

  // The phrase-record, buffer and normalised-text logs (spoken text) are kept only in console mode, in files
  // of the user's data folder.
  void setSprLog(const char* name);
  void setBufferLog(const char* name);
  void setTextLog(const char* name);

  // ---- callbacks ----
  Callback<TsiPluginAudioFn> audioCallback;
  Callback<TsiPluginIndexFn> charIndexCallback;
  Callback<TsiPluginIndexFn> wordIndexCallback;
  Callback<TsiPluginPhonemeFn> phonemeCallback;
  Callback<TsiPluginUserIndexFn> userIndexCallback;
  Callback<TsiPluginEndFn> sixthCallback;

  // ---- configuration ----
  long getSynthInfoInt(const char* key, long def, Param* reader = nullptr);
  double getSynthInfoDouble(const char* key, double def, Param* reader = nullptr);
  // The value (a "./" value made relative to the dataset folder), the default, or nothing.
  std::optional<std::string> getSynthInfoString(const char* key, const char* def, Param* reader = nullptr);
  // A file item: only a value "./name" names a file, the file name in the voice's folder; any other value (a
  // full path, a name taken against the current folder) is refused with a message and counts as absent.
  std::optional<std::string> GetSynthInfoFile(const char* key, Param* reader = nullptr);
  std::optional<std::string> init_prefix(const char* fileName, const char* directory = nullptr);
  Param* DatasetReader();
  // Takes a configuration text (a voice image's) as the dataset reader, stanza "SYNTH"; with a folder, that
  // folder becomes the dataset folder its file items name.
  bool SetDatasetText(const std::string& text, const std::string& folder = "");

  // ---- memory pool ----
  int my_malloc_init();
  void* my_malloc(size_t count, size_t size, int plain);
  int my_malloc_flush();
  int memory_check();
  // The pool's chunks (for tests): start and size of chunk i.
  size_t ChunkCount() const { return chunks_.size(); }
  uint8_t* ChunkData(size_t i) const { return chunks_[i].data; }
  size_t ChunkSize(size_t i) const { return chunks_[i].size; }

  // ---- voice memory ----
  int setCMMTimers();
  CGlobalMem& GlobalMem() { return *gmem_; }
  int allocVoiceData(size_t count, size_t size, const char* name, void** out, int plain);
  // A block of the phrase-splice image (0 fresh, 1 from a read image, 2 failure).
  int getSpliceMemory(size_t count, size_t size, void** out);
  const std::string& DatasetDirectory() const { return datasetDir_; }
  // The voice's table files: its image's copies, else its folder's.
  CVoiceFiles& VoiceFiles() { return voiceFiles_; }
  const std::string& DisplayName() const { return displayName_; }
  bool ImageInMemory() const { return imageInMemory_; }
  float imageVersion = kImageVersion;

  // ---- parameters ----
  int setParameter(int id, double value);
  int SetParameterText(int id, const char* text);
  // The output gain for id 12; the voice's mean pitch ("integer_f0_value") for the runtime's id 24; else 0.
  double getParameter(int id) const {
    if (id == TSI_PLUGIN_GAIN) return outputGain_;
    if (id == TSI_PLUGIN_MEAN_PITCH && base.integerF0Value > 0) return static_cast<double>(base.integerF0Value);
    return 0.0;
  }
  int parseChangeType(const char* text, int* n);
  double applyChange(const char* text, double current, double def, int id);
  // The speed factor that divides the durations of the decided leaves ("dur_speed_factor").
  double SpeedFactor() const { return durSpeedFactor; }
  double PitchBase() const { return pitchBase_; }
  double PitchRange1() const { return range1_; }
  double PitchRange2() const { return range2_; }
  // A leaf pitch (Hz) moved by the pitch base and the fluctuation the runtime set: transposed by the pitch base
  // over its configured value ("tsipitchbase"), its excursions around "f0_ref" widened or narrowed by the
  // current range of the phrase's prosody set over its configured value. As configured, it is unchanged.
  double ShapePitch(double hz) const;
  int CurrentRate() const { return currentRate_; }
  int BaseRate() const { return baseRate_; }
  void SetPrivateValues(int first, int second) { first_ = first, second_ = second; }
  bool RestorePending() const { return restoreFlag_; }
  // The prosody set of a phrase by its type (the first character of its intonational-phrase info): phrases
  // ending in ",", "." or ";" take set 1, the others set 2 (mode word, runtime-pitch weight, transposition and
  // range).
  void SelectProsody(char phraseType);
  // The prosody values that parameter 19 resets and the utterance after restores.
  double f0Dru1 = 1.0, f0Dru2 = 1.0;
  long synthesisMode1 = 0, synthesisMode2Prosody = 0;
  double savedF0Dru1 = 1.0, savedF0Dru2 = 1.0;
  long savedSynthesisMode1 = 0, savedSynthesisMode2Prosody = 0;

  // ---- time and pitch ----
  int sampleRate = -1;
  double samp2time(long samples);
  int time2samp(float seconds);
  double calc_syn_pitch(const syn_sentence& sentence, long time, int* hint);

  // ---- sentences ----
  std::unique_ptr<syn_sentence> syn_sentence_alloc();
  // Appends a piece (without its first character) to the framed text buffer; returns the buffer.
  const std::string& appendText(const char* text, size_t length);
  const std::string& TextBuffer() const { return textBuffer_; }
  int free_sentence(std::unique_ptr<syn_sentence> sentence);
  // Splits a phrase buffer and scans its SPR text into the sentence. 0, or 1 (logged).
  int process_ebuf(syn_sentence* sentence, const char* buffer, size_t length);

  long synthesisMode = 0;
  long synthesisModeSaved = 0;
  long synthesisMode2 = 0;
  bool phraseSplicing = false;
  long formantPhones = 1;
  long verbosity = 0;

  COUT& Debug() { return cout_; }

  // ---- vocabularies, the synthesis tree and the voice (base initialisation fills these) ----
  std::unique_ptr<Vocabulary> phoneVocabulary;   // type 1
  std::unique_ptr<Vocabulary> fenemeVocabulary;  // type 2
  // Look-ups on vocabulary type 1 or 2; another type is reported and gives -1, null and -1.
  int reverse_spelling_of(int type, const char* text);
  const char* spelling_of(int type, int number);
  int number_of(int type);
  PhoneGraph phonegraph;
  std::unique_ptr<DcsTree> synthTree;
  int numLeaves = 0;                       // the acoustic leaves of the synthesis tree
  const LeafEntry* leafEntries = nullptr;  // leaf -1 first, then leaves 0..numLeaves-1
  // Leaf -1..numLeaves-1, or null.
  const LeafEntry* LeafEntryOf(int leaf) const {
    return leafEntries && leaf >= -1 && leaf < numLeaves ? &leafEntries[leaf + 1] : nullptr;
  }
  // Leaf -1..numLeaves-1's name ("?" for another number).
  std::string LeafName(int leaf) const {
    const LeafEntry* e = LeafEntryOf(leaf);
    return e ? std::string(e->name, strnlen(e->name, sizeof e->name)) : std::string("?");
  }
  bool baseInitialised = false;

  // ---- the phone map: runtime phones with their stress to engine phones ----
  static constexpr int kPhoneMapBuckets = 31;
  static constexpr size_t kMaxRuntimePhone = 9;
  // 0 on success (also when the voice has no runtime phones), 1 on failure.
  int map_dru2orv_init();
  // The engine phone number, or -1.
  int map_dru2orv(const char* name, int stress);
  // Builds the sentence's engine phone table from its phrase record; 0, or 1.
  int mapDruOrv(syn_sentence* sentence);
  bool PhoneMapLoaded() const { return phoneMapLoaded_; }

  // ---- phones into the sentence ----
  // Loads a runtime phrase buffer (up to its third NUL) into the sentence; 0, or 1.
  int load_phones_from_Dru(syn_sentence* sentence, const char* buffer, size_t length);
  // Loads the phrase buffer of the "peti" file.
  int load_phones_from_Dru_disk(syn_sentence* sentence);
  // The language-specific rewriting of the runtime phones (Chinese r-colouring and clusters, Korean rules).
  int RewriteDruPhones(druSprPhrase* phrase);
  // One runtime duration (samples) per engine phone into the phrase record's phone_durs.
  int compute_ORV_phone_durs(syn_sentence* sentence);
  // Loader console commands: 2 when not theirs, 0 when handled (with the driver's start stage), 1 on error.
  // The files they name must lie inside the dataset folder or the console folder of the user's data folder.
  int load_phones_command(const char* text, int* startStage);
  int load_phones_command_dru(const char* text, int* startStage);
  int load_xwal_command(const char* text, int* startStage);
  int load_leaves_command(const char* text, int* startStage);
  bool ConsoleFileAllowed(const std::string& name, win::PathUse use);
  // The same check without console mode: files a voice names for itself.
  bool VoiceFileAllowed(const std::string& name, win::PathUse use);
  int UnderscoreFlag() const { return underscoreFlag_; }

  // ---- phones to leaves ----
  int syllablePositionSymbol(int code);
  // Fills window positions -w..+w for phone a.
  void build_phone_context(const syn_sentence& sentence, PhoneContext& window, int w, int a);
  int load_vowel_list();
  int phones2leaves_init();
  int expand_syllable_labels(syn_sentence* sentence);
  int phones2leaves(syn_sentence* sentence, int mode);
  int load_leaves(syn_sentence* sentence);

  // ---- durations ----
  int comp_leaf_durs_init();
  int comp_leaf_durs(syn_sentence* sentence);
  int duration_command(const char* text);
  int pos_index(const char* tag) const;
  int voicing(int phone);
  int broadclass(int phone);
  int descend_state_duration_trees(syn_sentence* sentence);
  int descend_phone_duration_trees(syn_sentence* sentence);
  int comp_this_state_dur(syn_sentence* sentence, float factor, int leaf);
  int dur_comp_basic(syn_sentence* sentence, float factor, int leaf);
  float DurFactor() const { return durFactor_; }

  // ---- energies ----
  int comp_leaf_ens_init();
  int comp_leaf_ens(syn_sentence* sentence);
  int descend_energy_trees(syn_sentence* sentence);
  int en_comp_basic(syn_sentence* sentence, float factor, int leaf);
  int en_comp_tree(syn_sentence* sentence, float factor, int leaf);

  // ---- pitch ----
  int comp_f0_contour_init();
  int comp_f0_contour(syn_sentence* sentence);
  int comp_f0_contour_dru(syn_sentence* sentence);
  int comp_leaf_f0s(syn_sentence* sentence);
  int load_pitch_deltas();
  int pitch_command(const char* text);
  float SynthesisPitch() const { return synthesisPitch_; }
  // The vowel and accent model.
  int comp_f0_contour_nb_init();
  int comp_f0_contour_nb(syn_sentence* sentence);
  int accent_sequence(const syn_sentence& sentence, std::vector<int>& marks);
  // ---- voice database (the back end) ----
  // Speech files: writers return 0 or 1; readers a record or null (logged).
  std::unique_ptr<wav_info> alloc_wav_info(int plain);
  int write_NIST(wav_info& w);
  int write_PCM(const wav_info& w);
  int write_mulaw(const wav_info& w);
  std::vector<uint8_t> linear2ulaw_data(const wav_info& w);
  std::unique_ptr<wav_info> read_speech_file(const std::string& path, int plain);
  std::unique_ptr<wav_info> read_NIST_file(const std::string& path, int plain);
  std::unique_ptr<wav_info> read_PCM_file(const std::string& path, int plain);
  bool load_shorts(FILE* f, wav_info& w, long count);
  std::unique_ptr<C_wav> read_Cwaveform(const std::string& path, int plain);
  // Decodes every frame of a compressed recording into `w`: -1, or the number of the frame that failed.
  int DecodeCWav(const C_wav& c, decom& d, const HuffTree* trees[3], wav_info* w);
  // Reads a compressed recording and decodes it whole; adds its sample count to `totalSamples`. Null on failure.
  std::unique_ptr<wav_info> preload_Cwaveform(const std::string& path, int plain, decom& d, const HuffTree* trees[3],
                                              long* totalSamples);
  void free_C_wav(std::unique_ptr<C_wav> record);
  std::string outputStem = "temp";
  std::string outputDir = ".";

  // The base synthesiser: settings, vocabularies, phonegraphs, the synthesis tree, stems, occurrences and leaf
  // statistics. 0, or 1 (logged).
  int base_synth_init();
  // The voice builder's request: load from the data files even when the folder holds a voice image.
  void PreferDataFiles(bool on) { preferFiles_ = on; }
  // Its parts: 0 or 1 (logged).
  int ReadBaseSettings();
  int LoadPhonegraphs(const std::string& path, int fenemes, const std::vector<std::string>& phoneNames);
  int LoadStems(const std::string& path);
  // The name of stem n (from 1), or null.
  const std::string* StemName(int stem) const;
  BaseSettings base;
  std::vector<std::string> stems;
  // The leaf array of n leaves: 0 made (silence leaf and accumulators ready), 1 from a read image, 2 failure.
  int InitLeafArray(int n);
  // Occurrence files: 0 or 1 (logged).
  int load_occ_file(int stem, const std::string& path, int kind);
  int sort_base_leaf_occs(const std::string& path);
  int set_base_leaf_occs();
  // Rebuilds the occurrence tables of the leaves marked in `which`, in run-time memory; with null, of every leaf
  // in the voice's own memory (base initialisation). 0, or 1 when memory runs out.
  int RebuildLeafTables(const std::vector<char>* which);
  // Each leaf's duration and steps statistics from what its occurrence files added up.
  void ComputeLeafStats();
  // The voice arena and its records (null for an offset that names none).
  CVoiceArena voiceArena;
  Occurrence* OccurrenceAt(uint32_t offset) const { return voiceArena.At<Occurrence>(offset); }
  // (An occurrence names its leaf by the entry's first offset, which the leaf array maps to the entry in use.)
  LeafEntry* LeafAt(uint32_t offset) const {
    LeafEntry* e = leafs.ByRef(offset);
    return e ? e : voiceArena.At<LeafEntry>(offset);
  }
  // The occurrence table of a leaf entry (null for none).
  const uint32_t* OccTable(const LeafEntry& e) const;
  CLeafArray leafs;
  COccArray occInfo;
  int joinInternals = 0;  // one less than the most states of a phone other than "D$" and "X"
  long largestVector = -1;
  long vectorNumberBase = 0;
  bool buildingExtension = false;

  // Costs of unit selection (each already weighted).
  double SpectralJoinCost(const Occurrence& prev, const Occurrence& cur, int wordStart);
  double PitchTransitionCost(const Occurrence& prev, const Occurrence& cur, bool pauseLeaf);
  double PitchTargetCost(const Occurrence& o, const std::vector<double>& targetPitch, int i, bool print);
  double StepsTargetCost(const Occurrence& o, double& requested, const char* leafName, bool print, bool adjust);
  double duration_target_cost(const Occurrence& o, double& requested, double targetPitch, const char* leafName,
                              bool print, bool adjust);
  float find_largest_root(float a, float b, float c, const char* name);
  bool Contiguous(const Occurrence& prev, const Occurrence& cur) const;
  int load_vector_list(const std::string& path, bool extension);
  std::unique_ptr<JoinStats> load_join_stats();
  int read_join_stats(const std::string& path, int* classes, int* dimension, std::vector<float>* values, bool invert);
  CostSettings costs;
  VectorList vectors;
  std::unique_ptr<JoinStats> joinStats;

  // ---- unit selection ----
  int leaves2occs_init();
  int leaves2occs(syn_sentence* sentence);
  int leaves2occs_command(const char* text);
  void free_join_stats() { joinStats.reset(); }
  int do_stuff(syn_sentence* sentence, int i);
  double beamwidth = 2.0;
  long maxTransitions = 1000000;
  double durSpeedFactor = 1.0;
  double setBasePitch = 0.0;
  bool leaves2occsReady = false;

  // ---- pitch of the selected units ----
  // The runtime's pitch at each leaf's end, for the whole sentence: it depends on the phrase record and the
  // sentence's phones only, so it is worked out once a sentence.
  int AssignRuntimePitch(syn_sentence* sentence);
  // The runtime's pitch at a time (samples), or a value not above 0 when there is none. With a cursor, calls
  // for times that never decrease walk the targets once in all.
  double RuntimePitchAt(const syn_sentence& sentence, long samples, RuntimePitchCursor* cursor = nullptr);
  int do_more_stuff(syn_sentence* sentence, int a);

  // ---- waveform generation ----
  int occs2speech_init();
  // Its steps: the waveform settings, the pitch marks, the recordings, the occurrences the voice lists as bad.
  int ReadWaveSettings();
  int LoadPitchMarks();
  int LoadRecordings();
  int DropListedBadOccurrences();
  int occs2speech_command(const char* text);
  std::unique_ptr<o2s_process> occs2speech_reset(const syn_sentence& sentence);
  int occs2speech_process(syn_sentence* sentence, int first, int last, o2s_process& p);
  int occs2speech_cleanup(syn_sentence* sentence, std::unique_ptr<o2s_process> p);
  // Takes back the samples of a spoken sentence its caller has no more use for, so that the next sentence
  // is made in the same memory.
  void ReuseSamples(std::unique_ptr<wav_info> spoken);
  int load_marks_file(int stem, const std::string& path);
  // The pitch marks of every occurrence, into the image being built (each occurrence's record names its
  // marks), and back from an image read: 0 done, 1 the image keeps none, 2 failure or damage (logged).
  int MarksToArena();
  int MarksFromArena();
  void remove_bad_occ(int occIndex);
  int WriteLastOccIndex(const std::string& path);

  // ---- the base synthesiser's console commands: 0 done, 1 failed (logged), 2 not theirs ----
  static constexpr const char* kCoreCommandLog = "CVandrelInst::core_command";  // what their messages are logged as
  int core_command(const char* text);
  int SetModeWord(const std::string& arg, long* word, const char* name, const char* wordName);
  int DatasetInfo();
  // Plays a waveform on the wave-out device (not through the runtime). 0, or 1 (logged).
  int play_waveform(const wav_info* w);
  int PitchDeltas(const std::string& path);
  int InputFile(const std::string& path);
  // The table writers of the console (files only inside the console folder). 0, or 1 (logged).
  int WriteTrees(const std::string& folder);
  int WriteVectorList(const std::string& path);
  int WriteSynthInfo(const std::string& path);
  // Replaces the configuration reader by one on `path`, stanza "SYNTH". 0, or 1 (logged).
  int SynthInfoExt(const std::string& path);
  // Attaches the custom voice extension in `dir` ("createcustomvoice"). 0, or 1 (logged).
  int CreateCustomVoice(const std::string& dir);
  // The extension's tables into run-time memory after the image read back, and the two written as one
  // one-file image "OFFLImage" in the console folder. 0, or 1 (logged); nothing without an attached extension
  // on a voice read from its image, while an image is built, or with phrase splicing on.
  int attachExtVoice2Base();
  // The console command "rewriteOFFLImage".
  int rewriteOFFLImage();
  int ExtensionStems() const { return extensionStems_; }
  // The synthesis information of an occurrence (none: it cannot be synthesised).
  std::optional<OccMarks> MarksOf(uint32_t occOffset) const;
  // Drops an occurrence's synthesis information.
  void DropMarks(uint32_t occOffset);
  // The usable occurrences (with synthesis information) of a leaf.
  int UsableOccs(const LeafEntry& e) const;
  // The recording of stem n (from 1), or null.
  // The samples of stem n's recording (in the voice's image, in memory, or read or decoded now), or nothing.
  std::optional<std::span<const int16_t>> Recording(int stem);
  // The Hann window entry for sample k of a window of half-length L.
  float HannWindow(long k, long L) const { return han_[static_cast<size_t>(250 + 250 * k / L)]; }
  WaveSettings wave;
  bool occs2speechReady = false;
  // The recordings kept in the voice's image (the waveform-description array, or the compressed-waveform array
  // for preload 2): stems first..last stored into the arena (an image being built; `runtime`: run-time memory,
  // unnamed, where they go is answered in head and slots), 0 or 1; read back from a loaded image's blocks (or from
  // the blocks at head and slots), 0 taken whole, 1 none or damaged (logged): the files are read instead.
  std::string WaveBlockName(const char* what, bool extension) const;
  int RecordingsToArena(int first, int last, bool runtime, bool extension, uint32_t* headOut = nullptr,
                        uint32_t* slotsOut = nullptr);
  int RecordingsFromImage(int first, int last, bool extension);
  int RecordingsFromArena(int first, int last, uint32_t head, uint32_t slots, bool extension);

  // ---- output files ----
  // The audio and label files the output mode asks for (console mode only). 0, or 1 (logged).
  int speech2output(syn_sentence* sentence);
  // The folder output files go to: under the console folder of the user's data folder, or nothing.
  std::optional<std::string> OutputFolder();

  // ---- compressed recordings ----
  std::unique_ptr<HuffTree> load_huf_tree(const std::string& path);
  lpc_info calc_lpcs_init(int maxOrder);
  int ks2as(lpc_info& c, int order);
  int ks2asInc(lpc_info& c, int from, int to);
  std::unique_ptr<decom> decompress_init(int frameLength, int maxOrder, double quantise, int S);
  // Reads the values of one frame (trees 1, 2, 3 in that order). 0, or 1 (logged).
  int ReadFrame(bin_seq_binary& b, const HuffTree* trees[3], const decom& d, DecodedFrame* f);
  int decompress(decom& d, const DecodedFrame& f, std::vector<double>& y);
  // Decodes one frame into frameLength samples. 0, or 1 (logged).
  int decompress_frame(const C_wav::Frame& frame, decom& d, const HuffTree* trees[3], int16_t* out);

  // ---- splice files: recorded phrases added to the inventory at run time ----
  enum class SpliceMode { kTemporary, kPermanent, kPermanentNoWave };
  // 0 done, 1 failed (logged), 2 not a splice command.
  int splice_command(const char* text);
  int splice_init();
  // The files "<stem>.occ", ".marks", ".<wav_file_ext>" (or the compressed one) and ".vecs". 0, or 1.
  int splice_load(const std::string& stem, SpliceMode mode);
  int splice_free();
  int switch_perm_file(const std::string& stem, bool on);
  int TemporarySplices() const { return spliceTemp_; }
  // Voice-extension mode (a voice loaded from an image rewritten with its extension): the extension's
  // occurrences are candidates only while their stem is switched on ("swon" by the stem's file name); the
  // switched-on occurrence ranges are kept instead of per-occurrence status.
  bool ExtensionMode() const { return extensionMode_; }
  bool isSwitchedOn(uint32_t occOffset) const;
  bool SpliceFilesInUse() const { return spliceInUse_; }

  // ---- the splice dictionary: sentences covered by recorded phrases ----
  int splice_dict_init();
  bool SpliceDictReady() const { return spliceDictReady_; }
  // The permanent table and the pitch filter into the splice image being built (nothing without a build). 0, or 1.
  int spliceTableToOffsets();
  // Where the permanent table is kept: the extension's memory while an extension is built (it goes into the
  // rewritten image), the voice's image while an extension kept there is in use, else the phrase-splice image.
  enum class SpliceBase { kExtension, kDataBase, kSpliceImage };
  SpliceBase selectDataBase() const;
  // The permanent table and the pitch filter from a body the splice image kept; a damaged body leaves the table
  // empty. 0, or 1.
  int ReadSpliceTable(const uint8_t* body, size_t size);
  // Adds the phrases of one splice file (residence letter, stem path) to the dictionary. 0, or 1.
  int add_occ_file(char kind, const std::string& stem);
  // A dummy dictionary line ("word | phone phone ..."): the entry, or null.
  const SpliceEntry* add_dummy_word(const std::string& line);
  int load_dummy_dict();
  // The sentence's words with silences into `words`; those with phones also into the sentence's table. 0, or 1.
  int add_syn_words(const syn_sentence& sentence, std::vector<SpliceWord>* words);
  void free_syn_words();
  // The dictionary's entry for a key, else the sentence's, else null.
  const SpliceEntry* findSpliceEntry(const std::string& key) const;
  // 0: the sentence is rebuilt from the dictionary, `used` the entries it took; 1: too little could be spliced and
  // the sentence was synthesised ordinarily, its result in `bail`; 2: failure (logged).
  int splice_dict(syn_sentence* sentence, std::vector<const SpliceEntry*>* used, std::unique_ptr<wav_info>* bail);
  int pitch_smoothing(syn_sentence* sentence);
  // Switches off the permanent splice files of `used` and frees the temporary ones; empties the list.
  int release_splices(std::vector<const SpliceEntry*>* used);
  // Per leaf of the spliced sentence: kSpliceMarkSpliced, kSpliceMarkInterior (inside a recorded phrase).
  static constexpr uint8_t kSpliceMarkSpliced = 0x1, kSpliceMarkInterior = 0x2;
  const std::vector<uint8_t>& SpliceMarks() const { return spliceMarks_; }

  // ---- post filter and frequency-domain processing ----
  std::unique_ptr<PostFilter> post_filter_init();
  int post_filter(long end, long start, int16_t* y);
  int FD_sigproc_init(int largest);
  int FD_sigproc(float* x, int n, double Ps, double Pa, double d);
  void FdRelease();
  float PeakPower(const float* x, int n) const;

  // ---- streaming ----
  int stream_speech(long end, long* start, const int16_t* samples, TsiPluginAudioFn fn, uint32_t user);
  // Sends what was carried as the utterance's last piece (padded to 16 samples at rates above 10000 Hz).
  void FlushStream(TsiPluginAudioFn fn, uint32_t user);
  long SamplesStreamed() const { return samplesSent_; }
  // Whether the audio callback asked to stop the utterance in progress.
  bool Stopped() const { return stopped_; }

 private:
  struct PhoneMapEntry {
    char name[kMaxRuntimePhone + 1];
    int16_t phone[3];
  };
  struct Chunk {
    uint8_t* data = nullptr;  // after the leading guard
    size_t size = 0;
    size_t capacity = 0;
    bool used = false;
  };
  bool NewChunk(size_t size);
  void ApplyReset();
  void RestoreProsody();
  void FinishUtterance(std::unique_ptr<syn_sentence> sentence, bool sendIndex);
  bool SetLogName(std::optional<std::string>& slot, const char* name, const char* what);
  // Synthesis of a loaded sentence (`loaded` the loader's result): its index marks, its leaves and prosody (or
  // the splice dictionary), unit selection, output and the end of the utterance.
  std::unique_ptr<wav_info> RunFrontEnd(std::unique_ptr<syn_sentence> sentence, int loaded);
  // Loads tree set `name` with its medians (item "<name>.medians") and its context half width (item
  // `contextItem`); `kind` names the set in messages ("duration", "energy"). 0, or 1 (logged).
  template <class T>
  int LoadTreeMedians(const char* name, const char* kind, const char* contextItem, std::unique_ptr<DcsTree>& tree,
                      int& leaves, std::vector<T>& medians, long& context);
  int DescendDurationTrees(syn_sentence* sentence, bool states);
  // The entry of an acoustic leaf the voice has, or null after logging "leaf_id %d is out of the acceptable range".
  const LeafEntry* CheckedLeaf(const syn_leaf& leaf, const char* method) const;
  void EnsureRates();
  double DefaultPitchBase();
  double SpeedFromValue(double v) const;
  double ClampSpeed(double f);

  COUT cout_;
  bool inInputFile_ = false;
  std::string datasetDir_;
  CVoiceFiles voiceFiles_;
  std::string displayName_;
  bool imageInMemory_ = false;
  std::unique_ptr<Param> dataset_;
  std::unique_ptr<CGlobalMem> gmem_;
  std::string buildFolder_;
  bool consoleMode_ = false;
  bool failed_ = false;
  bool stopped_ = false;
  bool imageBuilt_ = false;  // this instance built its voice's image and does not speak

  std::vector<Chunk> chunks_;
  size_t currentChunk_ = 0;
  size_t chunkPos_ = 0;

  long referenceSpeed_ = -1;
  int baseRate_ = -1;
  int currentRate_ = -1;
  double pitchBase_ = 0;
  double defaultPitchBase_ = 0;  // the pitch base of "tsipitchbase"
  double range1_ = 2.0;
  double range2_ = 2.0;
  double range1Default_ = 2.0, range2Default_ = 2.0;  // "f0_range_1" and "f0_range_2"
  int prosodySet_ = 1;  // the prosody set of the phrase in hand
  double outputGain_ = 1.0;
  int first_ = 0, second_ = 0;
  int stored14_ = 0;
  bool restoreFlag_ = false;

  std::string textBuffer_;
  std::vector<PhonemeIndex> phonemeList_;
  std::vector<WordIndex> wordList_;
  long samplesSent_ = 0;
  std::optional<std::string> sprLog_, bufferLog_, textLog_;
  std::vector<std::array<double, 3>> leafAccums_;  // per leaf 0..N-1 while statistics are gathered
  bool preferFiles_ = false;

  // Each bucket in look-up order (a later line of the map file comes first).
  std::vector<std::vector<PhoneMapEntry>> phoneMap_;
  bool phoneMapLoaded_ = false;
  long phoneMapLanguage_ = -10;

  // Phones into the sentence and the loader commands.
  int underscoreFlag_ = 1;
  std::string phonesFile_, phraseFile_, xwalFile_, leavesFile_;
  bool ReadConsoleText(const std::string& name, std::string* out);
  // Whether `path` lies inside the console folder (logged when not).
  bool ConsoleOutputAllowed(const std::string& path);
  int SplitCommand(const char* text, std::vector<std::string>* words, const char* tooLong);
  int LoaderCommand(const char* text, const char* name, std::string* file, int stage, int* startStage,
                    const char* tooLong);

  // Phones to leaves.
  std::vector<uint8_t> vowelList_;
  bool vowelListLoaded_ = false;

  // Durations.
  bool dursReady_ = false;
  float durFactor_ = 0;
  std::unique_ptr<DcsTree> durTree_;
  int durLeaves_ = 0;
  std::vector<int32_t> durMedians_;
  long durContext_ = -10;
  std::vector<std::string> posMap_;
  std::unique_ptr<DcsTree> auxDurTree_;
  int auxLeaves_ = 0;
  std::vector<float> auxDur_, auxSpread_;
  double auxScale_ = 1.0, auxNormaliser_ = 0;
  std::vector<int32_t> voicingMap_, broadclassMap_;
  int numTags_ = 0;
  bool auxReady_ = false;
  // The 25 aux features of the utterance: one row per phone.
  std::vector<std::array<int, 25>> AuxFeatures(const syn_sentence& sentence);
  int AuxStep(syn_sentence* sentence, syn_phone& phone, const std::array<int, 25>& row);

  // Energies.
  bool ensReady_ = false;
  std::unique_ptr<DcsTree> enTree_;
  int enLeaves_ = 0;
  std::vector<float> enMedians_;
  long enContext_ = -10;

  // Pitch.
  bool f0Ready_ = false;
  float synthesisPitch_ = 0;
  std::string pitchTrackFile_;
  std::vector<float> pitchDeltas_;
  bool pitchDeltasLoaded_ = false;
  std::unique_ptr<DcsTree> pitchTree_;
  int pitchLeaves_ = 0;
  std::vector<float> bestPitch_, deltaPitch_;
  std::vector<int> accentVowels_;
  int referencePitch_ = 115;

  // Unit selection and waveform generation.
  // Marks read from files, by occurrence offset; they stand before those the voice image keeps (read where
  // they lie, checked on each lookup).
  std::unordered_map<uint32_t, ReadMarks> marks_;
  bool imageMarks_ = false;
  mutable bool imageMarksDamaged_ = false;  // reported once
  std::optional<OccMarks> ImageMarksOf(uint32_t occOffset) const;
  std::vector<std::vector<uint32_t>> stemOccs_;   // per stem, its occurrences in file order
  std::vector<std::unique_ptr<wav_info>> recordings_;  // by stem - 1
  // Recordings the voice's image keeps, used where they lie (by stem - 1).
  std::vector<std::optional<std::span<const int16_t>>> imageRecordings_;
  std::vector<float> han_;
  std::unique_ptr<HuffTree> trees_[3];
  std::unique_ptr<decom> decoder_;
  std::vector<std::unique_ptr<C_wav>> cwavs_;  // by stem - 1
  // Splice files: the stems before the first one loaded, the temporary ones (always the last), the vectors and
  // run-time memory to return to when they are freed, and the stems whose waveform a switch-on loaded.
  bool spliceReady_ = false;
  bool spliceInUse_ = false;
  int spliceBaseStems_ = 0;
  int spliceTemp_ = 0;
  int32_t spliceBaseVectors_ = 0;
  uint64_t spliceMark_ = 0;
  std::vector<char> spliceWaveBySwitch_;  // per splice stem (stem - spliceBaseStems_ - 1): how its waveform came
  int SpliceLoadFiles(int stem, const std::string& path, SpliceMode mode);
  int LoadSpliceWave(int stem, const std::string& path);
  void SetStemOrigin(int stem, int8_t origin);
  // Each leaf's list head, count and table: what a free restores (tables are never written once made, so the
  // earlier ones are still whole).
  struct LeafState {
    uint32_t head;
    int16_t count;
    uint32_t table;
  };
  std::vector<LeafState> spliceLeaves_;  // as they stood before the first temporary set
  std::vector<LeafState> SaveLeaves();
  // Takes stems `first` and after out of the inventory, back to run-time memory position `mark`, `vectorCount`
  // vectors and the leaves as `leaves` holds them.
  void DropStemsFrom(int first, uint64_t mark, int32_t vectorCount, const std::vector<LeafState>& leaves);
  // The voice extension's stems (extensionStems_ of them from extensionFirst_), whose recordings are kept.
  int extensionFirst_ = 0;
  int extensionStems_ = 0;
  std::string extensionDir_;  // the attached extension's folder
  // The extension's files that a voice loaded from a rewritten image reads (full paths).
  struct ExtensionFiles {
    std::string markDir, wavDir, wavExt, vectorList;
  } extensionFiles_;
  // Where the extension's tables went in run-time memory once written for the image (0: not yet).
  struct ExtensionBlocks {
    uint32_t count = 0, names = 0, occInfo = 0, waveHead = 0, waveSlots = 0;
  } extensionBlocks_;
  std::string baseConfigText_;  // the configuration text of the image read back
  bool extensionMode_ = false;
  uint32_t extensionSpliceDict_ = 0;  // the splice dictionary made for the extension, in run-time memory
  std::vector<std::pair<uint32_t, uint32_t>> switchedOn_;  // occurrence ranges (first, last offset)
  // Whether an occurrence may be a candidate of unit selection (not an extension's switched off).
  bool ExtensionAllows(const Occurrence& o, uint32_t offset) const;
  int SwitchExtensionStem(const std::string& stem, bool on);
  bool RemakeSpliceDict();  // with the extension's phrases; false (logged) when it keeps the one it had
  // The extension of a voice loaded from a rewritten image: its stems and their first occurrences. 0, or 1
  // (logged) when the image's extension tables are damaged.
  int ExtensionFromImage();
  // A file named by the extension's configuration: a full path as it stands, else in the extension's folder.
  std::string ExtensionFile(const std::string& name) const;
  bool KeepsExtension(size_t index) const;
  // The median rules of synthesis_mode 0x200 and 0x400 on a leaf's statistics.
  void ApplyMedianRules(LeafEntry* e);
  // Whether the recording at `index` (stem - 1) is a splice stem's own plain waveform, kept across sentences.
  bool KeepsRecording(size_t index) const;
  // The plain waveform file of a stem.
  std::string StemWavePath(int stem) const;
  // The splice dictionary: its settings, tables and the pitch filter.
  SpliceDictSettings spliceDict_;
  SpliceTable splicePerm_, spliceInst_;
  uint32_t spliceMask_ = 0;
  bool spliceDictReady_ = false;
  std::vector<double> pitchFilter_;  // 2h + 1 coefficients
  std::vector<uint8_t> spliceMarks_;
  std::string currentInput_;  // the phrase buffer being synthesised ("" for one read from disk)
  bool spliceFromDictionary_ = false;  // the splice dictionary is loading the files its voice lists
  bool SpliceFileAllowed(const std::string& path);
  int32_t AddSpliceEntry(SpliceTable& table, SpliceEntry entry, bool atHead);
  uint32_t SpliceHash(const std::string& key) const;
  bool IsSilenceLexeme(const std::string& lexeme) const;
  // Whether a splice list's residence letter names a splice file: 'p', 'i' or 't'.
  static bool IsSpliceKind(char kind);
  std::string SpliceTableBytes() const;
  // The table kept in a loaded splice image: 0 taken, 1 none (or damaged: then read from the splice files).
  int SpliceTableFromImage();
  // Ordinary synthesis of the current input with the bail-out modes, which are put back afterwards.
  std::unique_ptr<wav_info> SynthesiseBailedOut();
  // After the splice dictionary: word index lengths from the spliced leaves.
  void SplicedWordLengths(const syn_sentence& sentence);
  // The steps of splicing a sentence.
  int SpliceDictFailed(const char* message);
  std::vector<SpliceMatch> CoverWithRecordedPhrases(const std::vector<SpliceWord>& words);
  void NoteUnknownWord(const std::string& unknown);
  bool IsRecordedMatch(const SpliceMatch& m) const;
  bool TooLittleSpliced(const std::vector<SpliceMatch>& matches) const;
  std::vector<SplicePlacement> PlaceMatchedPhones(syn_sentence* sentence, const std::vector<SpliceMatch>& matches);
  void LayRecordedProsody(syn_sentence* sentence, const std::vector<SpliceMatch>& matches,
                          const std::vector<SplicePlacement>& placed);
  bool InterpolateSplicePitch(syn_sentence* sentence);
  int ApplySplicePitchDeltas(syn_sentence* sentence, const std::vector<double>& predicted);
  void FinishSplicePitch(syn_sentence* sentence);
  int ReadySpliceFiles(const std::vector<SpliceMatch>& matches);
  void SplicedSentenceWords(syn_sentence* sentence, const std::vector<SpliceMatch>& matches,
                            const std::vector<SplicePlacement>& placed, std::vector<const SpliceEntry*>* used);
  std::unique_ptr<PostFilter> postFilter_;
  std::vector<int32_t> streamBuffer_;
  std::vector<int16_t> carry_;  // a streamed piece too short to send alone
  std::unique_ptr<FdState> fd_;
  void SendPiece(const int32_t* data, long count, TsiPluginAudioFn fn, uint32_t user);
  // Report and remove the first pending phoneme or word record; false when none is left.
  bool ReportPhoneme(const char* method);
  bool ReportWord(const char* method);
  // Calls f(leaf, occurrence offset) for every occurrence of every leaf 0..N-1 until f answers true.
  template <class F>
  void ForEachOccurrence(F f) const {
    for (int leaf = 0; leaf < numLeaves; ++leaf) {
      const LeafEntry* e = LeafEntryOf(leaf);
      const uint32_t* table = e ? OccTable(*e) : nullptr;
      for (int k = 0; table && k < e->occurrenceCount; ++k) {
        if (f(leaf, table[k])) return;
      }
    }
  }
  int Finalise(syn_sentence* sentence, int from, int to, o2s_process& p);
  // The leaf array with every occurrence (verbosity 0x4 at base initialisation) and its marks (verbosity 0x8,
  // once the marks are loaded).
  void DumpLeafArray(bool marks);
  // Verbosity 0x200: the costs of the occurrence decided for leaf i.
  void PrintCostBreakdown(const syn_sentence& sentence, int i);
  std::vector<double> targetPitch_;  // the requested pitches the search of the current sentence used
  int LayOutLeaf(syn_sentence* sentence, int i, o2s_process& p);
  int AddEpochs(syn_sentence* sentence, int i, o2s_process& p);
  int OverlapAdd(syn_sentence* sentence, int i, o2s_process& p);
  int StreamFinal(o2s_process& p);
  // Zeroes the sentence's samples up to end, where nothing was added since the buffer was taken.
  static void ClearSamples(o2s_process& p, long end);
  std::vector<int16_t> sampleStore_;  // the output buffer kept between sentences
  bool WriteLabelFile(const std::string& folder, const char* extension, std::string text);
};

}  // namespace zelora::engine
