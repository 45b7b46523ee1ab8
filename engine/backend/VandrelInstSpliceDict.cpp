// The splice dictionary: for every phrase recorded in the voice's splice files, the words it says and the phones,
// durations, energies and pitches of its recording, in a hash table keyed by the words; the dummy dictionary
// adds words with their phones alone. VandrelInstSplicedSentence.cpp covers a sentence with its entries.
//
// The splice list, the splice occurrence files, the dummy dictionary and the pitch filter are outside input:
// they are read only from the voice's folder or the console folder, and every line is checked.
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
// 2^24 chains a table at most: the tables are allocated whole.
constexpr long kMaxHashPower = 24;

// The key's words: each followed by one blank.
std::string KeyOf(const std::vector<SpliceWord>& words) {
  std::string key;
  for (const SpliceWord& w : words) key += w.lexeme + " ";
  return key;
}
}  // namespace

bool CVandrelInst::IsSpliceKind(char kind) { return kind == 'p' || kind == 'i' || kind == 't'; }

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

const SpliceEntry* CVandrelInst::findSpliceEntry(const std::string& key) const {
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
    if (!VoiceFileAllowed(*filter, win::PathUse::kRead) || !in.Open(*filter)) {
      VLOG_ERROR(kSpliceDictInit, "Problem opening coef file %s", filter->c_str());
      return 1;
    }
    std::vector<double> coefs;
    std::string line;
    while (in.Next(line)) {
      std::vector<std::string> t;
      SplitTokens(line, t);
      char* end = nullptr;
      const double v = t.size() == 1 ? strtod(t[0].c_str(), &end) : 0.0;
      if (t.size() == 1 && end && *end == '\0' && std::isfinite(v)) coefs.push_back(v);
    }
    if (in.Failed()) return fail(in.Error().c_str());
    if (coefs.size() % 2 == 0) return fail("Please make the filter contain an odd number of elements");
    pitchFilter_ = std::move(coefs);
  }
  // The splice list. An attached extension's list and its "./" splice files lie in the extension's folder.
  const std::string listPath = extensionDir_.empty() ? *list : ExtensionFile(*list);
  VoiceTextReader in(kVoiceLineMax);
  if (!VoiceFileAllowed(listPath, win::PathUse::kRead) || !in.Open(listPath)) {
    VLOG_ERROR(kSpliceDictInit, "Problem opening stem file %s", listPath.c_str());
    return 1;
  }
  std::string line;
  while (in.Next(line)) {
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
  if (in.Failed()) return fail(in.Error().c_str());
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
  if (!VoiceFileAllowed(path, win::PathUse::kRead) || !in.Open(path)) {
    VLOG_ERROR(kAddOcc, "Problem opening occurrence file %s", p);
    return 1;
  }
  std::string line;
  bool header = true;
  while (header && in.Next(line)) header = line.empty() || line[0] != '#';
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
  while (in.Next(line)) {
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
  if (in.Failed()) {
    VLOG_ERROR(kAddOcc, "%s", in.Error().c_str());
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

const SpliceEntry* CVandrelInst::add_dummy_word(const std::string& line) {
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
  if (!VoiceFileAllowed(*file, win::PathUse::kRead) || !in.Open(*file)) {
    VLOG_ERROR(kDummy, "Problem opening dummy dictionary %s", file->c_str());
    return 1;
  }
  std::string line;
  while (in.Next(line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (!add_dummy_word(line)) {
      VLOG_ERROR(kDummy, "Problem calling add_dummy_word with %s", line.c_str());
      return 1;
    }
  }
  if (in.Failed()) {
    VLOG_ERROR(kDummy, "%s", in.Error().c_str());
    return 1;
  }
  return 0;
}

}  // namespace zelora::engine
