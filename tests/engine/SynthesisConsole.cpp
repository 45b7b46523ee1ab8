// The engine's console on the synthetic voice: label files, the core command table, the table writers and
// another configuration, the diagnostic listings, and the engine's own wave-out player.
#include "SynthesisFixture.h"

namespace zelora::engine::test {

TEST_F(Synthesis, LabelFilesOnlyInTheConsoleFolder) {
  auto s = Sentence(inst);
  ASSERT_EQ(inst.leaves2occs(s.get()), 0);
  inst.base.outputMode = 0x2 | 0x20;
  // Outside console mode nothing is written.
  const std::string console = zelora::station::DataDir() + "/console";
  ASSERT_EQ(inst.speech2output(s.get()), 0);
  EXPECT_FALSE(std::filesystem::exists(console + "/temp0.clab"));
  inst.SetConsoleMode(true);
  for (int n = 0; n < 3; ++n) ASSERT_EQ(inst.speech2output(s.get()), 0);
  EXPECT_TRUE(std::filesystem::exists(console + "/temp2.clab"));
  EXPECT_EQ(std::filesystem::status(console + "/temp2.clab").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::string text = zelora::engine::test::ReadAll(console + "/temp0.clab");
  zelora::tts::Cipher(31).Decipher(text.data(), text.size());
  EXPECT_NE(text.find("nfields 18"), std::string::npos) << text;
  EXPECT_NE(text.find("Splice count = "), std::string::npos) << text;
  // An output folder that leaves the console folder is refused.
  LogCapture log(1);
  for (const char* dir : {"/tmp", "../x"}) {
    inst.outputDir = dir;
    EXPECT_FALSE(inst.OutputFolder()) << dir;
  }
}

TEST_F(Synthesis, CoreCommandTable) {
  inst.SetConsoleMode(true);
  inst.base.synthesisModeAtInit = 0;
  inst.base.synthesisMode2AtInit = 0;
  inst.synthesisMode1 = 5;
  const std::string console = zelora::station::DataDir() + "/console";
  std::filesystem::create_directories(console);
  long* const omod = &inst.base.outputMode;
  struct Row {
    const char* text;
    int result;
    long* word;  // null: no word to check
    long want;
  } rows[] = {
      {"vers", 0, nullptr, 0},           {"echo", 2, nullptr, 0},
      {"cachestats", 0, nullptr, 0},     {"pval 1", 2, nullptr, 0},
      {"repl", 1, nullptr, 0},           {"exit", 0, nullptr, 0},
      {"omod 0x10", 0, omod, 16},        {"omod 0x4000001", 1, omod, 0},
      {"omod 020", 0, omod, 16},         {"omod loud", 1, omod, 16},
      {"verb 0x200", 0, &inst.verbosity, 0x200},
      {"verb -1", 1, &inst.verbosity, 0},
      {"smod 0x41", 0, &inst.synthesisMode, 1},
      {"smod -3", 1, &inst.synthesisMode, 0},
      {"smod_1 7", 0, &inst.synthesisMode1, 7},
      {"smod_2 x", 1, &inst.synthesisMode2Prosody, inst.synthesisMode2Prosody},
      {"smod2 0x401", 0, &inst.synthesisMode2, 1},
      {"smod2 -1", 1, &inst.synthesisMode2, 0},
      {"spit /etc/deltas", 1, nullptr, 0},
      {"infn /etc/passwd", 1, nullptr, 0},
      {"write_lastoccindex /tmp", 0, nullptr, 0},
  };
  LogCapture log(1);
  for (const Row& r : rows) {
    EXPECT_EQ(inst.core_command(r.text), r.result) << r.text;
    if (r.word) {
      EXPECT_EQ(*r.word, r.want) << r.text;
    }
  }
  // "smod" also sets synthesis_mode_1, but not when it fails.
  EXPECT_EQ(inst.synthesisMode1, 7);

  // Pitch deltas: one line per feneme, a ratio above 0 each.
  ASSERT_EQ(inst.core_command(("spit " + console + "/deltas").c_str()), 0);
  // The voice's own folder is read, never written.
  EXPECT_EQ(inst.core_command(("spit " + VoiceDir() + "/deltas").c_str()), 1);
  EXPECT_FALSE(std::filesystem::exists(VoiceDir() + "/deltas"));
  std::istringstream deltas(zelora::engine::test::ReadAll(console + "/deltas"));
  std::string name;
  double ratio = 0;
  int lines = 0;
  while (deltas >> name >> ratio) {
    EXPECT_GT(ratio, 0.0) << name;
    ++lines;
  }
  EXPECT_EQ(lines, inst.number_of(2));

  // A file of inputs runs each line; a file naming itself again is not followed.
  {
    std::ofstream f(console + "/inputs");
    f << "*verb 7\n*infn " << console << "/inputs\n*omod 3\n";
  }
  const std::string input = "*infn " + console + "/inputs";
  inst.synthesise(input.c_str(), input.size() + 1);
  EXPECT_FALSE(inst.LastFailed());
  EXPECT_EQ(inst.verbosity, 7);
  EXPECT_EQ(inst.base.outputMode, 3);
}

TEST_F(Synthesis, TableWritersAndAnotherConfiguration) {
  inst.SetConsoleMode(true);
  const std::string console = zelora::station::DataDir() + "/console";
  std::filesystem::create_directories(console);
  using zelora::engine::test::ReadAll;
  // The tree set, the vector list and the configuration are written back as the voice's own files hold them.
  ASSERT_EQ(inst.core_command(("write_dcstrees " + console).c_str()), 0);
  ASSERT_EQ(inst.core_command(("write_vectorlist " + console).c_str()), 0);
  ASSERT_EQ(inst.core_command(("write_synthinfo " + console).c_str()), 0);
  EXPECT_EQ(ReadAll(console + "/synth.TreeName"), ReadAll(VoiceDir() + "/synth.tree"));
  EXPECT_FALSE(std::filesystem::exists(console + "/dur.TreeName"));  // not loaded, skipped
  EXPECT_EQ(ReadAll(console + "/vectorlist"), ReadAll(VoiceDir() + "/vectors"));
  // The configuration in memory is the image's: the voice's items and those the image build added.
  const std::string info = ReadAll(console + "/synthInfo");
  EXPECT_EQ(info.rfind(ReadAll(VoiceDir() + "/synthInfo"), 0), 0u);
  EXPECT_NE(info.find("ReadOnlyMemorySize"), std::string::npos);
  // Never outside the console folder, the voice's own folder included.
  LogCapture log(1);
  const std::string outside = zelora::test::TempDir("outside");
  for (const char* cmd : {"write_dcstrees ", "write_vectorlist ", "write_synthinfo "}) {
    EXPECT_EQ(inst.core_command((cmd + outside).c_str()), 0) << cmd;
    EXPECT_EQ(inst.core_command((cmd + VoiceDir()).c_str()), 0) << cmd;
  }
  EXPECT_TRUE(std::filesystem::is_empty(outside));
  EXPECT_FALSE(std::filesystem::exists(VoiceDir() + "/vectorlist"));
  EXPECT_FALSE(std::filesystem::exists(VoiceDir() + "/synth.TreeName"));

  // Another configuration file replaces the reader; a missing or outside one leaves the current one.
  EXPECT_EQ(inst.core_command(("synthInfoExt " + console + "/missing").c_str()), 1);
  EXPECT_EQ(inst.core_command("synthInfoExt /etc/passwd"), 1);
  EXPECT_TRUE(inst.getSynthInfoString("vector_list_fn", nullptr).has_value());
  {
    std::ofstream f(console + "/synthInfo.ext");
    f << "SYNTH\n  splice_list = stems\n";
  }
  ASSERT_EQ(inst.core_command(("synthInfoExt " + console + "/synthInfo.ext").c_str()), 0);
  EXPECT_EQ(inst.getSynthInfoString("splice_list", nullptr).value_or(""), "stems");
  EXPECT_FALSE(inst.getSynthInfoString("vector_list_fn", nullptr).has_value());
}

namespace {
// The debug-stream lines written while `f` runs (trace switch on), without their log prefix.
template <class F>
std::vector<std::string> DebugLines(F f) {
  SetTraceSwitch(1);
  LogCapture log(3);
  f();
  SetTraceSwitch(0);
  std::vector<std::string> lines;
  std::istringstream in(log.Text());
  const std::string tag = " COUT (";
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(tag);
    const size_t text = at == std::string::npos ? at : line.find("): ", at);
    if (text != std::string::npos) lines.push_back(line.substr(text + 3));
  }
  return lines;
}

size_t CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}
}  // namespace

TEST_F(Synthesis, LeafArrayDumpAndCostBreakdown) {
  // Verbosity 0x8: every leaf, every occurrence with its stem and, when it has them, each of its marks.
  inst.verbosity = 0x8;
  const std::vector<std::string> dump = DebugLines([&] { ASSERT_EQ(inst.occs2speech_init(), 0); });
  int occurrences = 0;
  for (int k = -1; k < inst.numLeaves; ++k) occurrences += inst.LeafEntryOf(k)->occurrenceCount;
  EXPECT_EQ(CountPrefix(dump, "Writing out contents of vandrel_leafs[] memory structure"), 1u);
  EXPECT_EQ(CountPrefix(dump, "leaf_name      : "), static_cast<size_t>(inst.numLeaves + 1));
  EXPECT_EQ(CountPrefix(dump, "  leaf name "), static_cast<size_t>(occurrences));
  EXPECT_EQ(CountPrefix(dump, "  num pitch marks : ") + CountPrefix(dump, "  This occurrence has no valid"),
            static_cast<size_t>(occurrences));
  EXPECT_EQ(CountPrefix(dump, "  No waveform stem."), 1u);  // the silence occurrence
  const auto lines1 = [&](const std::string& l) { return std::count(dump.begin(), dump.end(), l); };
  EXPECT_EQ(lines1("  waveform stem : " + inst.stems[0]), lines1("  waveform cell : 1"));
  EXPECT_GT(lines1("  waveform cell : 1"), 0);
  size_t marks = 0;
  for (const std::string& l : dump) {
    if (l.rfind("  num pitch marks : ", 0) == 0) marks += std::stoul(l.substr(20));
  }
  EXPECT_GT(marks, 0u);
  EXPECT_EQ(CountPrefix(dump, "    offset samples: "), marks);
  EXPECT_EQ(CountPrefix(dump, "ERROR : no mark_type"), 0u);

  // Verbosity 0x200: a line per decided leaf whose costs add up to the path's cost.
  inst.verbosity = 0x200;
  auto s = Sentence(inst);
  const std::vector<std::string> lines = DebugLines([&] { ASSERT_EQ(inst.leaves2occs(s.get()), 0); });
  EXPECT_EQ(CountPrefix(lines, "verb  & 0x200 set : Displaying cost breakdown"), 1u);
  std::vector<std::string> rows;
  for (const std::string& l : lines) {
    std::istringstream in(l);
    std::string req, act;
    int position = -1;
    if (in >> req >> act >> position && req == act) rows.push_back(l);
  }
  ASSERT_EQ(rows.size(), s->leaves.size());
  double sum = 0;
  for (const std::string& row : rows) {
    std::istringstream in(row);
    std::string req, act;
    int position = 0;
    in >> req >> act >> position;
    for (double c; in >> c;) sum += c;
  }
  EXPECT_NEAR(sum, s->leaves.back().cost, 0.01 * static_cast<double>(rows.size()));
  EXPECT_NE(rows[0].find("0.00           0.00"), std::string::npos);
}

// A copy of the synthetic voice with its configuration edited.
std::string EditedVoice(const std::string& from, const std::string& to) {
  const std::string dir = zelora::test::TempDir("edited") + "/voice";
  std::filesystem::copy(VoiceDir(), dir, std::filesystem::copy_options::recursive);
  std::filesystem::remove(dir + "/OFFLImage");  // an image another test built would bring its own configuration
  std::string config = test::ReadAll(dir + "/synthInfo");
  const size_t at = config.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) config.replace(at, from.size(), to);
  std::ofstream(dir + "/synthInfo", std::ios::trunc) << config;
  return dir;
}

TEST(SetUpSteps, LeafDumpPitchDeltasAndTheMuLawCopy) {
  {
    // Verbosity 0x4: the leaf array as the base synthesiser made it, without marks (none are loaded yet).
    const std::string voice = EditedVoice("verbosity = 0", "verbosity = 4");
    CVandrelInst inst;
    const std::vector<std::string> dump = DebugLines([&] { ASSERT_EQ(inst.tts_init(voice.c_str(), nullptr), 0); });
    EXPECT_EQ(CountPrefix(dump, "Writing out contents of vandrel_leafs[] memory structure"), 1u);
    EXPECT_EQ(CountPrefix(dump, "leaf_name      : "), static_cast<size_t>(inst.numLeaves + 1));
    EXPECT_GT(CountPrefix(dump, "  occurrence "), 0u);
    EXPECT_EQ(CountPrefix(dump, "  num pitch marks : "), 0u);
  }
  {
    // Pitch deltas for every leaf (synthesis_mode2 0x8000) are loaded with the voice: without them it does not start.
    const std::string voice = EditedVoice("synthesis_mode2 = 0", "synthesis_mode2 = 0x8000");
    CVandrelInst inst;
    LogCapture log(1);
    EXPECT_EQ(inst.tts_init(voice.c_str(), nullptr), 1);
    const std::string text = log.Text();
    EXPECT_NE(text.find("fen_pit_del_fn not specified in DDINF"), std::string::npos) << text;
    EXPECT_NE(text.find("Problem loading pitch deltas"), std::string::npos) << text;
  }
  {
    // Output mode 0x40000000: the result keeps a mu-law copy of its samples.
    CVandrelInst inst;
    ASSERT_EQ(inst.tts_init(VoiceDir().c_str(), nullptr), 0);
    inst.base.outputMode = 0x40000000;
    auto s = Sentence(inst);
    ASSERT_EQ(inst.leaves2occs(s.get()), 0);
    const wav_info& w = *s->result;
    ASSERT_EQ(w.mulaw.size(), w.samples.size());
    EXPECT_EQ(w.mulaw, inst.linear2ulaw_data(w));
    EXPECT_EQ(w.mulaw[0], 0xFF);  // silence
    inst.base.outputMode = 0;
    auto plain = Sentence(inst);
    ASSERT_EQ(inst.leaves2occs(plain.get()), 0);
    EXPECT_TRUE(plain->result->mulaw.empty());
  }
}

TEST(WavePlayer, PlaybacksEachAtTheirOwnRateAndRefusals) {
  const std::string file = zelora::test::TempDir("player") + "/out.wav";
  setenv("ZELORA_AUDIO_FILE", file.c_str(), 1);
  setenv("ZELORA_AUDIO_FAST", "1", 1);
  CVandrelInst inst;
  // Each playback reopens the device, so the sink holds the last one, at its rate.
  for (const auto& [rate, count] : {std::pair{8000, 800}, std::pair{16000, 1200}}) {
    wav_info w;
    w.sampleRate = rate;
    w.samples.assign(static_cast<size_t>(count), 1000);
    ASSERT_EQ(inst.play_waveform(&w), 0);
    PcmWaveClose();
    const std::string b = zelora::engine::test::ReadAll(file);
    ASSERT_GE(b.size(), 44u);
    uint32_t got = 0, bytes = 0;
    memcpy(&got, b.data() + 24, 4);
    memcpy(&bytes, b.data() + 40, 4);
    EXPECT_EQ(got, static_cast<uint32_t>(rate));
    EXPECT_EQ(bytes, static_cast<uint32_t>(2 * count));
  }
  LogCapture log(1);
  wav_info empty, rate0, rate48001;
  rate0.samples.assign(10, 1);
  rate48001.samples.assign(10, 1);
  rate48001.sampleRate = 48001;
  const wav_info* const refused[] = {nullptr, &empty, &rate0, &rate48001};
  for (const wav_info* w : refused) {
    EXPECT_EQ(inst.play_waveform(w), 1);
  }
  EXPECT_EQ(pcm_wave_play(nullptr, 5), -1);
  unsetenv("ZELORA_AUDIO_FILE");
  unsetenv("ZELORA_AUDIO_FAST");
}

}  // namespace zelora::engine::test
