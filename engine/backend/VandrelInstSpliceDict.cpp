// The splice dictionary: for every phrase recorded in the voice's splice files, the words it says and the phones,
// durations, energies and pitches of its recording. A sentence is covered greedily by the longest recorded
// phrases; its phones are rebuilt from them, the recorded prosody is laid on the spliced stretches, pitch is
// smoothed and interpolated across the rest, and the splice files are loaded or switched on for the sentence.
// When too little of the sentence is covered it is synthesised ordinarily instead.
//
// The splice list, the splice occurrence files, the dummy dictionary and the pitch filter are outside input:
// they are read only from the voice's folder or the console folder, every line is checked, and the words a
// sentence could not cover are written only in console mode, in the console folder.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "VoiceTextReader.h"
#include "win/files.h"

namespace zelora::engine {

namespace {
constexpr const char* kSpliceDictInit = "CVandrelInst::splice_dict_init";
constexpr const char* kAddOcc = "CVandrelInst::add_occ_file";
constexpr const char* kDummy = "CVandrelInst::load_dummy_dict";
constexpr const char* kSynWords = "CVandrelInst::add_syn_words";
constexpr const char* kDict = "CVandrelInst::splice_dict";
constexpr const char* kSmooth = "CVandrelInst::pitch_smoothing";
// 2^24 chains a table at most: the tables are allocated whole.
constexpr long kMaxHashPower = 24;
constexpr uint8_t kSpliced = 0x1, kInterior = 0x2;

bool IsSpliceKind(char kind) { return kind == 'p' || kind == 'i' || kind == 't'; }

// The key's words: each followed by one blank.
std::string KeyOf(const std::vector<CVandrelInst::SpliceWord>& words) {
  std::string key;
  for (const CVandrelInst::SpliceWord& w : words) key += w.lexeme + " ";
  return key;
}
}  // namespace

uint32_t CVandrelInst::SpliceHash(const std::string& key) const {
  uint32_t h = 0;
  for (unsigned char c : key) h = h * 31u + c;
  return h & spliceMask_;
}

bool CVandrelInst::IsSilenceLexeme(const std::string& lexeme) const {
  return lexeme == spliceDict_.silence || lexeme == spliceDict_.terminal;
}

int32_t CVandrelInst::AddSpliceEntry(SpliceTable& table, SpliceEntry entry, bool atHead) {
  const uint32_t h = SpliceHash(entry.key);
  const int32_t id = static_cast<int32_t>(table.entries.size());
  int32_t& head = table.heads[h];
  if (atHead || head < 0) {
    entry.next = head;
    head = id;
  } else {
    int32_t at = head;
    while (table.entries[static_cast<size_t>(at)].next >= 0) at = table.entries[static_cast<size_t>(at)].next;
    table.entries[static_cast<size_t>(at)].next = id;
    entry.next = -1;
  }
  table.entries.push_back(std::move(entry));
  return id;
}

const CVandrelInst::SpliceEntry* CVandrelInst::findSpliceEntry(const std::string& key) const {
  for (const SpliceTable* t : {&splicePerm_, &spliceInst_}) {
    if (t->heads.empty()) continue;
    for (int32_t at = t->heads[SpliceHash(key)]; at >= 0; at = t->entries[static_cast<size_t>(at)].next) {
      if (t->entries[static_cast<size_t>(at)].key == key) return &t->entries[static_cast<size_t>(at)];
    }
  }
  return nullptr;
}

int CVandrelInst::splice_dict_init() {
  auto fail = [](const char* message) {
    VLOG_ERROR(kSpliceDictInit, "%s", message);
    return 1;
  };
  spliceDictReady_ = false;
  const long power = getSynthInfoInt("splice_hash_power", 20);
  if (power >= 32) return fail("Sorry, splice_hash_power cannot be greater than 31");
  if (power < 0 || power > kMaxHashPower) return fail("splice_hash_power must lie between 0 and 24");
  // The settings.
  SpliceDictSettings s;
  s.minProsPhones = getSynthInfoInt("min_pros_phones", 6);
  const std::optional<std::string> silence = getSynthInfoString("silence_lexeme", nullptr);
  if (!silence) return fail("silence_lexeme not specified in DDINF");
  const std::optional<std::string> terminal = getSynthInfoString("trm_lexeme", nullptr);
  if (!terminal) return fail("trm_lexeme not specified in DDINF");
  s.silence = *silence, s.terminal = *terminal;
  s.unspecifiedSilence = getSynthInfoDouble("unspec_sil_dur_secs", 0.1);
  s.pauseSeconds = getSynthInfoDouble("splice_pause_dur_secs", 0.06);
  s.bailMode = getSynthInfoInt("bail_synthesis_mode", -10);
  if (s.bailMode == -10) return fail("bail_synthesis_mode not specified in DDINF");
  s.bailMode2 = getSynthInfoInt("bail_synthesis_mode2", -10);
  if (s.bailMode2 == -10) {
    VLOG_WARN(kSpliceDictInit, "bail_synthesis_mode2 not specified in DDINF");
    s.bailMode2 = 0;
  }
  s.bailPercent = getSynthInfoDouble("bail_percent", 0.0);
  s.oovFile = GetSynthInfoFile("oovwordfile");
  // An attached extension's configuration names its list in the extension's folder (see the splice list below).
  const std::optional<std::string> list =
      extensionDir_.empty() ? GetSynthInfoFile("splice_list") : DatasetReader()->getItem("splice_list");
  if (!list) return fail("splice_list not specified in DDINF");
  s.integerF0 = getSynthInfoInt("integer_f0_value", -10);
  if (s.integerF0 == -10) return fail("integer_f0_value not specified in DDINF");
  spliceDict_ = s;
  spliceMask_ = (1u << power) - 1;
  try {
    splicePerm_ = SpliceTable{};
    spliceInst_ = SpliceTable{};
    splicePerm_.heads.assign(static_cast<size_t>(spliceMask_) + 1, -1);
    // The sentence's table (allocated here: the sentence's words go there).
    spliceInst_.heads.assign(static_cast<size_t>(spliceMask_) + 1, -1);
  } catch (const std::bad_alloc&) {
    return fail("Problem allocating hash table");
  }
  // A voice loaded from its image takes the table and the filter kept there (not while an extension is built:
  // its splice list makes the table).
  if (selectDataBase() != SpliceBase::kExtension && SpliceTableFromImage() == 0) {
    spliceDictReady_ = true;
    return 0;
  }
  splicePerm_.heads.assign(static_cast<size_t>(spliceMask_) + 1, -1);
  // The pitch filter, an odd number of coefficients (none: pitch is not smoothed).
  pitchFilter_.assign(1, 1.0);
  if (const std::optional<std::string> filter = GetSynthInfoFile("pitch_filter")) {
    VoiceTextReader in(kVoiceLineMax);
    if (!VoiceFileAllowed(*filter, win::PathUse::kRead) || !in.open(*filter)) {
      VLOG_ERROR(kSpliceDictInit, "Problem opening coef file %s", filter->c_str());
      return 1;
    }
    std::vector<double> coefs;
    std::string line;
    while (in.next(line)) {
      std::vector<std::string> t;
      SplitTokens(line, t);
      char* end = nullptr;
      const double v = t.size() == 1 ? strtod(t[0].c_str(), &end) : 0.0;
      if (t.size() == 1 && end && *end == '\0' && std::isfinite(v)) coefs.push_back(v);
    }
    if (in.failed()) return fail(in.error().c_str());
    if (coefs.size() % 2 == 0) return fail("Please make the filter contain an odd number of elements");
    pitchFilter_ = std::move(coefs);
  }
  // The splice list. An attached extension's list and its "./" splice files lie in the extension's folder.
  const std::string listPath = extensionDir_.empty() ? *list : ExtensionFile(*list);
  VoiceTextReader in(kVoiceLineMax);
  if (!VoiceFileAllowed(listPath, win::PathUse::kRead) || !in.open(listPath)) {
    VLOG_ERROR(kSpliceDictInit, "Problem opening stem file %s", listPath.c_str());
    return 1;
  }
  std::string line;
  while (in.next(line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.size() < 2) continue;
    const char kind = line[0];
    std::string stem = line.substr(1);
    stem.erase(0, stem.find_first_not_of(" \t"));
    if (!IsSpliceKind(kind) || stem.empty()) {
      VLOG_ERROR(kSpliceDictInit, "Problem interpreting splice list line %s", line.c_str());
      return 1;
    }
    if (stem.compare(0, 2, "./") == 0 && !extensionDir_.empty()) {
      if (!IsInsideName(stem.c_str() + 2)) {
        VLOG_ERROR(kSpliceDictInit, "Problem interpreting splice list line %s", line.c_str());
        return 1;
      }
      stem = ExtensionFile(stem);
    } else if (stem.compare(0, 2, "./") == 0) {
      const std::optional<std::string> full = init_prefix(stem.c_str());
      if (!full) return 1;
      stem = *full;
    }
    if (access(win::MapFullPath(stem + ".occ", win::PathUse::kRead).c_str(), R_OK) != 0) {
      VLOG_WARN(kSpliceDictInit, "Problem opening occurrence file %s.occ", stem.c_str());
      continue;
    }
    if (add_occ_file(kind, stem) != 0) {
      VLOG_ERROR(kSpliceDictInit, "Problem putting occ file %s into splicing hash table", stem.c_str());
      return 1;
    }
  }
  if (in.failed()) return fail(in.error().c_str());
  // The dummy dictionary, and the table kept for the image.
  if (load_dummy_dict() != 0) return fail("Problem calling load_dummy_dict()");
  if (spliceTableToOffsets() != 0) return fail("Problem keeping the splice dictionary in the image");
  spliceDictReady_ = true;
  return 0;
}

int CVandrelInst::add_occ_file(char kind, const std::string& stem) {
  const std::string path = stem + ".occ";
  const char* p = path.c_str();
  VoiceTextReader in(kVoiceLineMax);
  if (!VoiceFileAllowed(path, win::PathUse::kRead) || !in.open(path)) {
    VLOG_ERROR(kAddOcc, "Problem opening occurrence file %s", p);
    return 1;
  }
  std::string line;
  bool header = true;
  while (header && in.next(line)) header = line.empty() || line[0] != '#';
  if (header) {
    VLOG_ERROR(kAddOcc, "Problem reading file %s", p);
    return 1;
  }
  const int pause = reverse_spelling_of(1, "D$");
  std::vector<SpliceWord> words;
  SpliceWord word;
  std::string rawLexeme;
  int phone = -2, lastState = 0;
  size_t phoneStates = 0;
  // Closes the current phone: a pause is one state (its lines summed); another phone must have all its states.
  auto closePhone = [&]() -> bool {
    if (phone == -2) return true;
    if (phone == pause) {
      SpliceState sum;
      for (size_t k = word.states.size() - phoneStates; k < word.states.size(); ++k) {
        sum.duration += word.states[k].duration;
      }
      word.states.resize(word.states.size() - phoneStates);
      word.states.push_back(sum);
    } else {
      const int want = phonegraph.numStates[static_cast<size_t>(phone)];
      if (static_cast<int>(phoneStates) != want) {
        VLOG_ERROR(kAddOcc,
                   "Problem in splice file %s, o_lex = %s, i = %d, phone = %d, pgip->num_states[phone] = %d", p,
                   rawLexeme.c_str(), static_cast<int>(phoneStates), phone, want);
        VLOG_ERROR(kAddOcc, "You have missing leaves other than D$");
        VLOG_ERROR(kAddOcc, "This is probably the result of pre-selecting a splice");
        VLOG_ERROR(kAddOcc, "file whose terminal silences are too short.");
        return false;
      }
    }
    syn_phone row;
    row.phone = static_cast<int16_t>(phone);
    word.phones.push_back(row);
    phone = -2, phoneStates = 0, lastState = 0;
    return true;
  };
  auto closeWord = [&]() -> bool {
    if (!closePhone()) return false;
    if (word.phones.empty()) return true;
    word.lexeme = rawLexeme;
    if (!IsSilenceLexeme(rawLexeme)) {
      const size_t open = rawLexeme.find('(');
      if (open != std::string::npos && open > 0) word.lexeme = rawLexeme.substr(0, open);
    }
    word.kind = kind;
    word.stem = stem;
    words.push_back(std::move(word));
    word = SpliceWord{};
    return true;
  };
  while (in.next(line)) {
    float endTime = 0, startTime = 0, energy = 0, startPitch = 0, pitch = 0;
    char name[kVoiceLineMax + 1], w[kVoiceLineMax + 1], w1[kVoiceLineMax + 1], w2[kVoiceLineMax + 1], lexeme[kVoiceLineMax + 1];
    int index = 0, firstVec = 0, lastVec = 0;
    const int got = sscanf(line.c_str(),
                           "%f 121 %f ; %1023s ; %d ; %1023s ; %d ; %d ; %f ; %f ; %f ; %1023s ; %1023s ; %1023s",
                           &endTime, &startTime, name, &index, w, &firstVec, &lastVec, &energy, &startPitch, &pitch,
                           w1, w2, lexeme);
    if (got != 13 || !std::isfinite(endTime) || !std::isfinite(startTime) || !std::isfinite(energy) ||
        !std::isfinite(pitch) || endTime < startTime) {
      VLOG_ERROR(kAddOcc, "Problem reading file %s", p);
      return 1;
    }
    const char* open = strchr(name, '(');
    if (!open) {
      VLOG_ERROR(kAddOcc, "alloarc name has no ( in it!?");
      return 1;
    }
    const char* close = strchr(open, ')');
    if (!close) {
      VLOG_ERROR(kAddOcc, "alloarc name has no ) in it!?");
      return 1;
    }
    char* end = nullptr;
    const long leaf = strtol(open + 1, &end, 10);
    const LeafEntry* e = leaf >= 0 && leaf < numLeaves ? LeafEntryOf(static_cast<int>(leaf)) : nullptr;
    if (end != close || (leaf != -1 && !e) || (e && (e->phone < 0 || static_cast<size_t>(e->phone) >= phonegraph.numStates.size()))) {
      VLOG_ERROR(kAddOcc, "Problem interpreting name %s", name);
      return 1;
    }
    const int thisPhone = e ? e->phone : pause;
    const int state = e ? e->state : 1;
    if (thisPhone < 0) {
      VLOG_ERROR(kAddOcc, "Problem interpreting name %s", name);
      return 1;
    }
    if (rawLexeme != lexeme) {
      if (!closeWord()) return 1;
      rawLexeme = lexeme;
    }
    // A phone ends where another begins, or where its states start again; a pause runs on.
    if (thisPhone != phone || (phone != pause && state <= lastState)) {
      if (!closePhone()) return 1;
      phone = thisPhone;
    }
    word.states.push_back(SpliceState{endTime - startTime, e ? energy : 0.0f, pitch});
    ++phoneStates;
    lastState = state;
  }
  if (in.failed()) {
    VLOG_ERROR(kAddOcc, "%s", in.error().c_str());
    return 1;
  }
  if (!closeWord()) return 1;
  // Silences: their recorded duration; one inside the file shorter than a pause joins the words around it.
  std::vector<SpliceWord> joined;
  for (size_t i = 0; i < words.size(); ++i) {
    SpliceWord& sw = words[i];
    if (!IsSilenceLexeme(sw.lexeme)) {
      joined.push_back(std::move(sw));
      continue;
    }
    float d = 0;
    for (const SpliceState& st : sw.states) d += st.duration;
    sw.silence = d;
    if (i > 0 && i + 1 < words.size() && d < spliceDict_.pauseSeconds && !joined.empty() &&
        !IsSilenceLexeme(joined.back().lexeme)) {
      SpliceWord& prev = joined.back();
      prev.phones.insert(prev.phones.end(), sw.phones.begin(), sw.phones.end());
      prev.states.insert(prev.states.end(), sw.states.begin(), sw.states.end());
      continue;
    }
    sw.lexeme = spliceDict_.silence;
    joined.push_back(std::move(sw));
  }
  // Every run from a silence to the next becomes an entry, unless its key is there already.
  size_t from = joined.size();
  for (size_t i = 0; i < joined.size(); ++i) {
    if (!IsSilenceLexeme(joined[i].lexeme)) continue;
    if (from < i) {
      SpliceEntry entry;
      entry.words.assign(joined.begin() + static_cast<long>(from), joined.begin() + static_cast<long>(i) + 1);
      entry.key = KeyOf(entry.words);
      entry.residence = 'p';
      if (!findSpliceEntry(entry.key)) AddSpliceEntry(splicePerm_, std::move(entry), /*atHead=*/true);
    }
    from = i;
  }
  return 0;
}

const CVandrelInst::SpliceEntry* CVandrelInst::add_dummy_word(const std::string& line) {
  std::vector<std::string> tokens;
  std::string cur;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '|' || c == '\r' || c == '\n') {
      if (!cur.empty()) tokens.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) tokens.push_back(cur);
  if (tokens.size() < 2) return nullptr;
  SpliceWord w;
  w.lexeme = tokens[0];
  w.kind = 'd';
  w.stem = "dummy_dict";
  for (size_t i = 1; i < tokens.size(); ++i) {
    const int n = reverse_spelling_of(1, tokens[i].c_str());
    if (n < 0 || static_cast<size_t>(n) >= phonegraph.numStates.size()) return nullptr;
    syn_phone row;
    row.phone = static_cast<int16_t>(n);
    w.phones.push_back(row);
  }
  const std::string key = w.lexeme + " ";
  if (const SpliceEntry* e = findSpliceEntry(key)) return e;
  SpliceEntry entry;
  entry.key = key;
  entry.residence = 'd';
  entry.words.push_back(std::move(w));
  const int32_t id = AddSpliceEntry(splicePerm_, std::move(entry), /*atHead=*/true);
  return &splicePerm_.entries[static_cast<size_t>(id)];
}

int CVandrelInst::load_dummy_dict() {
  if (!add_dummy_word(spliceDict_.silence + " | D$")) {
    VLOG_ERROR(kDummy, "Problem setting up permanent silence hash_elem");
    return 1;
  }
  const std::optional<std::string> file = GetSynthInfoFile("splice_dict");
  if (!file) return 0;
  VoiceTextReader in(kVoiceLineMax);
  if (!VoiceFileAllowed(*file, win::PathUse::kRead) || !in.open(*file)) {
    VLOG_ERROR(kDummy, "Problem opening dummy dictionary %s", file->c_str());
    return 1;
  }
  std::string line;
  while (in.next(line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (!add_dummy_word(line)) {
      VLOG_ERROR(kDummy, "Problem calling add_dummy_word with %s", line.c_str());
      return 1;
    }
  }
  if (in.failed()) {
    VLOG_ERROR(kDummy, "%s", in.error().c_str());
    return 1;
  }
  return 0;
}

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
  auto fail = [this](const char* message) {
    VLOG_ERROR(kDict, "%s", message);
    free_syn_words();
    return 2;
  };
  // 1
  if (verbosity & 0x1) cout_ << "smod  & 0x20000000 set : performing phrase splicing" << coutEnd;
  if (!spliceDictReady_ && splice_dict_init() != 0) return fail("Problem initialising splicing hash tables");
  free_syn_words();
  std::vector<SpliceWord> words;
  if (add_syn_words(*sentence, &words) != 0) return fail("Problem calling add_syn_words()");

  // 2: the greedy cover. A match ending in a silence leaves that silence to start the next one.
  struct Match {
    const SpliceEntry* entry;
    size_t first;     // the sentence word it starts at
    bool sharedStart; // its first word closed the match before
    int phones;
  };
  std::vector<Match> matches;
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
      const std::string unknown = words[i].lexeme + " ";
      cout_ << unknown.c_str() << " is an unknown word; skipping" << coutEnd;
      if (spliceDict_.oovFile && consoleMode_ && ConsoleFileAllowed(*spliceDict_.oovFile, win::PathUse::kCreate)) {
        const std::string real = win::MapFullPath(*spliceDict_.oovFile, win::PathUse::kCreate);
        const int fd = ::open(real.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
          const std::string out = unknown + "\n";
          if (::write(fd, out.data(), out.size()) < 0) VLOG_WARN(kDict, "Problem writing %s", real.c_str());
          ::close(fd);
        }
      }
      ++i;
      shared = false;
      continue;
    }
    if (verbosity & 0x2) cout_ << "match : " << found->key.c_str() << " first word : " << words[i].lexeme.c_str() << coutEnd;
    // 3: its phones, one more a word boundary; a silence counts only at the start.
    int f = 0;
    for (size_t k = 0; k < found->words.size(); ++k) {
      const SpliceWord& w = found->words[k];
      if (k > 0 && IsSilenceLexeme(w.lexeme)) continue;
      f += static_cast<int>(w.phones.size()) + 1;
    }
    matches.push_back(Match{found, i, shared, f});
    const size_t count = last - i + 1;
    shared = count > 1 && IsSilenceLexeme(words[last].lexeme);
    i = shared ? last : last + 1;
  }
  long total = 0, splicedPhones = 0;
  auto recorded = [this](const Match& m) {
    return IsSpliceKind(m.entry->words[0].kind) && m.phones >= spliceDict_.minProsPhones;
  };
  for (const Match& m : matches) {
    total += m.phones;
    if (recorded(m)) splicedPhones += m.phones;
  }
  // 4: too little spliced: ordinary synthesis.
  if (total == 0 || static_cast<double>(splicedPhones) / static_cast<double>(total) < spliceDict_.bailPercent ||
      splicedPhones == 0) {
    free_syn_words();
    *bail = SynthesiseBailedOut();
    return 1;
  }

  // 5: the phones of the matches, each word followed by a boundary.
  const int bar = reverse_spelling_of(1, "|");
  struct Placed {
    size_t match, word;      // the match and its word
    size_t firstPhone, lastPhone;
  };
  std::vector<Placed> placed;
  std::vector<syn_phone> table;
  for (size_t m = 0; m < matches.size(); ++m) {
    const SpliceEntry& e = *matches[m].entry;
    for (size_t k = matches[m].sharedStart ? 1 : 0; k < e.words.size(); ++k) {
      const SpliceWord& w = e.words[k];
      Placed p{m, k, table.size(), table.size()};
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
  if (phones2leaves(sentence, 1) != 0) return fail("Problem with that input in phones2leaves, aborting");
  if (comp_leaf_durs(sentence) != 0) return fail("Problem with that input in comp_leaf_durs, aborting");
  if (comp_leaf_ens(sentence) != 0) return fail("Problem with that input in comp_leaf_ens, aborting");
  std::vector<syn_leaf>& leaves = sentence->leaves;
  const size_t n = leaves.size();
  spliceMarks_.assign(n, 0);
  std::vector<double> original(n);
  for (size_t l = 0; l < n; ++l) original[l] = leaves[l].pitch;

  // 6: the recorded prosody, state by state on the leaves of each word.
  auto leafRange = [&](const Placed& p, int* a, int* b) {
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
    const bool rec = recorded(matches[m]);
    int matchFirst = -1, matchLast = -1;
    for (const Placed& p : placed) {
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
          spliceMarks_[static_cast<size_t>(l)] |= kSpliced;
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
        spliceMarks_[static_cast<size_t>(l)] |= kSpliced;
      }
    }
    if (rec) {
      for (int l = matchFirst + 1; l < matchLast; ++l) spliceMarks_[static_cast<size_t>(l)] |= kInterior;
    }
  }
  // 7
  long sum = 0;
  for (const syn_leaf& l : leaves) sum += std::max(0, l.duration);
  sentence->total_leaf_duration_samples = static_cast<int32_t>(std::min<long>(sum, INT32_MAX));
  if (pitch_smoothing(sentence) != 0) return fail("Problem smoothing pitch");
  // 8: pitch between the spliced leaves, by position.
  std::vector<long> position(n);
  long at = 0;
  for (size_t l = 0; l < n; ++l) position[l] = at += std::max(0, leaves[l].duration);
  for (size_t l = 0; l < n; ++l) {
    if (spliceMarks_[l] & kSpliced) continue;
    long before = -1, after = -1;
    for (size_t k = l; k-- > 0;) {
      if (spliceMarks_[k] & kSpliced) {
        before = static_cast<long>(k);
        break;
      }
    }
    for (size_t k = l + 1; k < n; ++k) {
      if (spliceMarks_[k] & kSpliced) {
        after = static_cast<long>(k);
        break;
      }
    }
    if (before < 0 && after < 0) return fail("Bad news: No splice segments were used to construct this sentence!");
    if (before < 0 || after < 0) {
      leaves[l].pitch = leaves[static_cast<size_t>(before < 0 ? after : before)].pitch;
      continue;
    }
    const double p0 = static_cast<double>(position[static_cast<size_t>(before)]);
    const double p1 = static_cast<double>(position[static_cast<size_t>(after)]);
    const double x = static_cast<double>(position[l]);
    const double y0 = leaves[static_cast<size_t>(before)].pitch, y1 = leaves[static_cast<size_t>(after)].pitch;
    leaves[l].pitch = p1 > p0 ? ((p1 - x) * y0 + (x - p0) * y1) / (p1 - p0) : y0;
  }
  // 9: pitch deltas on the leaves that are not spliced.
  if (synthesisMode2 & 0x8000) {
    if (!pitchDeltasLoaded_ && load_pitch_deltas() != 0) return fail("Problem loading pitch deltas");
    for (size_t l = 1; l < n; ++l) {
      if (spliceMarks_[l] & kSpliced) continue;
      if (original[l - 1] <= 0) continue;
      double v = (0.8 * leaves[l - 1].pitch + 0.2 * original[l - 1]) * (original[l] / original[l - 1]);
      if (leaves[l].leafId != -1 && synthTree) {
        const int feneme = synthTree->findRankLeaf(leaves[l].leafId);
        if (feneme >= 0 && static_cast<size_t>(feneme) < pitchDeltas_.size()) v *= pitchDeltas_[static_cast<size_t>(feneme)];
      }
      leaves[l].pitch = v;
    }
  }
  // 10
  if (n >= 2) {
    leaves[0].pitch = leaves[1].pitch;
    leaves[n - 1].pitch = leaves[n - 2].pitch;
  }
  if (verbosity & 0x2) {
    for (size_t l = 0; l < n; ++l) {
      cout_ << LeafName(leaves[l].leafId).c_str() << "\t" << leaves[l].duration << "\t" << leaves[l].energy << "\t"
            << leaves[l].pitch;
      if (spliceMarks_[l] & kSpliced) cout_ << "\t smoothed splice prosody";
      cout_ << coutEnd;
    }
  }
  // 11: the splice files the sentence uses, permanent ones first (they cannot follow temporary ones).
  std::vector<const SpliceWord*> files;
  for (const Match& m : matches) {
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
      VLOG_ERROR(kDict, "Problem making splice file %s ready", f->stem.c_str());
      std::vector<const SpliceEntry*> taken;
      for (const Match& m : matches) {
        if (IsSpliceKind(m.entry->words[0].kind)) taken.push_back(m.entry);
      }
      release_splices(&taken);
      free_syn_words();
      return 2;
    }
  }
  // 12: the sentence's words, and the entries used (a sentence word stands as the silence entry).
  sentence->words.clear();
  const SpliceEntry* silenceEntry = findSpliceEntry(spliceDict_.silence + " ");
  for (const Placed& p : placed) {
    const SpliceWord& w = matches[p.match].entry->words[p.word];
    if (IsSilenceLexeme(w.lexeme)) continue;
    syn_word sw;
    sw.text = w.lexeme;
    sw.values[0] = static_cast<int32_t>(p.firstPhone);
    sw.values[1] = static_cast<int32_t>(p.lastPhone) - 1;
    sw.values[2] = static_cast<int32_t>(p.lastPhone - p.firstPhone);
    sentence->words.push_back(sw);
  }
  for (const Match& m : matches) used->push_back(m.entry->residence == 'e' ? silenceEntry : m.entry);
  free_syn_words();
  return 0;
}

int CVandrelInst::pitch_smoothing(syn_sentence* sentence) {
  std::vector<syn_leaf>& leaves = sentence->leaves;
  const size_t n = leaves.size();
  if (spliceMarks_.size() != n || pitchFilter_.size() < 3) return 0;
  const int h = static_cast<int>(pitchFilter_.size() / 2);
  const int pauseSamples = time2samp(static_cast<float>(spliceDict_.pauseSeconds));
  const bool show = (verbosity & 0x40000) != 0;
  size_t from = 0;
  while (from < n) {
    size_t to = from;
    while (to < n && !(leaves[to].leafId == -1 && leaves[to].duration >= pauseSamples)) ++to;
    std::vector<size_t> idx;
    for (size_t l = from; l < to; ++l) {
      if (spliceMarks_[l] & kSpliced) idx.push_back(l);
    }
    if (idx.size() > 1) {
      const size_t m = idx.size();
      std::vector<double> seq;
      try {
        seq.assign(m + 2 * static_cast<size_t>(h), 0.0);
      } catch (const std::bad_alloc&) {
        VLOG_ERROR(kSmooth, "Problem allocating double array of %d samples", static_cast<int>(m));
        return 1;
      }
      double* s = seq.data() + h;
      s[0] = 0;
      for (size_t k = 1; k < m; ++k) {
        const syn_leaf& a = leaves[idx[k - 1]];
        const syn_leaf& b = leaves[idx[k]];
        s[k] = (spliceMarks_[idx[k]] & kInterior) ? s[k - 1] : s[k - 1] + (b.pitch - a.pitch);
      }
      for (int k = 1; k <= h; ++k) s[-k] = s[0], s[m - 1 + static_cast<size_t>(k)] = s[m - 1];
      if (show) {
        cout_ << "Req pitch values before smoothing : ";
        for (size_t k : idx) cout_ << leaves[k].pitch << " ";
        cout_ << coutEnd;
      }
      for (size_t k = 0; k < m; ++k) {
        double out = 0;
        for (int j = -h; j <= h; ++j) out += pitchFilter_[static_cast<size_t>(j + h)] * s[static_cast<long>(k) + j];
        leaves[idx[k]].pitch += out - s[k];
      }
      if (show) {
        cout_ << "Req pitch values after smoothing : ";
        for (size_t k : idx) cout_ << leaves[k].pitch << " ";
        cout_ << coutEnd;
      }
    }
    from = to + 1;
  }
  return 0;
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
