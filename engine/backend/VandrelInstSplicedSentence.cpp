// A sentence spliced from the dictionary: its words become dictionary keys, it is covered greedily by the
// longest recorded phrases, its phones are rebuilt from them, the recorded prosody is laid on the spliced
// stretches (VandrelInstSplicePitch.cpp smooths and fills in the pitch), and the splice files it uses are loaded
// or switched on for it. When too little of it is covered it is synthesised ordinarily instead. The words a
// sentence could not cover are written only in console mode, in the console folder.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "win/files.h"

namespace zelora::engine {

namespace {
constexpr const char* kSynWords = "CVandrelInst::add_syn_words";
constexpr const char* kSplicedSentence = "CVandrelInst::splice_dict";
}  // namespace

int CVandrelInst::add_syn_words(const syn_sentence& sentence, std::vector<SpliceWord>* words) {
  words->clear();
  const std::string text = sentence.druphrase && sentence.druphrase->normalisedText ? *sentence.druphrase->normalisedText
                                                                                     : sentence.sentence;
  std::vector<std::string> textWords;
  for (size_t i = 0; i < text.size();) {
    const size_t j = std::min(text.find_first_of(" ,.?!-;:\n\r\t", i), text.size());
    if (j > i) textWords.emplace_back(text, i, j - i);
    i = j + 1;
  }
  auto word = [](const std::string& lexeme) {
    SpliceWord w;
    w.lexeme = lexeme;
    w.kind = 'e';
    w.stem = "dru";
    return w;
  };
  const std::vector<syn_phone>& ph = sentence.phones;
  if (!ph.empty()) {
    const int bar = reverse_spelling_of(1, "|"), pause = reverse_spelling_of(1, "D$"), x = reverse_spelling_of(1, "X");
    size_t next = 0, from = 0;
    auto close = [&](size_t to) {  // the phones from..to-1 make a word
      if (to <= from) return;
      const bool silent = ph[to - 1].phone == pause || ph[to - 1].phone == x;
      SpliceWord w = word(silent ? spliceDict_.silence : next < textWords.size() ? textWords[next++] : std::string());
      w.phones.assign(ph.begin() + static_cast<long>(from), ph.begin() + static_cast<long>(to));
      words->push_back(std::move(w));
    };
    for (size_t i = 0; i < ph.size(); ++i) {
      if (ph[i].phone != bar) continue;
      close(i);
      from = i + 1;
    }
    if (from < ph.size() && (ph.back().phone == pause || ph.back().phone == x)) close(ph.size());
  } else {
    // The runtime's words give the pauses: a text word follows a pause when a silence word with a length
    // stands before its word in the phrase record (text and runtime words are paired in order).
    std::vector<bool> pauseBefore(textWords.size(), false);
    if (sentence.druphrase) {
      size_t k = 0;
      bool pause = false;
      for (const druSprWord& w : sentence.druphrase->words) {
        if (w.label == "SIL") {
          pause = pause || w.timingSum > 0;
          continue;
        }
        if (k >= pauseBefore.size()) break;
        pauseBefore[k++] = pause;
        pause = false;
      }
    }
    words->push_back(word(spliceDict_.silence));
    for (size_t k = 0; k < textWords.size(); ++k) {
      if (k > 0 && pauseBefore[k]) words->push_back(word(spliceDict_.silence));
      words->push_back(word(textWords[k]));
    }
    words->push_back(word(spliceDict_.silence));
  }
  try {
    for (const SpliceWord& w : *words) {
      if (w.phones.empty() || w.lexeme.empty()) continue;
      SpliceEntry entry;
      entry.key = w.lexeme + " ";
      entry.residence = 'e';
      entry.words.push_back(w);
      AddSpliceEntry(spliceInst_, std::move(entry), /*atHead=*/false);
    }
  } catch (const std::bad_alloc&) {
    VLOG_ERROR(kSynWords, "Problem allocating word structure");
    free_syn_words();
    return 1;
  }
  return 0;
}

void CVandrelInst::free_syn_words() {
  std::fill(spliceInst_.heads.begin(), spliceInst_.heads.end(), -1);
  spliceInst_.entries.clear();
}

int CVandrelInst::splice_dict(syn_sentence* sentence, std::vector<const SpliceEntry*>* used,
                              std::unique_ptr<wav_info>* bail) {
  used->clear();
  if (verbosity & 0x1) cout_ << "smod  & 0x20000000 set : performing phrase splicing" << coutEnd;
  if (!spliceDictReady_ && splice_dict_init() != 0) return SpliceDictFailed("Problem initialising splicing hash tables");
  free_syn_words();
  std::vector<SpliceWord> words;
  if (add_syn_words(*sentence, &words) != 0) return SpliceDictFailed("Problem calling add_syn_words()");
  const std::vector<SpliceMatch> matches = CoverWithRecordedPhrases(words);
  if (TooLittleSpliced(matches)) {
    free_syn_words();
    *bail = SynthesiseBailedOut();
    return 1;
  }
  const std::vector<SplicePlacement> placed = PlaceMatchedPhones(sentence, matches);
  if (phones2leaves(sentence, 1) != 0) return SpliceDictFailed("Problem with that input in phones2leaves, aborting");
  if (comp_leaf_durs(sentence) != 0) return SpliceDictFailed("Problem with that input in comp_leaf_durs, aborting");
  if (comp_leaf_ens(sentence) != 0) return SpliceDictFailed("Problem with that input in comp_leaf_ens, aborting");
  std::vector<syn_leaf>& leaves = sentence->leaves;
  spliceMarks_.assign(leaves.size(), 0);
  // The leaves' own pitches, kept for the deltas once the recorded prosody has replaced some of them.
  std::vector<double> predicted(leaves.size());
  for (size_t l = 0; l < leaves.size(); ++l) predicted[l] = leaves[l].pitch;
  LayRecordedProsody(sentence, matches, placed);
  // The sentence's length, then its pitch.
  long sum = 0;
  for (const syn_leaf& l : leaves) sum += std::max(0, l.duration);
  sentence->total_leaf_duration_samples = static_cast<int32_t>(std::min<long>(sum, INT32_MAX));
  if (pitch_smoothing(sentence) != 0) return SpliceDictFailed("Problem smoothing pitch");
  if (!InterpolateSplicePitch(sentence)) {
    return SpliceDictFailed("Bad news: No splice segments were used to construct this sentence!");
  }
  if ((synthesisMode2 & 0x8000) && ApplySplicePitchDeltas(sentence, predicted) != 0) {
    return SpliceDictFailed("Problem loading pitch deltas");
  }
  FinishSplicePitch(sentence);
  if (ReadySpliceFiles(matches) != 0) return 2;
  SplicedSentenceWords(sentence, matches, placed, used);
  free_syn_words();
  return 0;
}

int CVandrelInst::SpliceDictFailed(const char* message) {
  VLOG_ERROR(kSplicedSentence, "%s", message);
  free_syn_words();
  return 2;
}

// The greedy cover: from each word the longest run of words the dictionary holds. A match ending in a silence
// leaves that silence to start the next one; a word no entry starts is skipped.
std::vector<SpliceMatch> CVandrelInst::CoverWithRecordedPhrases(const std::vector<SpliceWord>& words) {
  std::vector<SpliceMatch> matches;
  bool shared = false;
  for (size_t i = 0; i < words.size();) {
    std::string key;
    const SpliceEntry* found = nullptr;
    size_t last = i;
    for (size_t j = i; j < words.size(); ++j) {
      key += words[j].lexeme + " ";
      if (const SpliceEntry* e = findSpliceEntry(key)) found = e, last = j;
      if (j > i && IsSilenceLexeme(words[j].lexeme)) break;
    }
    if (!found) {
      NoteUnknownWord(words[i].lexeme + " ");
      ++i;
      shared = false;
      continue;
    }
    if (verbosity & 0x2) cout_ << "match : " << found->key.c_str() << " first word : " << words[i].lexeme.c_str() << coutEnd;
    // Its phones, one more a word boundary; a silence counts only at the start.
    int phones = 0;
    for (size_t k = 0; k < found->words.size(); ++k) {
      const SpliceWord& w = found->words[k];
      if (k > 0 && IsSilenceLexeme(w.lexeme)) continue;
      phones += static_cast<int>(w.phones.size()) + 1;
    }
    matches.push_back(SpliceMatch{found, i, shared, phones});
    const size_t count = last - i + 1;
    shared = count > 1 && IsSilenceLexeme(words[last].lexeme);
    i = shared ? last : last + 1;
  }
  return matches;
}

// A word no entry covers is shown on the debug stream and, in console mode, added to the voice's list of
// unknown words.
void CVandrelInst::NoteUnknownWord(const std::string& unknown) {
  cout_ << unknown.c_str() << " is an unknown word; skipping" << coutEnd;
  if (!spliceDict_.oovFile || !consoleMode_ || !ConsoleFileAllowed(*spliceDict_.oovFile, win::PathUse::kCreate)) return;
  const std::string real = win::MapFullPath(*spliceDict_.oovFile, win::PathUse::kCreate);
  const int fd = win::OpenRegularFile(real, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW);
  if (fd < 0) return;
  const std::string out = unknown + "\n";
  if (::write(fd, out.data(), out.size()) < 0) VLOG_WARN(kSplicedSentence, "Problem writing %s", real.c_str());
  ::close(fd);
}

bool CVandrelInst::IsRecordedMatch(const SpliceMatch& m) const {
  return IsSpliceKind(m.entry->words[0].kind) && m.phones >= spliceDict_.minProsPhones;
}

// Too little of the sentence is covered by recorded phrases long enough to lend their prosody.
bool CVandrelInst::TooLittleSpliced(const std::vector<SpliceMatch>& matches) const {
  long total = 0, splicedPhones = 0;
  for (const SpliceMatch& m : matches) {
    total += m.phones;
    if (IsRecordedMatch(m)) splicedPhones += m.phones;
  }
  return total == 0 || static_cast<double>(splicedPhones) / static_cast<double>(total) < spliceDict_.bailPercent ||
         splicedPhones == 0;
}

// The sentence's phones become those of the matches, each word followed by a boundary; its leaves are decided
// again from them.
std::vector<SplicePlacement> CVandrelInst::PlaceMatchedPhones(syn_sentence* sentence,
                                                                           const std::vector<SpliceMatch>& matches) {
  const int bar = reverse_spelling_of(1, "|");
  std::vector<SplicePlacement> placed;
  std::vector<syn_phone> table;
  for (size_t m = 0; m < matches.size(); ++m) {
    const SpliceEntry& e = *matches[m].entry;
    for (size_t k = matches[m].sharedStart ? 1 : 0; k < e.words.size(); ++k) {
      const SpliceWord& w = e.words[k];
      SplicePlacement p{m, k, table.size(), table.size()};
      table.insert(table.end(), w.phones.begin(), w.phones.end());
      p.lastPhone = table.size();  // one past
      syn_phone b;
      b.phone = static_cast<int16_t>(bar);
      table.push_back(b);
      placed.push_back(p);
    }
  }
  if (verbosity & 0x2) {
    for (const syn_phone& p : table) {
      const char* n = spelling_of(1, p.phone);
      cout_ << (n ? n : "?") << " ";
    }
    cout_ << coutEnd;
  }
  sentence->phones = std::move(table);
  sentence->leaves.clear();
  return placed;
}

// The recorded prosody, state by state on the leaves of each word; silences take their recorded length.
void CVandrelInst::LayRecordedProsody(syn_sentence* sentence, const std::vector<SpliceMatch>& matches,
                                      const std::vector<SplicePlacement>& placed) {
  std::vector<syn_leaf>& leaves = sentence->leaves;
  auto leafRange = [&](const SplicePlacement& p, int* a, int* b) {
    *a = -1, *b = -1;
    for (size_t i = p.firstPhone; i < p.lastPhone; ++i) {
      const syn_phone& ph = sentence->phones[i];
      if (ph.firstLeaf < 0) continue;
      if (*a < 0) *a = ph.firstLeaf;
      *b = ph.lastLeaf;
    }
  };
  const float durScale = 1.0f + durFactor_;
  for (size_t m = 0; m < matches.size(); ++m) {
    const bool rec = IsRecordedMatch(matches[m]);
    int matchFirst = -1, matchLast = -1;
    for (const SplicePlacement& p : placed) {
      if (p.match != m) continue;
      const SpliceWord& w = matches[m].entry->words[p.word];
      int a = 0, b = 0;
      leafRange(p, &a, &b);
      if (a < 0) continue;
      if (matchFirst < 0) matchFirst = a;
      matchLast = b;
      if (IsSilenceLexeme(w.lexeme)) {
        const bool firstWord = matches[m].first + p.word == 0;
        const float d = w.silence >= 0 ? w.silence : firstWord ? 0.0f : static_cast<float>(spliceDict_.unspecifiedSilence);
        for (int l = a; l <= b; ++l) {
          syn_leaf& leaf = leaves[static_cast<size_t>(l)];
          leaf.duration = std::max(0, time2samp(d * durScale) / (b - a + 1));
          leaf.energy = 0;
          leaf.pitch = static_cast<double>(spliceDict_.integerF0);
          spliceMarks_[static_cast<size_t>(l)] |= kSpliceMarkSpliced;
        }
        continue;
      }
      if (!rec) continue;
      for (int l = a, s = 0; l <= b && static_cast<size_t>(s) < w.states.size(); ++l, ++s) {
        const SpliceState& st = w.states[static_cast<size_t>(s)];
        syn_leaf& leaf = leaves[static_cast<size_t>(l)];
        leaf.duration = std::max(0, time2samp(st.duration * durScale));
        leaf.energy = st.energy;
        leaf.pitch = st.pitch;
        spliceMarks_[static_cast<size_t>(l)] |= kSpliceMarkSpliced;
      }
    }
    if (rec) {
      for (int l = matchFirst + 1; l < matchLast; ++l) spliceMarks_[static_cast<size_t>(l)] |= kSpliceMarkInterior;
    }
  }
}

// The splice files the sentence uses, permanent ones first (they cannot follow temporary ones), loaded or
// switched on. 0, or 2 after logging and releasing those made ready.
int CVandrelInst::ReadySpliceFiles(const std::vector<SpliceMatch>& matches) {
  std::vector<const SpliceWord*> files;
  for (const SpliceMatch& m : matches) {
    const SpliceWord& w = m.entry->words[0];
    if (!IsSpliceKind(w.kind)) continue;
    if (std::none_of(files.begin(), files.end(), [&](const SpliceWord* f) { return f->stem == w.stem; })) files.push_back(&w);
  }
  std::stable_partition(files.begin(), files.end(), [](const SpliceWord* f) { return f->kind != 't'; });
  for (const SpliceWord* f : files) {
    int r = 0;
    spliceFromDictionary_ = true;
    if (f->kind == 't') {
      r = splice_load(f->stem, SpliceMode::kTemporary);
    } else {
      const bool loaded = std::find(stems.begin() + spliceBaseStems_, stems.end(), f->stem) != stems.end();
      if (!spliceReady_ || !loaded) {
        r = splice_load(f->stem, f->kind == 'p' ? SpliceMode::kPermanent : SpliceMode::kPermanentNoWave);
      }
      if (r == 0) r = switch_perm_file(f->stem, /*on=*/true);
    }
    spliceFromDictionary_ = false;
    if (r != 0) {
      VLOG_ERROR(kSplicedSentence, "Problem making splice file %s ready", f->stem.c_str());
      std::vector<const SpliceEntry*> taken;
      for (const SpliceMatch& m : matches) {
        if (IsSpliceKind(m.entry->words[0].kind)) taken.push_back(m.entry);
      }
      release_splices(&taken);
      free_syn_words();
      return 2;
    }
  }
  return 0;
}

// The sentence's words from the matches, and the entries used (a sentence word stands as the silence entry).
void CVandrelInst::SplicedSentenceWords(syn_sentence* sentence, const std::vector<SpliceMatch>& matches,
                                        const std::vector<SplicePlacement>& placed,
                                        std::vector<const SpliceEntry*>* used) {
  sentence->words.clear();
  const SpliceEntry* silenceEntry = findSpliceEntry(spliceDict_.silence + " ");
  for (const SplicePlacement& p : placed) {
    const SpliceWord& w = matches[p.match].entry->words[p.word];
    if (IsSilenceLexeme(w.lexeme)) continue;
    syn_word sw;
    sw.text = w.lexeme;
    sw.values[0] = static_cast<int32_t>(p.firstPhone);
    sw.values[1] = static_cast<int32_t>(p.lastPhone) - 1;
    sw.values[2] = static_cast<int32_t>(p.lastPhone - p.firstPhone);
    sentence->words.push_back(sw);
  }
  for (const SpliceMatch& m : matches) used->push_back(m.entry->residence == 'e' ? silenceEntry : m.entry);
}

int CVandrelInst::release_splices(std::vector<const SpliceEntry*>* used) {
  std::vector<std::string> done;
  bool temporary = false;
  for (const SpliceEntry* e : *used) {
    if (!e || e->words.empty()) continue;
    const SpliceWord& w = e->words[0];
    if (!IsSpliceKind(w.kind) || std::find(done.begin(), done.end(), w.stem) != done.end()) continue;
    done.push_back(w.stem);
    if (w.kind == 't') {
      temporary = true;
    } else if (switch_perm_file(w.stem, /*on=*/false) != 0) {
      VLOG_ERROR("CVandrelInst::release_splices", "Problem calling switch_perm_file().");
    }
  }
  if (temporary && splice_free() != 0) VLOG_ERROR("CVandrelInst::release_splices", "Problem calling splice_free().");
  used->clear();
  return 0;
}

}  // namespace zelora::engine
