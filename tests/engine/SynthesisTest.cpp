// Unit selection and waveform generation on the synthetic voice: leaves become streamed samples at the requested
// pitch, the search's edge cases, overlap-add limits, a stop from the audio callback, the parameters acting on the
// sound, the pitch of the selected units and the unit-selection command, and untrusted mark files. The signal
// processing and the console's commands are in SynthesisSignal.cpp and SynthesisConsole.cpp of this program.
#include "SynthesisFixture.h"

namespace zelora::engine::test {

TEST_F(Synthesis, LeavesBecomeStreamedSamplesAtTheRequestedPitch) {
  for (double pitch : {150.0, 80.0}) {
    heard = Heard{};
    auto s = Sentence(inst, pitch);
    ASSERT_EQ(inst.leaves2occs(s.get()), 0);
    ASSERT_TRUE(s->result);
    const std::vector<int16_t>& out = s->result->samples;
    EXPECT_EQ(static_cast<long>(out.size()), SumDurations(*s));
    ASSERT_EQ(heard.samples.size(), out.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), heard.samples.begin()));
    EXPECT_GT(heard.pieces.size(), 2u);  // streamed leaf by leaf
    // Silence in the pauses, the requested period in the vowel.
    for (size_t n = 0; n < 500; ++n) ASSERT_EQ(out[n], 0) << n;
    EXPECT_NEAR(PulseSpacing(out, 1000, out.size() - 1000), kRate / pitch, 1.01) << pitch;
    for (const syn_leaf& l : s->leaves) EXPECT_NE(l.occ, 0u);
  }
}

TEST_F(Synthesis, SelectionEdgeCases) {
  {
    // One pause leaf: one node, cost 0, finalised alone.
    syn_sentence s;
    s.leaves.push_back(Leaf(-1, 300));
    ASSERT_EQ(inst.leaves2occs(&s), 0);
    EXPECT_EQ(s.leaves[0].cost, 0.0f);
    EXPECT_EQ(s.result->samples.size(), 300u);
  }
  {
    // A hold-back longer than the sentence: everything is decided at the last leaf, as one block.
    auto s = Sentence(inst);
    inst.base.f0Delay = 1000;
    ASSERT_EQ(inst.leaves2occs(s.get()), 0);
    EXPECT_EQ(heard.pieces.size() >= 1, true);
    inst.base.f0Delay = 50;
  }
  {
    // A phrase record asking for more than ten minutes at once is refused before anything is allocated.
    LogCapture log(1);
    syn_sentence s;
    s.leaves.push_back(Leaf(-1, 600 * kRate + 1));
    EXPECT_EQ(inst.leaves2occs(&s), 1);
    EXPECT_NE(log.Text().find("more than ten minutes"), std::string::npos);
  }
  const std::vector<int> aa = LeavesOf(inst, "aa");
  const LeafEntry* e = inst.LeafEntryOf(aa[0]);
  const uint32_t* table = inst.OccTable(*e);
  {
    // A leaf without synthesis information: the search completes, and the sentence fails with its cost.
    std::vector<OccMarks> saved;
    for (int k = 0; k < e->occurrenceCount; ++k) saved.push_back(*inst.MarksOf(table[k])), inst.DropMarks(table[k]);
    LogCapture log(1);
    auto s = Sentence(inst);
    EXPECT_EQ(inst.leaves2occs(s.get()), 1);
    const std::string text = log.Text();
    EXPECT_NE(text.find("The cost for this sentence is"), std::string::npos) << text;
    EXPECT_NE(text.find("which indicates that there are no valid occurrences"), std::string::npos);
    EXPECT_NE(text.find("valid synthesis information) for at least one of the leaves"), std::string::npos);
  }
  {
    // Every occurrence of a leaf switched off (negative origin): "no occs".
    std::vector<int8_t> origins;
    for (int k = 0; k < e->occurrenceCount; ++k) origins.push_back(inst.OccurrenceAt(table[k])->origin), inst.OccurrenceAt(table[k])->origin = -1;
    LogCapture log(1);
    auto s = Sentence(inst);
    EXPECT_EQ(inst.leaves2occs(s.get()), 1);
    EXPECT_NE(log.Text().find("Attempt to synthesise feneme " + inst.LeafName(aa[0]) + " which has no occs"), std::string::npos);
    for (int k = 0; k < e->occurrenceCount; ++k) inst.OccurrenceAt(table[k])->origin = origins[static_cast<size_t>(k)];
  }
}

TEST_F(Synthesis, OverlapAddLimitsAndTheUnmodifiedBand) {
  // Window entries: 1 at the centre, 0.5 half-way, 0 at the edges.
  EXPECT_FLOAT_EQ(inst.HannWindow(0, 100), 1.0f);
  EXPECT_NEAR(inst.HannWindow(50, 100), 0.5f, 1e-6);
  EXPECT_NEAR(inst.HannWindow(-100, 100), 0.0f, 1e-6);
  // A loud gain clips at 32767 instead of wrapping round.
  auto quiet = Sentence(inst);
  ASSERT_EQ(inst.leaves2occs(quiet.get()), 0);
  inst.setParameter(TSI_PLUGIN_GAIN, 8.0);
  auto s = Sentence(inst);
  ASSERT_EQ(inst.leaves2occs(s.get()), 0);
  const std::vector<int16_t>& loud = s->result->samples;
  ASSERT_EQ(loud.size(), quiet->result->samples.size());
  int clipped = 0;
  for (size_t n = 0; n < loud.size(); ++n) {
    if (quiet->result->samples[n] <= 4200) continue;
    ASSERT_EQ(loud[n], 32767) << n;
    ++clipped;
  }
  EXPECT_GT(clipped, 10);
  inst.setParameter(TSI_PLUGIN_GAIN, 1.0);
  // Period ratios inside the band keep the recorded period (220) whatever pitch is asked.
  inst.wave.pitchModLow = 0.5, inst.wave.pitchModHigh = 2.0;
  auto kept = Sentence(inst, 150);
  ASSERT_EQ(inst.leaves2occs(kept.get()), 0);
  EXPECT_NEAR(PulseSpacing(kept->result->samples, 1000, kept->result->samples.size() - 1000), 220, 1.01);
}

TEST_F(Synthesis, ImageAndFilesGiveIdenticalSamples) {
  auto s = Sentence(inst);
  ASSERT_EQ(inst.leaves2occs(s.get()), 0);
  std::string error;
  ASSERT_TRUE(zelora::engine::voicebuild::BuildVoiceImage(VoiceDir(), &error)) << error;
  CVandrelInst fromImage;
  ASSERT_EQ(fromImage.tts_init(VoiceDir().c_str(), nullptr), 0);
  EXPECT_EQ(fromImage.voiceArena.CurrentMode(), CVoiceArena::Mode::kImage);
  auto again = Sentence(fromImage);
  ASSERT_EQ(fromImage.leaves2occs(again.get()), 0);
  EXPECT_EQ(again->result->samples, s->result->samples);

  // The image keeps the recordings: without the waveform files the voice still loads and says the same.
  const std::string wav = VoiceDir() + "/wav", moved = VoiceDir() + "/wav.moved";
  std::filesystem::rename(wav, moved);
  {
    CVandrelInst noFiles;
    const int loaded = noFiles.tts_init(VoiceDir().c_str(), nullptr);
    std::filesystem::rename(moved, wav);
    ASSERT_EQ(loaded, 0);
    auto third = Sentence(noFiles);
    ASSERT_EQ(noFiles.leaves2occs(third.get()), 0);
    EXPECT_EQ(third->result->samples, s->result->samples);
  }

  // A damaged waveform table (a stem's samples outside the image, or a foreign rate) is reported, and the
  // recordings are read from the files: the same samples again.
  const std::string offlPath = VoiceDir() + "/OFFLImage";
  const std::string original = zelora::engine::test::ReadAll(offlPath);
  OfflHeader h;
  ASSERT_TRUE(ParseOfflImage(reinterpret_cast<const uint8_t*>(original.data()), original.size(), &h));
  const size_t at = h.offsets.find(" /wav_info=");
  ASSERT_NE(at, std::string::npos) << h.offsets;
  const size_t table = static_cast<size_t>(h.image - reinterpret_cast<const uint8_t*>(original.data())) +
                       std::stoul(h.offsets.substr(at + 11));
  for (const auto& [field, value] : std::vector<std::pair<size_t, uint32_t>>{{0, 0xFFFFFF00u}, {4, 0x7FFFFFFFu}, {8, 8000u}}) {
    std::string damaged = original;
    memcpy(damaged.data() + table + field, &value, 4);
    std::ofstream(offlPath, std::ios::binary | std::ios::trunc) << damaged;
    LogCapture log(1);
    CVandrelInst fallback;
    ASSERT_EQ(fallback.tts_init(VoiceDir().c_str(), nullptr), 0) << field;
    EXPECT_NE(log.Text().find("The recordings of the image are damaged"), std::string::npos) << field;
    auto fourth = Sentence(fallback);
    ASSERT_EQ(fallback.leaves2occs(fourth.get()), 0);
    EXPECT_EQ(fourth->result->samples, s->result->samples) << field;
  }
  std::ofstream(offlPath, std::ios::binary | std::ios::trunc) << original;
}

TEST_F(Synthesis, DamagedMarksInTheImageAreRefused) {
  // The marks an image keeps are read where they lie: a damaged record is reported and leaves its occurrence
  // without marks (never read outside the image); the voice still loads, the other occurrences keep theirs, and
  // a sentence that needs the damaged one fails as for any occurrence without marks.
  std::string error;
  ASSERT_TRUE(zelora::engine::voicebuild::BuildVoiceImage(VoiceDir(), &error)) << error;
  const std::string offlPath = VoiceDir() + "/OFFLImage";
  const std::string original = zelora::engine::test::ReadAll(offlPath);
  OfflHeader h;
  ASSERT_TRUE(ParseOfflImage(reinterpret_cast<const uint8_t*>(original.data()), original.size(), &h));
  const size_t image = static_cast<size_t>(h.image - reinterpret_cast<const uint8_t*>(original.data()));
  uint32_t occ = 0, other = 0, markInfo = 0;
  {
    CVandrelInst sound;
    ASSERT_EQ(sound.tts_init(VoiceDir().c_str(), nullptr), 0);
    const std::vector<int> aa = LeavesOf(sound, "aa");
    ASSERT_GE(aa.size(), 2u);
    occ = sound.OccTable(*sound.LeafEntryOf(aa[0]))[0], other = sound.OccTable(*sound.LeafEntryOf(aa[1]))[0];
    markInfo = sound.OccurrenceAt(occ)->markInfo;
    ASSERT_TRUE(sound.MarksOf(occ).has_value());
    ASSERT_NE(markInfo, 0u);
  }
  struct Case {
    const char* what;
    size_t at;  // from the image's start
    uint32_t value;
    const char* report;
  } cases[] = {
      {"record outside the image", occ + offsetof(Occurrence, markInfo), 0xFFFFFF00u, "(a record)"},
      {"misaligned record", occ + offsetof(Occurrence, markInfo), markInfo + 2, "(a record)"},
      {"too many marks", markInfo, 0xFFFFFFFFu, "(a record)"},
      {"marks past the image", markInfo, 65533u, "(a record)"},
      {"mark beyond its span", markInfo + 12, 0x4E6E6B28u /* 1e9f */, "(a mark)"},
      {"unknown mark type", markInfo + 16, 7u, "(a mark)"},
      {"no period", markInfo + 20, 0u, "(a mark)"},
  };
  for (const Case& c : cases) {
    std::string damaged = original;
    memcpy(damaged.data() + image + c.at, &c.value, 4);
    std::ofstream(offlPath, std::ios::binary | std::ios::trunc) << damaged;
    LogCapture log(1);
    CVandrelInst inst2;
    ASSERT_EQ(inst2.tts_init(VoiceDir().c_str(), nullptr), 0) << c.what;
    EXPECT_EQ(inst2.voiceArena.CurrentMode(), CVoiceArena::Mode::kImage) << c.what;
    EXPECT_FALSE(inst2.MarksOf(occ).has_value()) << c.what;
    EXPECT_TRUE(inst2.MarksOf(other).has_value()) << c.what;
    auto sentence = Sentence(inst2);
    EXPECT_EQ(inst2.leaves2occs(sentence.get()), 1) << c.what;
    const std::string text = log.Text();
    EXPECT_NE(text.find(std::string("The pitch marks of the voice image are damaged ") + c.report), std::string::npos)
        << c.what << ": " << text;
    EXPECT_NE(text.find("valid synthesis information) for at least one of the leaves"), std::string::npos) << c.what;
  }
  std::ofstream(offlPath, std::ios::binary | std::ios::trunc) << original;
}

TEST_F(Synthesis, AStopFromTheAudioCallbackEndsTheUtteranceAtOnce) {
  // Sixty words without a pause: a phrase record whose audio comes in many pieces.
  std::string spr = "{. 1$ ", points;
  for (int k = 1; k <= 60; ++k) {
    spr += "<w 1 [.1 s(p60 b0 t0) A:(p" + std::to_string(90 + k % 40) + " b0 t0) w" + std::to_string(k) + "> ";
    points += "(150," + std::to_string(100 + k % 30) + ") ";
  }
  spr += "} " + points + "%words%";
  std::string buffer(1, '\0');
  buffer += spr;
  buffer.append(2, '\0');
  static int stopAfter = 0, ends = 0;
  inst.audioCallback.fn = [](int count, const int32_t* s, uint32_t u) {
    OnAudio(count, s, u);
    return static_cast<int>(stopAfter > 0 && static_cast<int>(g_heard->pieces.size()) >= stopAfter);
  };
  inst.wordIndexCallback.fn = OnWord;
  inst.sixthCallback.fn = [](int, uint32_t) { ++ends; };
  // Whole: every piece, every mark and the end.
  stopAfter = 0, ends = 0;
  ASSERT_TRUE(inst.synthesise(buffer.data(), buffer.size()));
  const Heard whole = heard;
  ASSERT_GT(whole.pieces.size(), 10u);
  EXPECT_EQ(ends, 1);
  // Stopped at the second piece: nothing more is handed over, no end, and the stop is no failure.
  heard = Heard{};
  stopAfter = 2, ends = 0;
  EXPECT_FALSE(inst.synthesise(buffer.data(), buffer.size()));
  EXPECT_FALSE(inst.LastFailed());
  EXPECT_EQ(heard.pieces.size(), 2u);
  EXPECT_EQ(heard.events.back(), "audio " + std::to_string(heard.pieces.back()));
  EXPECT_EQ(ends, 0);
  // The next utterance is whole again, sample for sample.
  heard = Heard{};
  stopAfter = 0;
  ASSERT_TRUE(inst.synthesise(buffer.data(), buffer.size()));
  EXPECT_EQ(heard.samples, whole.samples);
  EXPECT_EQ(heard.events, whole.events);
  EXPECT_EQ(ends, 1);
}

TEST_F(Synthesis, ModeTwoBit0x200StopsOnceTheLeavesAreDecided) {
  // Two words: with the bit set the utterance ends after its leaves, silently, yet is no failure and still
  // delivers its word marks; without it the same phrase is heard and ended.
  std::string buffer(1, '\0');
  buffer += "{. 1$ <w 1 [.1 s(p60 b0 t0) A:(p90 b0 t0) w1> <w 2 [.1 s(p60 b0 t0) A:(p95 b0 t0) w2> } "
            "(150,100) (150,110) %words%";
  buffer.append(2, '\0');
  static int ends = 0;
  inst.wordIndexCallback.fn = OnWord;
  inst.sixthCallback.fn = [](int, uint32_t) { ++ends; };
  const struct {
    long mode2Bit;
    bool heard;
  } cases[] = {{0x200, false}, {0, true}};
  for (const auto& c : cases) {
    heard = Heard{};
    ends = 0;
    inst.synthesisMode2 = (inst.synthesisMode2 & ~0x200L) | c.mode2Bit;
    const bool spoke = inst.synthesise(buffer.data(), buffer.size()) != nullptr;
    EXPECT_EQ(spoke, c.heard) << c.mode2Bit;
    EXPECT_FALSE(inst.LastFailed()) << c.mode2Bit;
    EXPECT_EQ(heard.samples.empty(), !c.heard) << c.mode2Bit;
    EXPECT_EQ(ends, c.heard ? 1 : 0) << c.mode2Bit;
    EXPECT_EQ(std::count(heard.events.begin(), heard.events.end(), "word 2"), 1) << c.mode2Bit;
  }
}

TEST_F(Synthesis, SpeedPitchAndFluctuationParametersActOnTheSound) {
  // Twenty words whose runtime contour swings between 110 and 130 Hz.
  std::string spr = "{. 1$ ", points;
  for (int k = 1; k <= 20; ++k) {
    spr += "<w 1 [.1 s(p60 b0 t0) A:(p140 b0 t0) w" + std::to_string(k) + "> ";
    points += std::string(k % 2 ? "(100,110) " : "(100,130) ");
  }
  spr += "} " + points + "%words%";
  std::string buffer(1, '\0');
  buffer += spr;
  buffer.append(2, '\0');
  struct Spoken {
    size_t samples;
    double spacing, spread;  // median pulse spacing, and the spread of spacings in the middle half
  };
  auto speak = [&] {
    heard = Heard{};
    EXPECT_TRUE(inst.synthesise(buffer.data(), buffer.size()));
    std::vector<double> gaps;
    long last = -1;
    const std::vector<int32_t>& x = heard.samples;
    for (size_t n = 1; n < x.size(); ++n) {
      if (x[n] <= 2000 || x[n - 1] > 2000) continue;
      if (last >= 0 && n - last < 400) gaps.push_back(static_cast<double>(n - last));
      last = static_cast<long>(n);
    }
    std::sort(gaps.begin(), gaps.end());
    if (gaps.empty()) return Spoken{x.size(), 0, 0};
    return Spoken{x.size(), gaps[gaps.size() / 2], gaps[gaps.size() * 7 / 8] - gaps[gaps.size() / 8]};
  };
  const Spoken standard = speak();
  ASSERT_GT(standard.spacing, 0);
  ASSERT_GT(standard.spread, 10);  // the contour swings
  struct Case {
    const char* what;
    int id;
    double value;
    const char* text;
    double lengthRatio, pitchRatio;  // 0: not checked
    bool flat;
  } cases[] = {
      {"speed 100", 15, 100, nullptr, zelora::tts::SpeedRate(50) / zelora::tts::SpeedRate(100), 1.0, false},
      {"speed 20", 15, 20, nullptr, zelora::tts::SpeedRate(50) / zelora::tts::SpeedRate(20), 1.0, false},
      {"pitch 50 % up", 22, 0, "%50", 1.0, 1.5, false},
      {"pitch 12 semitones down", 22, 0, "st-12", 1.0, 0, false},
      {"no fluctuation", 23, 0, "hz0", 1.0, 0, true},
  };
  for (const Case& c : cases) {
    if (c.text) {
      inst.SetParameterText(c.id, c.text);
    } else {
      inst.setParameter(c.id, c.value);
    }
    const Spoken s = speak();
    EXPECT_NEAR(static_cast<double>(s.samples) / standard.samples, c.lengthRatio, 0.02 * c.lengthRatio) << c.what;
    if (c.pitchRatio > 0) {
      EXPECT_NEAR(standard.spacing / s.spacing, c.pitchRatio, 0.03 * c.pitchRatio) << c.what;
    } else if (c.flat) {
      // Level at the voice's reference pitch: periods differ only by the rounding of the joins.
      EXPECT_NEAR(s.spacing, kRate / inst.base.f0Ref, 1.0) << c.what;
      EXPECT_LE(s.spread, 3.0) << c.what;
    } else {
      EXPECT_GT(s.spacing, 1.5 * standard.spacing) << c.what;  // an octave down
    }
    if (!c.flat) {
      EXPECT_GT(s.spread, 5.0) << c.what;
    }
    // Back to the voice's own: the same sound as before.
    inst.setParameter(15, 50);
    inst.SetParameterText(22, "med");
    inst.SetParameterText(23, "med");
    const Spoken again = speak();
    EXPECT_EQ(again.samples, standard.samples) << c.what;
    EXPECT_EQ(again.spacing, standard.spacing) << c.what;
  }
}

TEST_F(Synthesis, UnitPitchAndTheCommandTable) {
  // f0_lo = f0_hi becomes a band of 0.000001 Hz, and the pitch lands inside it.
  inst.base.f0Smooth = 1;
  inst.base.f0Lo = inst.base.f0Hi = 100;
  auto s = Sentence(inst);
  ASSERT_EQ(inst.leaves2occs(s.get()), 0);
  EXPECT_DOUBLE_EQ(inst.base.f0Hi, 100.000001);
  for (const syn_leaf& l : s->leaves) {
    EXPECT_GE(l.pitch, 100.0);
    EXPECT_LE(l.pitch, 100.000001);
  }
  struct Case {
    const char* text;
    int result;
  } cases[] = {{"l2op beamwidth 3.5", 0}, {"l2op max_transitions 7", 0}, {"l2op beamwidth", 2},
               {"l2op nothing 1", 1},      {"l2op", 1},                   {"pval 1", 2}};
  LogCapture log(1);
  for (const Case& c : cases) EXPECT_EQ(inst.leaves2occs_command(c.text), c.result) << c.text;
  EXPECT_EQ(inst.beamwidth, 3.5);
  EXPECT_EQ(inst.maxTransitions, 7);

  // The waveform commands.
  const double volume = inst.wave.volume;
  const Case waveCases[] = {{"ovol ?", 0},          {"ovol loud", 0},     {"f0_tc x", 0},         {"f0_dru_dur 1", 0},
                            {"f0_dru_dur 0", 0},    {"factors 0.5", 2},   {"factors 0.5 2", 0},   {"f0 anything", 0},
                            {"f0_smooth", 2},       {"bad_occ_file /etc/passwd", 1}, {"l2op ?", 2}};
  inst.synthesisMode |= 0x1000000;
  for (const Case& c : waveCases) EXPECT_EQ(inst.occs2speech_command(c.text), c.result) << c.text;
  EXPECT_EQ(inst.wave.volume, volume);
  EXPECT_EQ(inst.base.f0Tc, 0.0);
  EXPECT_EQ(inst.synthesisMode & 0x3000000, 0);
  EXPECT_EQ(inst.wave.pitchModLow, 0.5);
  EXPECT_EQ(inst.wave.pitchModHigh, 2.0);
}

TEST_F(Synthesis, UntrustedMarkFiles) {
  const std::vector<int> aa = LeavesOf(inst, "aa");
  const uint32_t off = inst.OccTable(*inst.LeafEntryOf(aa[0]))[0];
  const Occurrence* o = inst.OccurrenceAt(off);
  const double a = o->start / double(kRate), d = (o->end - o->start) / double(kRate);
  auto line = [&](double at, char type, double value) {
    char b[96];
    snprintf(b, sizeof b, "%.6f 121 %c ; %.6f\n", a + at * d, type, value);
    return std::string(b);
  };
  struct Case {
    const char* what;
    std::string marks;
    int result;
    int voiced;  // -1: the occurrence is left without marks
  } cases[] = {
      {"plain", line(0.1, 'V', 0.01) + line(0.5, 'V', 0.01), 0, 2},
      {"leading T skipped", line(0.05, 'T', 0) + line(0.1, 'V', 0.01) + line(0.5, 'U', 0.01), 0, 1},
      {"two T in a row", line(0.1, 'V', 0.01) + line(0.3, 'T', 0) + line(0.4, 'T', 0) + line(0.6, 'U', 0.01), 0, -1},
      {"period 0", line(0.1, 'V', 0.01) + line(0.5, 'V', 0.0), 0, -1},
      {"none inside", line(1.5, 'V', 0.01), 0, -1},
      {"out of order", line(0.5, 'V', 0.01) + line(0.1, 'V', 0.01), 1, -1},
  };
  const std::string path = zelora::test::TempDir("marks") + "/m.marks";
  LogCapture log(1);
  for (const Case& c : cases) {
    std::ofstream(path) << "marks\n#\n" << c.marks;
    EXPECT_EQ(inst.load_marks_file(o->stem, path), c.result) << c.what;
    const std::optional<OccMarks> m = inst.MarksOf(off);
    if (c.result != 0) continue;
    if (c.voiced < 0) {
      EXPECT_FALSE(m.has_value()) << c.what;
    } else {
      ASSERT_TRUE(m.has_value()) << c.what;
      EXPECT_EQ(m->numV, c.voiced) << c.what;
      for (const PitchMark& pm : m->marks) EXPECT_TRUE(pm.offset >= 0 && pm.offset < o->end - o->start) << c.what;
    }
    inst.DropMarks(off);
  }
}

}  // namespace zelora::engine::test
