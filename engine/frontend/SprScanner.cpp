#include "SprScanner.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "EngineLog.h"

namespace zelora::engine {

namespace {

enum class State { kPhrase, kWord, kSyllable, kPhone, kTiming, kPitchTime, kPitchValue, kNormText, kSilence };

// The stress of the last "[." syllable, kept for the life of the process.
int lastStress = 0;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWs(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLabelChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '?';
}
bool IsPhoneChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '_' || c == '?' || c == '.' ||
         c == '\'' || c == ':' || c == '@' || c == '~';
}

// NUM at s[i]: an optional '-', digits, then groups of '-' and digits. Its length (0: none) and value (the
// leading integer).
size_t Num(std::string_view s, size_t i, int* value) {
  size_t j = i;
  if (j < s.size() && s[j] == '-') ++j;
  if (j >= s.size() || !IsDigit(s[j])) return 0;
  while (j < s.size() && IsDigit(s[j])) ++j;
  while (j + 1 < s.size() && s[j] == '-' && IsDigit(s[j + 1])) {
    j += 2;
    while (j < s.size() && IsDigit(s[j])) ++j;
  }
  if (value) {
    long v = 0;
    bool neg = s[i] == '-';
    for (size_t k = i + (neg ? 1 : 0); k < j && IsDigit(s[k]); ++k) {
      if (v < 100000000) v = v * 10 + (s[k] - '0');
    }
    *value = static_cast<int>(neg ? -v : v);
  }
  return j - i;
}

// Sums of hostile numbers saturate instead of overflowing.
int Add(int a, int b) {
  long long r = static_cast<long long>(a) + b;
  return r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : static_cast<int>(r);
}

class Scanner {
 public:
  Scanner(std::string_view text, druSprPhrase* phrase) : s_(text), ph_(phrase) {}

  int Run() {
    while (pos_ < s_.size()) Step();
    if (error_) return Fail("Could not parse the DRU SPR record, rc != 0");
    if (!end_) return Fail("spr_end != 1");
    if (!ph_->intonationalPhraseInfo) return Fail("intonationalPhraseInfo == NULL");
    if (ph_->words.empty()) return Fail("words == NULL");
    if (ph_->pitchPoints.empty()) return Fail("f0arr == NULL");
    return 0;
  }

 private:
  struct Match {
    size_t len = 0;
    int kind = 0;
    int num = 0;
  };

  static int Fail(const char* why) {
    VLOG_ERROR("SprScanner::Scan", "ERROR in druParse.l : %s", why);
    return 1;
  }

  druSprWord* Word() { return ph_->words.empty() ? nullptr : &ph_->words.back(); }
  druSprSyllable* Syllable() {
    druSprWord* w = Word();
    return w && !w->syllables.empty() ? &w->syllables.back() : nullptr;
  }
  druSprPhone* Phone() {
    druSprSyllable* y = Syllable();
    return y && !y->phones.empty() ? &y->phones.back() : nullptr;
  }

  // The longest token of every state at pos_ (kind 1..9; 10 is "any other character").
  Match Common() const {
    const size_t i = pos_;
    const char c = s_[i];
    Match m{1, 10, 0};
    auto take = [&m](size_t len, int kind, int num = 0) {
      if (len > m.len || (len == m.len && m.kind == 10)) m = Match{len, kind, num};
    };
    if (IsWs(c)) take(1, 1);
    if (c == ')') take(1, 2);
    if (c == '>') take(1, 3);
    if (c == '%') take(1, 4);
    if (c == 'c' || c == 'w') {
      int v = 0;
      size_t n = Num(s_, i + 1, &v);
      if (n && i + 1 + n < s_.size()) {
        if (s_[i + 1 + n] == ' ') take(n + 2, 5, v);
        if (s_[i + 1 + n] == '>') take(n + 2, 6, v);
      }
    }
    if (c == 'e' && i + 1 < s_.size() && s_[i + 1] == ' ') take(2, 7);
    if (c == 'u' && i + 1 < s_.size() && s_[i + 1] == 'i') take(2, 8);
    if (c == '}') {
      size_t j = i + 1;
      while (j < s_.size() && IsWs(s_[j])) ++j;
      if (j > i + 1 && j < s_.size() && s_[j] == '(') take(j + 1 - i, 9);
    }
    return m;
  }

  void RunCommon(const Match& m) {
    switch (m.kind) {
      case 2: state_ = State::kPhone; break;
      case 3:
        if (Word()) Word()->length = 0;
        state_ = State::kPhrase;
        break;
      case 4:
        end_ = true;
        state_ = State::kNormText;
        break;
      case 6:
        if (Word()) Word()->length = 0;
        state_ = State::kPhrase;
        break;
      case 8:
        if (!Word() || pendingFlag_) {
          ++pending_;
        } else {
          ++Word()->markerCount;
        }
        break;
      case 9: state_ = State::kPitchTime; break;
      case 10:
        if (!infoSeen_) error_ = true;
        break;
      default: break;
    }
  }

  void AddTiming(int v) {
    timingSum_ = Add(timingSum_, v);
    if (Word()) Word()->timingSum = Add(Word()->timingSum, v);
  }

  void NewWord(std::string label) {
    druSprWord w;
    w.label = std::move(label);
    w.phraseNumber = phraseCount_;
    w.phraseInfo = ph_->intonationalPhraseInfo.value_or("");
    w.endKind = 1;
    w.markerCount = pending_;
    pending_ = 0;
    ph_->words.push_back(std::move(w));
  }

  void NewSyllable(int stress) {
    if (!Word()) return;
    Word()->syllables.push_back(druSprSyllable{stress, {}});
  }

  // A token of the current state at pos_, or len 0; returns whether it was run.
  bool StateToken(size_t commonLen) {
    const size_t i = pos_;
    const char c = s_[i];
    int v = 0;
    switch (state_) {
      case State::kPhrase: {
        if (c == '{') {
          static const char* const kTypes[] = {"!!", "!", "??", "?", ")", ",", ".", ";", "ACC", "acc", "alt?", "dun", "wh?"};
          size_t best = 0;
          for (const char* t : kTypes) {
            size_t tl = strlen(t);
            if (s_.compare(i + 1, tl, t) != 0 || i + 1 + tl >= s_.size() || s_[i + 1 + tl] != ' ') continue;
            size_t n = Num(s_, i + 2 + tl, nullptr);
            if (!n) continue;
            size_t len = 2 + tl + n;
            if (i + len < s_.size() && s_[i + len] == '$') ++len;
            if (len > best) best = len;
          }
          if (best && best >= commonLen) {
            ph_->intonationalPhraseInfo = std::string(s_.substr(i + 1, best - 1));
            pitchOffset_ = Add(timingSum_, -pitchTimeSum_);
            timingSum_ = pitchTimeSum_ = 0;
            ++phraseCount_;
            infoSeen_ = pendingFlag_ = true;
            pos_ += best;
            return true;
          }
        } else if (c == '<') {
          size_t j = i + 1;
          if (j + 1 < s_.size() && s_[j] == '+' && s_[j + 1] == ' ') j += 2;
          size_t k = j;
          while (k < s_.size() && IsLabelChar(s_[k])) ++k;
          if (k > j && k - i >= commonLen) {
            NewWord(std::string(s_.substr(i + 1, k - i - 1)));
            pos_ = k;
            state_ = State::kWord;
            return true;
          }
        } else if (s_.compare(i, 3, "#(p") == 0) {
          size_t n = Num(s_, i + 3, &v);
          if (n && 3 + n >= commonLen) {
            NewWord("SIL");
            Word()->syllables.push_back(druSprSyllable{0, {druSprPhone{v, 0, 0, "$"}}});
            AddTiming(v);
            pendingFlag_ = false;
            pos_ += 3 + n;
            state_ = State::kSilence;
            return true;
          }
        }
        return false;
      }
      case State::kWord: {
        size_t n = Num(s_, i, &v);
        if (n && n >= commonLen) {
          if (Word()) Word()->stress = v;
          pos_ += n;
          state_ = State::kSyllable;
          return true;
        }
        return false;
      }
      case State::kSyllable: {
        if (c != '[') return false;
        size_t n = i + 1 < s_.size() && s_[i + 1] == '.' ? Num(s_, i + 2, &v) : 0;
        size_t len = n ? n + 2 : 1;
        if (len < commonLen) return false;
        if (n) lastStress = v;
        NewSyllable(n ? v : lastStress);
        pos_ += len;
        state_ = State::kPhone;
        return true;
      }
      case State::kPhone: {
        size_t best = 0;
        int kind = 0;
        if (c != '.' && IsPhoneChar(c)) {
          size_t k = i;
          while (k < s_.size() && IsPhoneChar(s_[k])) ++k;
          best = k - i;
          kind = 1;
        }
        if (c == '.') {
          size_t n = Num(s_, i + 1, &v);
          if (n && n + 1 > best) best = n + 1, kind = 2;
        }
        int endNum = 0;
        if (c == 'c' || c == 'w') {
          size_t n = Num(s_, i + 1, &endNum);
          if (n && i + 1 + n < s_.size() && s_[i + 1 + n] == '>' && n + 2 > best) best = n + 2, kind = 3;
        }
        if (c == '>' && best < 1) best = 1, kind = 4;
        if (c == '}' && best < 1) best = 1, kind = 5;
        if (!kind || best < commonLen) return false;
        switch (kind) {
          case 1:
            if (Syllable()) Syllable()->phones.push_back(druSprPhone{0, 0, 0, std::string(s_.substr(i, best))});
            state_ = State::kTiming;
            break;
          case 2:
            lastStress = v;
            NewSyllable(v);
            break;
          case 3:
            if (Word()) {
              Word()->length = endNum;
              Word()->endKind = c == 'c' ? 1 : 0;
            }
            state_ = State::kPhrase;
            break;
          case 4:
            if (Word()) Word()->length = 0;
            state_ = State::kPhrase;
            break;
          default: state_ = State::kPhrase; break;
        }
        pos_ += best;
        return true;
      }
      case State::kTiming: {
        if (c != 'p' && c != 'b' && c != 't') return false;
        size_t n = Num(s_, i + 1, &v);
        if (!n || n + 1 < commonLen) return false;
        if (druSprPhone* p = Phone()) (c == 'p' ? p->p : c == 'b' ? p->b : p->t) = v;
        AddTiming(v);
        pos_ += n + 1;
        return true;
      }
      case State::kPitchTime: {
        size_t n = Num(s_, i, &v);
        if (!n || i + n >= s_.size() || s_[i + n] != ',' || n + 1 < commonLen) return false;
        ph_->pitchPoints.push_back(druSprPitchPoint{Add(v, pitchOffset_), 0});
        pitchOffset_ = 0;
        pitchTimeSum_ = Add(pitchTimeSum_, v);
        pos_ += n + 1;
        state_ = State::kPitchValue;
        return true;
      }
      case State::kPitchValue: {
        size_t n = Num(s_, i, &v);
        if (!n || i + n >= s_.size() || s_[i + n] != ')' || n + 1 < commonLen) return false;
        if (!ph_->pitchPoints.empty()) ph_->pitchPoints.back().value = v;
        pos_ += n + 1;
        state_ = State::kPitchTime;
        return true;
      }
      case State::kNormText: {
        size_t pct = s_.find('%', i);
        if (pct == std::string_view::npos || pct + 1 - i < commonLen) return false;
        if (!ph_->normalisedText) ph_->normalisedText.emplace();
        ph_->normalisedText->append(s_.substr(i, pct - i));
        pos_ = pct + 1;
        state_ = State::kPhrase;
        return true;
      }
      case State::kSilence: {
        if (c == ',' && i + 1 < s_.size() && s_[i + 1] == 't') {
          size_t n = Num(s_, i + 2, &v);
          if (n && n + 2 >= commonLen) {
            if (druSprPhone* p = Phone()) p->t = v;
            AddTiming(v);
            pos_ += n + 2;
            return true;
          }
        }
        if (c == ')' && i + 2 < s_.size() && s_[i + 1] == ' ' && (s_[i + 2] == 'c' || s_[i + 2] == 'w')) {
          size_t n = Num(s_, i + 3, &v);
          if (n && n + 3 >= commonLen) {
            if (Word()) {
              Word()->length = v;
              Word()->endKind = s_[i + 2] == 'c' ? 1 : 0;
            }
            pos_ += n + 3;
            state_ = State::kPhrase;
            return true;
          }
        }
        return false;
      }
    }
    return false;
  }

  void Step() {
    Match m = Common();
    // A state's own token wins over a common token of the same length.
    if (StateToken(m.kind == 10 ? 1 : m.len)) return;
    pos_ += m.len;
    RunCommon(m);
  }

  std::string_view s_;
  druSprPhrase* ph_;
  size_t pos_ = 0;
  State state_ = State::kPhrase;
  int timingSum_ = 0;
  int pitchTimeSum_ = 0;
  int pitchOffset_ = 0;
  int pending_ = 0;
  bool pendingFlag_ = true;
  bool infoSeen_ = false;
  bool error_ = false;
  bool end_ = false;
  int phraseCount_ = 0;
};

}  // namespace

int SprScanner::Scan(const char* text, size_t length, druSprPhrase* phrase) {
  if (!text || !phrase || length == 0) {
    VLOG_ERROR("SprScanner::Scan", "No SPR text to scan");
    return 1;
  }
  size_t n = strnlen(text, length);
  if (n > kMaxText) {
    VLOG_ERROR("SprScanner::Scan", "The SPR text of %zu bytes is longer than 1 MiB", n);
    return 1;
  }
  *phrase = druSprPhrase{};
  Scanner scanner(std::string_view(text, n), phrase);
  return scanner.Run();
}

int SprScanner::LastStress() { return lastStress; }

}  // namespace zelora::engine
