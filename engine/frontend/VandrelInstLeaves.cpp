// Phones to leaves: the phone context the trees ask about, the position-in-syllable labels, the walk of the
// synthesis tree for every state of every phone, and the leaves file of the "lffn" command.
#include <cstdio>
#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "VoiceTextReader.h"

namespace zelora::engine {

namespace {
constexpr const char* kP2L = "CVandrelInst::phones2leaves";
}  // namespace

int CVandrelInst::syllablePositionSymbol(int code) {
  const int c = code & 0xFF;
  const char* name = c == 0     ? "-1"
                     : c == 1   ? "SYF1"
                     : c == 2   ? "SYF2"
                     : c <= 125 ? "SYFM"
                     : c == 126 ? "SYLO"
                     : c == 127 ? "SYLL"
                     : c == 254 ? "SYI2"
                     : c == 255 ? "SYI1"
                                : "SYIM";
  return reverse_spelling_of(1, name);
}

void CVandrelInst::build_phone_context(const syn_sentence& sentence, PhoneContext& window, int w, int a) {
  window.Reset(w);
  const std::vector<syn_phone>& ph = sentence.phones;
  const int n = static_cast<int>(ph.size());
  const int none = reverse_spelling_of(1, "-1");
  const int bar = reverse_spelling_of(1, "|");
  const bool wordBoundaries = (synthesisMode & 0x1000) != 0;
  const bool stress = (synthesisMode2 & 0x20) != 0, position = (synthesisMode2 & 0x10) != 0;
  auto put = [&](int pos, int symbol) {
    if (pos >= -w && pos <= w) window.At(pos) = static_cast<int16_t>(symbol);
  };
  auto isBar = [&](int i) { return i >= 0 && i < n && ph[static_cast<size_t>(i)].phone == bar; };
  int pos = 1;
  if (stress || position) {
    int s = none;
    if (stress && a >= 0 && a < n) {
      const int accent = ph[static_cast<size_t>(a)].accentMark;
      s = accent <= 2 ? reverse_spelling_of(1, accent == 0 ? "STR0" : accent == 1 ? "STR1" : "STR2") : none;
    }
    put(1, s);
    pos = 2;
  }
  for (int i = a + 1; pos <= w; ++i) {
    if (i >= n) {
      put(pos++, none);
      continue;
    }
    if (wordBoundaries && !isBar(i) && !isBar(i - 1)) {
      put(pos++, none);
      if (pos > w) break;
    }
    put(pos++, ph[static_cast<size_t>(i)].phone);
  }
  if (a < 0 || a >= n) return;
  put(0, ph[static_cast<size_t>(a)].phone);
  pos = -1;
  if (stress || position) {
    put(-1, position ? syllablePositionSymbol(ph[static_cast<size_t>(a)].syllableStart) : none);
    pos = -2;
  }
  if (wordBoundaries && a > 0 && !isBar(a) && !isBar(a - 1) && pos >= -w) put(pos--, none);
  bool barGiven = false;
  for (int i = a - 1; pos >= -w; --i) {
    if (i < 0) {
      put(pos--, barGiven ? none : bar);
      barGiven = true;
      continue;
    }
    put(pos--, ph[static_cast<size_t>(i)].phone);
    if (wordBoundaries && i > 0 && !isBar(i) && !isBar(i - 1) && pos >= -w) put(pos--, none);
  }
}

int CVandrelInst::load_vowel_list() {
  constexpr const char* kMethod = "CVandrelInst::load_vowel_list";
  const std::optional<std::string> file = GetSynthInfoFile("vowel_list_fn");
  if (!file) {
    VLOG_ERROR(kMethod, "vowel_list_fn not specified in DDINF");
    return 1;
  }
  const int count = number_of(1);
  VoiceTextReader reader(1023);
  if (!reader.Open(*file, &voiceFiles_)) {
    VLOG_ERROR(kMethod, "Problem opening vowel_list file %s", file->c_str());
    return 1;
  }
  std::vector<uint8_t> list;
  std::string line;
  std::vector<std::string> tokens;
  while (static_cast<int>(list.size()) < count && reader.Next(line)) {
    SplitTokens(line, tokens);
    for (const std::string& t : tokens) {
      if (static_cast<int>(list.size()) < count) list.push_back(strtol(t.c_str(), nullptr, 10) == 1 ? 1 : 0);
    }
  }
  if (static_cast<int>(list.size()) < count) {
    VLOG_ERROR(kMethod, "vowel list %s does not contain %d entries\n", file->c_str(), count);
    return 1;
  }
  vowelList_ = std::move(list);
  vowelListLoaded_ = true;
  return 0;
}

int CVandrelInst::phones2leaves_init() {
  if ((synthesisMode2 & 0x10) && load_vowel_list() != 0) {
    VLOG_ERROR("CVandrelInst::phones2leaves_init", "Problem loading vowel list");
    return 1;
  }
  return 0;
}

int CVandrelInst::expand_syllable_labels(syn_sentence* sentence) {
  constexpr const char* kMethod = "CVandrelInst::expand_syllable_labels";
  std::vector<syn_phone>& ph = sentence->phones;
  if (ph.empty()) {
    VLOG_ERROR(kMethod, "No phones specified");
    return 1;
  }
  if (!vowelListLoaded_ && load_vowel_list() != 0) {
    VLOG_ERROR(kMethod, "Problem loading vowel list");
    return 1;
  }
  const int bar = reverse_spelling_of(1, "|");
  auto vowel = [&](size_t i) {
    const int p = ph[i].phone;
    return i > 0 && p >= 0 && static_cast<size_t>(p) < vowelList_.size() && vowelList_[static_cast<size_t>(p)] == 1;
  };
  std::vector<size_t> starts;
  for (size_t i = 0; i < ph.size(); ++i) {
    if (ph[i].syllableStart == -1) starts.push_back(i);
  }
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t s = starts[k];
    size_t e = s;  // the syllable's last phone
    while (e + 1 < ph.size() && (k + 1 >= starts.size() || e + 1 < starts[k + 1]) && ph[e + 1].phone != bar) ++e;
    size_t v = ph.size();
    for (size_t i = s; i <= e; ++i) {
      if (vowel(i)) v = i;
    }
    if (v == ph.size()) {
      for (size_t i = s; i <= e; ++i) ph[i].syllableStart = 127;
    } else if (s == e) {
      ph[s].syllableStart = 126;
    } else {
      for (size_t i = s; i <= v; ++i) ph[i].syllableStart = static_cast<int8_t>(-static_cast<int>(i - s + 1));
      for (size_t i = v + 1; i <= e; ++i) ph[i].syllableStart = static_cast<int8_t>(e - i + 1);
      if (v == e) ph[v].syllableStart = 1;
    }
  }
  return 0;
}

int CVandrelInst::phones2leaves(syn_sentence* sentence, int mode) {
  std::vector<syn_phone>& ph = sentence->phones;
  if (ph.empty()) {
    VLOG_ERROR(kP2L, "No phones specified");
    return 1;
  }
  if ((synthesisMode2 & 0x10) && expand_syllable_labels(sentence) != 0) {
    VLOG_ERROR(kP2L, "Problem expanding syllable labelling");
    return 1;
  }
  if (verbosity & 0x2) {
    cout_ << "num_phones : " << static_cast<int>(ph.size()) << coutEnd;
    cout_ << "phone, syll_info, lex_stress" << coutEnd;
    for (const syn_phone& p : ph) {
      const char* name = spelling_of(1, p.phone);
      cout_ << format("%-6s %-10d %-10d", name ? name : "?", p.syllableStart, p.accentMark) << coutEnd;
    }
  }
  if (!baseInitialised || !synthTree) {
    VLOG_ERROR(kP2L, "base_synth initialisation has not been successfully completed");
    return 1;
  }
  if (verbosity & 0x1) {
    if (synthesisMode & 0x1000) cout_ << "smod  & 0x1000 set : Using word_boundary_tag style decision trees." << coutEnd;
    if (synthesisMode2 & 0x10) cout_ << "smod2 & 0x10 set : Use position-in-syllable style decision trees." << coutEnd;
    if (synthesisMode2 & 0x20) cout_ << "smod2 & 0x20 set : Use lexical-stress style decision trees." << coutEnd;
  }
  const long w = getSynthInfoInt("phn_context_size", -10);
  if (w == -10) {
    VLOG_ERROR(kP2L, "phn_context_size not specified in DDINF");
    return 1;
  }
  if (w < 0 || w > PhoneContext::kMaxHalfWidth) {
    VLOG_ERROR(kP2L, "phn_context_size %ld is outside 0..499", w);
    return 1;
  }
  const int bar = reverse_spelling_of(1, "|"), pause = reverse_spelling_of(1, "D$"), x = reverse_spelling_of(1, "X");
  size_t count = 0;
  for (const syn_phone& p : ph) {
    if (p.phone == bar) continue;
    if (mode == 1 && (p.phone == pause || p.phone == x)) {
      ++count;
      continue;
    }
    if (p.phone < 0 || p.phone >= static_cast<int>(phonegraph.numStates.size()) ||
        static_cast<size_t>(p.phone) >= phonegraph.arcs.size()) {
      VLOG_ERROR(kP2L, "Phone %d has no phonegraph", p.phone);
      return 1;
    }
    count += static_cast<size_t>(std::max(0, phonegraph.numStates[static_cast<size_t>(p.phone)]));
  }
  sentence->leaves.assign(count, syn_leaf{});
  int e = 0;
  uint8_t wordStart = 0;
  bool outOfRange = false;
  PhoneContext window;
  for (size_t i = 0; i < ph.size(); ++i) {
    syn_phone& p = ph[i];
    if (p.phone == bar) {
      p.firstLeaf = p.lastLeaf = -1;
      wordStart = 1;
      continue;
    }
    if (mode == 1 && (p.phone == pause || p.phone == x)) {
      p.firstLeaf = p.lastLeaf = e;
      syn_leaf& l = sentence->leaves[static_cast<size_t>(e++)];
      l.leafId = -1;
      l.energy = 0;
      l.wordStart = wordStart;
      wordStart = 0;
      continue;
    }
    p.firstLeaf = e;
    build_phone_context(*sentence, window, static_cast<int>(w), static_cast<int>(i));
    const std::vector<int>& arcs = phonegraph.arcs[static_cast<size_t>(p.phone)];
    const int states = phonegraph.numStates[static_cast<size_t>(p.phone)];
    for (int s = 1; s <= states; ++s) {
      const int tree = static_cast<size_t>(s - 1) < arcs.size() ? arcs[static_cast<size_t>(s - 1)] : -1;
      const int id = synthTree->traverseRTD(tree, window, this);
      const bool inRange = id >= 0 && id < numLeaves;
      outOfRange = outOfRange || !inRange;
      if (verbosity & 0x2) {
        cout_ << "phone context : ";
        for (int k = -static_cast<int>(w); k <= w; ++k) {
          const char* name = spelling_of(1, window.At(k));
          if (k == 0) cout_ << "*" << (name ? name : "?") << "* ";
          else cout_ << (name ? name : "?") << " ";
        }
        cout_ << " state : " << s << "  Acoustic leaf: ";
        if (inRange) cout_ << LeafName(id).c_str();
        cout_ << coutEnd;
      }
      syn_leaf& l = sentence->leaves[static_cast<size_t>(e++)];
      l.leafId = id;
      l.energy = -1.0f;
      l.wordStart = wordStart;
      wordStart = 0;
    }
    p.lastLeaf = e - 1;
  }
  if (outOfRange) {
    VLOG_ERROR(kP2L, "An out of range leaf_id occurred in this function");
    return 1;
  }
  return 0;
}

int CVandrelInst::load_leaves_command(const char* text, int* startStage) {
  return LoaderCommand(text, "lffn", &leavesFile_, 3, startStage, "Command longer than 1023 characters.  aborting.");
}

int CVandrelInst::load_leaves(syn_sentence* sentence) {
  constexpr const char* kMethod = "CVandrelInst::load_leaves";
  VoiceTextReader reader(1023);
  if (!ConsoleFileAllowed(leavesFile_, win::PathUse::kRead) || !reader.Open(leavesFile_)) {
    VLOG_ERROR(kMethod, "Problem opening input file %s", leavesFile_.c_str());
    return 1;
  }
  struct Row {
    long id;
    float seconds, energy;
  };
  std::vector<Row> rows;
  std::string line;
  while (reader.Next(line)) {
    Row r{};
    if (sscanf(line.c_str(), "%ld %f %f", &r.id, &r.seconds, &r.energy) == 3) rows.push_back(r);
  }
  if (reader.Failed()) {
    VLOG_ERROR(kMethod, "%s", reader.Error().c_str());
    return 1;
  }
  sentence->leaves.assign(rows.size(), syn_leaf{});
  float sum = 0;
  long total = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    syn_leaf& l = sentence->leaves[i];
    l.leafId = static_cast<int32_t>(rows[i].id);
    l.energy = rows[i].energy;
    const float before = sum;
    sum += rows[i].seconds;
    l.duration = time2samp(sum) - time2samp(before);
    total += l.duration;
  }
  sentence->total_leaf_duration_samples = static_cast<int32_t>(total);
  if (verbosity & 0x2) {
    cout_ << "num_leaves : " << static_cast<int>(rows.size()) << coutEnd;
    for (const syn_leaf& l : sentence->leaves) {
      cout_ << l.leafId << "\t" << samp2time(l.duration) << "\t" << l.energy << coutEnd;
    }
    cout_ << "sentence total_leaf_duration_samples = " << total << "  time = " << samp2time(total) << coutEnd;
  }
  return 0;
}

}  // namespace zelora::engine
