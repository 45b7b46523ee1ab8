// The vowel and accent pitch model: one accent per syllable (a listed vowel, else the middle phone), two
// pitch targets per accent from the pitch tree's leaf, and the contour shifted towards the reference pitch.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "VoiceTextReader.h"

namespace zelora::engine {

namespace {
constexpr const char* kAccentsInit = "CVandrelInst::comp_f0_contour_nb_init";
constexpr const char* kModel = "CVandrelInst::comp_f0_contour_nb";
}  // namespace

int CVandrelInst::comp_f0_contour_nb_init() {
  pitchTree_ = std::make_unique<DcsTree>("pitch_tree", this, 0);
  if (pitchTree_->Status() == 0) {
    VLOG_ERROR(kAccentsInit, "DCSTree init failed for 'pitch_tree'");
    pitchTree_.reset();
    return 1;
  }
  pitchLeaves_ = pitchTree_->leafCount(this);
  const std::optional<std::string> pdfs = GetSynthInfoFile("leaf_pitches_deltas");
  if (!pdfs) {
    VLOG_ERROR(kAccentsInit, "leaf_pitches_deltas file should be specified in the ddinf");
    return 1;
  }
  VoiceTextReader reader(1023);
  if (!reader.Open(*pdfs, &voiceFiles_)) {
    VLOG_ERROR(kAccentsInit, "cannot open pdfs file %s", pdfs->c_str());
    return 1;
  }
  bestPitch_.clear();
  deltaPitch_.clear();
  std::string line;
  while (static_cast<int>(bestPitch_.size()) < pitchLeaves_ && reader.Next(line)) {
    float best = 0, delta = 0;
    if (sscanf(line.c_str(), "%f %f", &best, &delta) != 2) break;
    bestPitch_.push_back(best);
    deltaPitch_.push_back(delta);
  }
  if (static_cast<int>(bestPitch_.size()) < pitchLeaves_) {
    VLOG_ERROR(kAccentsInit, "error reading pitch data file");
    return 1;
  }
  // The vowel list: a count, then one phone name a line.
  const std::optional<std::string> vowels = GetSynthInfoFile("vowel_list_file");
  auto failVowels = [](const char* why, const char* arg) {
    VLOG_ERROR(kAccentsInit, why, arg);
    VLOG_ERROR(kAccentsInit, "Failed load vowel_list_file");
    return 1;
  };
  if (!vowels) return failVowels("%s", "\"vowel_list_file\" is not defined in the DDINF");
  VoiceTextReader vr(18);
  if (!vr.Open(*vowels, &voiceFiles_)) return failVowels("cannot open vowel file %s", vowels->c_str());
  char* end = nullptr;
  if (!vr.Next(line)) return failVowels("%s", "error reading vowel file");
  const long count = strtol(line.c_str(), &end, 10);
  if (end == line.c_str() || count < 0 || count > 65535) return failVowels("%s", "error reading vowel file");
  accentVowels_.clear();
  for (long i = 0; i < count; ++i) {
    std::vector<std::string> f;
    if (!vr.Next(line)) return failVowels("%s", "error reading vowel file");
    SplitTokens(line, f);
    const int id = f.empty() ? -1 : reverse_spelling_of(1, f[0].c_str());
    if (id < 0) return failVowels("%s", "Invalid Vowel in the vowel file");
    accentVowels_.push_back(id);
  }
  referencePitch_ = static_cast<int>(getSynthInfoInt("integer_f0_value", 115));
  if (referencePitch_ <= 0) {
    VLOG_ERROR(kAccentsInit, "The reference pitch integer_f0_value %d is not above 0", referencePitch_);
    return 1;
  }
  if (verbosity & 0x1000) {
    cout_ << "Vowels: " << static_cast<int>(accentVowels_.size());
    for (int v : accentVowels_) cout_ << " " << spelling_of(1, v);
    cout_ << coutEnd;
  }
  return 0;
}

int CVandrelInst::accent_sequence(const syn_sentence& sentence, std::vector<int>& marks) {
  const std::vector<syn_phone>& ph = sentence.phones;
  const int n = static_cast<int>(ph.size());
  marks.assign(ph.size(), -1);
  if (!sentence.druphrase || n < 3) return 0;
  const int bar = reverse_spelling_of(1, "|"), pause = reverse_spelling_of(1, "D$"), x = reverse_spelling_of(1, "X");
  auto isVowel = [&](int phone) {
    for (int v : accentVowels_) {
      if (v == phone) return true;
    }
    return false;
  };
  int a = 2, accents = 0;
  for (const druSprWord& word : sentence.druphrase->words) {
    for (const druSprSyllable& syl : word.syllables) {
      const int start = a;
      bool ended = false;
      for (size_t p = 0; p < syl.phones.size() && a < n; ++p) {
        const int phone = ph[static_cast<size_t>(a)].phone;
        if (!ended && isVowel(phone)) {
          marks[static_cast<size_t>(a)] = 1;
          ++accents;
          ended = true;
        } else if (!ended && (phone == x || phone == pause)) {
          ended = true;
        }
        ++a;
        while (a < n - 2 && ph[static_cast<size_t>(a)].phone == bar) ++a;
      }
      if (!ended && !syl.phones.empty()) {
        const int mid = start + (a - start - 1) / 2;
        if (mid >= 0 && mid < n) {
          marks[static_cast<size_t>(mid)] = 1;
          ++accents;
          if (verbosity & 0x1000) {
            const char* name = spelling_of(1, ph[static_cast<size_t>(mid)].phone);
            cout_ << "COULDN'T FIND VOWEL: setting accent_seq " << mid << " to 1 at phn " << (name ? name : "?")
                  << coutEnd;
          }
        }
      }
    }
  }
  return accents;
}

int CVandrelInst::comp_f0_contour_nb(syn_sentence* sentence) {
  if (!pitchTree_) {
    VLOG_ERROR(kModel, "The accent model is asked for but its pitch tree is not loaded");
    return 1;
  }
  const std::vector<syn_phone>& ph = sentence->phones;
  std::vector<int> marks;
  const int accents = accent_sequence(*sentence, marks);
  // The five values of every spoken syllable: syllable stress, word stress + 3, words before and after in
  // the phrase, part of speech (each + 1).
  std::vector<std::array<int, 5>> values;
  if (sentence->druphrase) {
    const std::vector<druSprWord>& words = sentence->druphrase->words;
    for (size_t w = 0; w < words.size(); ++w) {
      const druSprWord& word = words[w];
      if (word.label == "SIL" || word.syllables.empty()) continue;
      int before = 0, after = 0;
      for (size_t k = w; k-- > 0 && words[k].phraseNumber == word.phraseNumber;) ++before;
      for (size_t k = w + 1; k < words.size(); ++k) {
        after += words[k].label != "SIL" && words[k].phraseNumber == word.phraseNumber;
      }
      for (const druSprSyllable& syl : word.syllables) {
        values.push_back({syl.stress + 1, word.stress + 4, before + 1, after + 1, pos_index(word.label.c_str()) + 1});
      }
    }
  }
  const double power = getSynthInfoDouble("pitch_dyn_expon", 1.0);
  const double m = std::exp(getSynthInfoDouble("pitch_targ_mult_e_to_this_pwr", 0.0));
  const double b = referencePitch_;
  std::vector<std::array<double, 2>> targets;
  PhoneContext window;
  const int tree = pitchTree_->Order().empty() ? -1 : pitchTree_->Order().front();
  const int syllables = static_cast<int>(values.size());
  for (int k = 0; k < syllables; ++k) {
    std::array<int, 25> f{};
    for (int g = 0; g < 5; ++g) {
      const int s = k + g - 2;
      for (int v = 0; v < 5; ++v) f[static_cast<size_t>(5 * g + v)] = s >= 0 && s < syllables ? values[static_cast<size_t>(s)][static_cast<size_t>(v)] : 0;
    }
    window.Reset(13);
    for (int i = 0; i < 13; ++i) window.At(i - 13) = static_cast<int16_t>(std::min(f[static_cast<size_t>(i)], 32767));
    for (int i = 13; i < 25; ++i) window.At(i - 12) = static_cast<int16_t>(std::min(f[static_cast<size_t>(i)], 32767));
    window.At(0) = 0;
    window.At(13) = 0;
    const int leaf = pitchTree_->traverseRTD(tree, window, this);
    if (verbosity & 0x1000) cout_ << "pitch leaf id: " << leaf << coutEnd;
    if (leaf < 0 || leaf >= pitchLeaves_) {
      VLOG_ERROR(kModel, "pitch leaf %d is out of the acceptable range", leaf);
      return 1;
    }
    const double c = bestPitch_[static_cast<size_t>(leaf)], d = deltaPitch_[static_cast<size_t>(leaf)];
    targets.push_back({b * std::pow((c - c * d * 0.01) / b, power) * m, b * std::pow(c / b, power) * m});
  }
  // Phone times from the running sum of phone durations.
  std::vector<long> starts(ph.size() + 1, 0);
  for (size_t i = 0; i < ph.size(); ++i) starts[i + 1] = starts[i] + ph[i].duration;
  std::vector<size_t> accented;
  for (size_t i = 0; i < marks.size(); ++i) {
    if (marks[i] == 1) accented.push_back(i);
  }
  const size_t pairs = std::min<size_t>(accented.size(), targets.size());
  double sum = 0;
  for (size_t k = 0; k < pairs; ++k) sum += targets[k][0] + targets[k][1];
  if (pairs > 0) {
    const double shift = std::clamp(b - sum / (2.0 * static_cast<double>(pairs)), -50.0, 50.0);
    for (auto& t : targets) t[0] += shift, t[1] += shift;
  }
  std::vector<pitch_elem>& out = sentence->pitch->elems;
  out.clear();
  const double first = pairs > 0 ? targets[0][0] : 0.0;
  auto point = [this](long samples, double pitch) {
    pitch_elem e;
    e.time = static_cast<float>(samp2time(samples));
    e.samples = time2samp(static_cast<float>(e.time));
    e.pitch = pitch;
    return e;
  };
  out.push_back(point(0, first));
  out.push_back(point(0, first));
  for (size_t k = 0; k < pairs; ++k) {
    out.push_back(point(starts[accented[k]], targets[k][0]));
    out.push_back(point(starts[accented[k] + 1], targets[k][1]));
  }
  (void)accents;
  return 0;
}

}  // namespace zelora::engine
