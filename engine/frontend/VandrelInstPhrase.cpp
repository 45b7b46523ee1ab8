// Phones into the sentence: the phrase loaders (from the runtime's buffer, from a file, the loader console
// commands), the language-specific rewriting of the runtime phones and the runtime phone durations.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "VoiceTextReader.h"
#include "win/files.h"
#include "win/station.h"

namespace zelora::engine {

namespace {
constexpr size_t kMaxCommand = 1023;
constexpr size_t kMaxPhraseFile = 1u << 20;


// r-colouring: "_" V t before "_r" (table 1), before "_n" "_r" (2) or "_G" "_r" (3) gives a new name.
bool RColour(const std::string& name, int table, std::string* out) {
  if (name.size() != 3 || name[0] != '_' || name[2] < '0' || name[2] > '4') return false;
  const char v = name[1];
  const char* to = nullptr;
  if (table == 1) {
    to = strchr("aBA", v)   ? "ar"
         : v == 'W'         ? "Wr"
         : strchr("@eERc", v) ? "er"
         : strchr("iI", v)  ? "ir"
         : v == 'o'         ? "or"
         : v == 'u'         ? "ur"
         : v == 'V'         ? "Vr"
         : v == 'O'         ? "Or"
         : v == 'Y'         ? "Yr"
                            : nullptr;
  } else if (table == 2) {
    to = v == 'A' ? "ar" : v == '@' ? "er" : v == 'I' ? "ir" : nullptr;
  } else {
    to = v == 'a' ? "Gr" : v == '@' ? "@r" : v == 'I' ? "Ir" : v == 'U' ? "Ur" : nullptr;
  }
  if (!to || !v) return false;
  *out = std::string(to) + name[2];
  return true;
}

void RewriteChinese(druSprPhrase& phrase, COUT& debug) {
  static const char* const kClusters[][2] = {{"_D", "_Z"}, {"_T", "_S"}, {"_d", "_z"},
                                             {"_t", "_s"}, {"_j", "_X"}, {"_q", "_x"}};
  for (druSprWord& w : phrase.words) {
    for (druSprSyllable& syl : w.syllables) {
      std::vector<druSprPhone>& ph = syl.phones;
      for (size_t i = 0; i < ph.size(); ++i) {
        druSprPhone& x = ph[i];
        const bool hasN = i + 1 < ph.size(), hasM = i + 2 < ph.size();
        std::string to;
        if (hasN && ph[i + 1].name == "_r") {
          if (RColour(x.name, 1, &to)) {
            const druSprPhone n = ph[i + 1];
            x.name = to;
            x.p += x.t + n.b + n.p;
            x.t = n.t;
            ph.erase(ph.begin() + static_cast<long>(i) + 1);
          } else {
            debug << "Cannot search the r_color phone :" << x.name.c_str() << "+_r" << coutEnd;
          }
        } else if (hasM && (ph[i + 1].name == "_n" || ph[i + 1].name == "_G") && ph[i + 2].name == "_r") {
          if (RColour(x.name, ph[i + 1].name == "_n" ? 2 : 3, &to)) {
            const druSprPhone n = ph[i + 1], m = ph[i + 2];
            x.name = to;
            x.p += x.t + n.p + n.b + n.t + m.p + m.b;
            x.t = m.t;
            ph.erase(ph.begin() + static_cast<long>(i) + 1, ph.begin() + static_cast<long>(i) + 3);
          } else {
            debug << "Cannot search the r_color phone :" << x.name.c_str() << "+_r" << coutEnd;
          }
        }
        druSprPhone& y = ph[i];
        if (i + 1 == ph.size() && (y.name == "_n" || y.name == "_m")) y.name = "__n";
        if (i + 1 < ph.size()) {
          for (const auto& c : kClusters) {
            if (y.name == c[0] && ph[i + 1].name == c[1]) {
              const druSprPhone n = ph[i + 1];
              y.name += n.name.substr(1);
              y.p += y.t + n.b + n.p;
              y.t = n.t;
              ph.erase(ph.begin() + static_cast<long>(i) + 1);
              break;
            }
          }
        }
      }
    }
  }
}

bool KoreanVowel(const std::string& name) { return strstr("_a_A_e_E_o_O_u_U_iI", name.c_str()) != nullptr; }
bool OneOf(const std::string& name, std::initializer_list<const char*> set) {
  for (const char* s : set) {
    if (name == s) return true;
  }
  return false;
}
void Devoice(std::string& name) {
  if (name == "g") name = "k";
  else if (name == "d") name = "t";
  else if (name == "b") name = "p";
}

void RewriteKorean(druSprPhrase& phrase) {
  for (druSprWord& w : phrase.words) {
    std::string prev;
    bool hasPrev = false;
    for (druSprSyllable& syl : w.syllables) {
      std::vector<druSprPhone>& ph = syl.phones;
      for (size_t i = 0; i < ph.size(); ++i) {
        druSprPhone& x = ph[i];
        if (i + 1 == ph.size()) {
          if (OneOf(x.name, {"k", "t", "p"})) x.name += "0";
        } else {
          const druSprPhone& n = ph[i + 1];
          const bool hasM = i + 2 < ph.size();
          if (hasPrev && hasM && KoreanVowel(prev) && (n.name == "y" || n.name == "w") &&
              OneOf(x.name, {"kh", "ph", "th"}) && !ph[i + 2].name.empty() &&
              strchr("aAeEoOuUiI", ph[i + 2].name[0])) {
            x.name += "2";
          }
          if (hasPrev && KoreanVowel(prev) && KoreanVowel(n.name) && OneOf(x.name, {"kh", "ph", "th"})) {
            x.name += "2";
          }
          if (OneOf(x.name, {"k", "g", "b", "m", "n", "r", "p", "ph", "h"}) && n.name == "y") x.name += "y";
          if (!hasPrev) Devoice(x.name);
          if (hasPrev && ((!prev.empty() && strchr("lmn", prev[0])) ||
                          OneOf(prev, {"_aN", "_AN", "_eN", "_oN", "_uN", "_EN", "_UN"}))) {
            Devoice(x.name);
          }
          if (OneOf(x.name, {"_a", "_A", "_E", "_e", "_o", "_u", "_U"}) && n.name == "ng") {
            x.name += "N";
            x.p = x.p + x.t + n.p + n.b + n.t;
            x.b = 0;
            x.t = n.t;
            ph.erase(ph.begin() + static_cast<long>(i) + 1);
          }
        }
        prev = ph[i].name;
        hasPrev = true;
      }
    }
  }
}

bool EndsWithDigit(const std::string& s, char lo, char hi) { return !s.empty() && s.back() >= lo && s.back() <= hi; }
}  // namespace

bool CVandrelInst::ConsoleFileAllowed(const std::string& name, win::PathUse use) {
  return consoleMode_ && VoiceFileAllowed(name, use);
}

bool CVandrelInst::VoiceFileAllowed(const std::string& name, win::PathUse use) {
  namespace fs = std::filesystem;
  if (name.empty()) return false;
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(win::MapFullPath(name, use), ec);
  if (ec) return false;
  auto inside = [&](const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code e;
    const fs::path f = fs::weakly_canonical(win::MapFullPath(folder, win::PathUse::kRead), e);
    if (e) return false;
    const std::string a = real.string(), b = f.string() + "/";
    return a.compare(0, b.size(), b) == 0;
  };
  // Files are read from the voice's folder or the console folder; they are written only in the console folder.
  return (use == win::PathUse::kRead && inside(datasetDir_)) || inside(station::DataDir() + "/console");
}

int CVandrelInst::RewriteDruPhones(druSprPhrase* phrase) {
  for (const druSprWord& w : phrase->words) {
    for (const druSprSyllable& syl : w.syllables) {
      for (const druSprPhone& p : syl.phones) {
        if (!p.name.empty() && p.name[0] == '_') underscoreFlag_ = 0;
      }
    }
  }
  const long language = getSynthInfoInt("language", -10);
  if (underscoreFlag_ == 0 && (language == 0x60000 || language == 0x60001 || language == 0xB0000 ||
                               language == 0xB0001)) {
    COUT rcolour;
    RewriteChinese(*phrase, rcolour);
  }
  if (language == 0xA0000) RewriteKorean(*phrase);
  return 0;
}

int CVandrelInst::compute_ORV_phone_durs(syn_sentence* sentence) {
  constexpr const char* kMethod = "CVandrelInst::compute_ORV_phone_durs";
  druSprPhrase& phrase = *sentence->druphrase;
  const bool mode2 = (synthesisMode2 & 0x2) != 0;
  long language = 0;
  if (mode2) {
    language = getSynthInfoInt("language", -10);
    if (language == -10) {
      VLOG_ERROR(kMethod, "language not specified in DDINF");
      return 1;
    }
  }
  const bool cn = underscoreFlag_ == 0 && (language == 0x60000 || language == 0x60001);
  const bool ct = underscoreFlag_ == 0 && (language == 0xB0000 || language == 0xB0001);
  // The runtime phones in order, with their syllable for the "s" rule.
  struct Ref {
    const druSprPhone* phone;
    size_t syllable;
    size_t word;
  };
  std::vector<Ref> all;
  size_t sylCount = 0;
  for (size_t w = 0; w < phrase.words.size(); ++w) {
    for (const druSprSyllable& syl : phrase.words[w].syllables) {
      for (const druSprPhone& p : syl.phones) all.push_back({&p, sylCount, w});
      ++sylCount;
    }
  }
  std::vector<int> durs;
  durs.reserve(sentence->phones.size());
  durs.push_back(0);
  float carry = 0, sum = 0;
  size_t k = 0;
  for (size_t w = 0; w < phrase.words.size(); ++w) {
    durs.push_back(0);
    for (; k < all.size() && all[k].word == w; ++k) {
      const druSprPhone& ph = *all[k].phone;
      const druSprPhone* prev = k > 0 ? all[k - 1].phone : nullptr;
      const druSprPhone* next = k + 1 < all.size() ? all[k + 1].phone : nullptr;
      const float p = ph.p / 1000.0f, b = ph.b / 1000.0f, t = ph.t / 1000.0f;
      const char first = ph.name.empty() ? '\0' : ph.name[0];
      float d;
      auto stop = [&](bool pauseNext) {  // the plosive rule: release into the next phone unless a pause follows
        d += b;
        if (pauseNext) {
          carry = t;
        } else {
          carry = 0;
          d += t;
        }
      };
      const bool nextSpeaks = next && (next->name.empty() || next->name[0] != '$');
      if (!mode2) {
        d = p + b;
        if (synthesisMode & 0x2000000) {
          d += t;
        } else {
          d += t / 2 + (prev ? prev->t / 2000.0f : 0.0f);
        }
      } else {
        d = p + carry;
        if (cn) {
          if (!EndsWithDigit(ph.name, '0', '4')) {
            if (OneOf(ph.name, {"_y", "_H", "_w"})) {
              carry = t / 2, d += t / 2;
            } else if (OneOf(ph.name, {"__n", "_G"})) {
              carry = 0, d += t;
            } else {
              carry = t / 2, d += b + t / 2;
            }
          } else if (next && OneOf(next->name, {"__n", "_G"})) {
            carry = t / 2, d += t / 2;
          } else {
            carry = 0, d += t;
          }
        } else if (ct) {
          if (!EndsWithDigit(ph.name, '1', '6')) {
            carry = t / 2, d += b + t / 2;
          } else {
            carry = 0, d += b + t;
          }
        } else if (language == 0x30000) {
          if (first && strchr("SZfsz", first)) {
            carry = t;
          } else if (first && strchr("bdg", first)) {
            stop(nextSpeaks);
          } else if (first == 'n') {
            carry = 0, d += 2 * t;
          } else if (first == 'p') {
            if (d <= 0.05f) d *= d > 0.01f ? 3.0f : 10.0f;
            carry = 0, d += b + t;
          } else {
            carry = 0, d += t;
          }
        } else if (language == 0xA0000) {
          d = p + b + t;
        } else if (first && strchr("?Fbdg", first)) {
          stop(nextSpeaks);
        } else if (first && strchr("CDJSTZfhsvz", first)) {
          carry = t;
        } else if (first && strchr("kpt", first)) {
          d += b;
          if (prev && !prev->name.empty() && prev->name[0] == 's' && all[k - 1].syllable == all[k].syllable) {
            carry = t;
          } else {
            carry = 0, d += t;
          }
        } else {
          carry = 0, d += t;
        }
      }
      const float before = sum;
      sum += d;
      durs.push_back(time2samp(sum) - time2samp(before));
    }
  }
  if (durs.size() != sentence->phones.size()) {
    durs.push_back(0);
    durs.push_back(0);
  }
  if (durs.size() != sentence->phones.size()) {
    VLOG_ERROR(kMethod, "num != ps->num_phones.  Somethings wrong...");
    return 1;
  }
  phrase.phone_durs = std::move(durs);
  return 0;
}

int CVandrelInst::load_phones_from_Dru(syn_sentence* sentence, const char* buffer, size_t length) {
  constexpr const char* kMethod = "CVandrelInst::load_phones_from_Dru";
  if (verbosity & 0x1) cout_ << "smod2 & 0x1 set : Assuming the input text is an DRU ebuffer" << coutEnd;
  size_t n = 0, nuls = 0;
  while (n < length && nuls < 3) nuls += buffer[n++] == '\0';
  if (process_ebuf(sentence, buffer, n) != 0) {
    VLOG_ERROR(kMethod, "Problem calling process ebuf");
    return 1;
  }
  const std::string text = sentence->druphrase && sentence->druphrase->normalisedText
                               ? *sentence->druphrase->normalisedText
                               : std::string();
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && strchr(" \r\n", text[i])) ++i;
    size_t j = i;
    while (j < text.size() && !strchr(" \r\n", text[j])) ++j;
    if (j > i) words.emplace_back(text, i, j - i);
    i = j;
  }
  auto append = [](const std::string& path) -> FILE* {
    const std::string real = win::MapFullPath(path, win::PathUse::kCreate);
    const int fd = win::OpenRegularFile(real, O_WRONLY | O_CREAT | O_APPEND);
    return fd < 0 ? nullptr : fdopen(fd, "a");
  };
  if (bufferLog_) {
    if (FILE* f = append(*bufferLog_)) {
      const std::vector<syn_phone>& ph = sentence->phones;
      size_t at = 0;
      const int bar = reverse_spelling_of(1, "|"), pause = reverse_spelling_of(1, "D$"), x = reverse_spelling_of(1, "X");
      for (const std::string& w : words) {
        fprintf(f, "%-23s| ", w.c_str());
        while (at < ph.size() && (ph[at].phone == bar || ph[at].phone == pause || ph[at].phone == x)) ++at;
        for (; at < ph.size() && ph[at].phone != bar; ++at) {
          if (ph[at].syllableStart == -1) {
            fputs(" '", f);
            if (ph[at].accentMark == 1) fputc('!', f);
            if (ph[at].accentMark == 2) fputc('@', f);
          }
          const char* name = spelling_of(1, ph[at].phone);
          fprintf(f, " %s", name ? name : "");
        }
        fputc('\n', f);
      }
      fclose(f);
    }
  }
  if (textLog_) {
    if (FILE* f = append(*textLog_)) {
      for (const std::string& w : words) fprintf(f, "%s ", w.c_str());
      fputc('\n', f);
      fclose(f);
    }
  }
  return 0;
}

int CVandrelInst::load_phones_from_Dru_disk(syn_sentence* sentence) {
  constexpr const char* kMethod = "CVandrelInst::load_phones_from_Dru_disk";
  if (verbosity & 0x1) cout_ << "Loading DRU ebuffer from " << phraseFile_.c_str() << coutEnd;
  std::string bytes;
  if (!ReadConsoleText(phraseFile_, &bytes)) {
    VLOG_ERROR(kMethod, "Problem opening input file %s", phraseFile_.c_str());
    return 1;
  }
  for (char& c : bytes) {
    if (c == '\n') c = '\0';
  }
  if (process_ebuf(sentence, bytes.data(), bytes.size()) != 0) {
    VLOG_ERROR(kMethod, "Problem calling process ebuf");
    return 1;
  }
  return 0;
}

bool CVandrelInst::ReadConsoleText(const std::string& name, std::string* out) {
  if (!ConsoleFileAllowed(name, win::PathUse::kRead)) return false;
  FILE* f = win::OpenFile(name.c_str(), "rb");
  if (!f) return false;
  out->clear();
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) {
    if (out->size() + n > kMaxPhraseFile) {
      fclose(f);
      return false;
    }
    out->append(buffer, n);
  }
  fclose(f);
  return true;
}

int CVandrelInst::SplitCommand(const char* text, std::vector<std::string>* words, const char* tooLong) {
  const char* method = "CVandrelInst::command";
  const size_t n = text ? strnlen(text, kMaxCommand + 1) : 0;
  if (n > kMaxCommand) {
    VLOG_ERROR(method, "%s", tooLong);
    return 1;
  }
  words->clear();
  size_t i = 0;
  while (i < n) {
    while (i < n && strchr(" \t*\r\n", text[i])) ++i;
    size_t j = i;
    while (j < n && !strchr(" \t*\r\n", text[j])) ++j;
    if (j > i) words->emplace_back(text + i, j - i);
    i = j;
  }
  if (words->empty()) {
    VLOG_ERROR(method, "No command specified.");
    return 1;
  }
  return words->size() < 2 ? 2 : 0;
}

int CVandrelInst::LoaderCommand(const char* text, const char* name, std::string* file, int stage, int* startStage,
                                const char* tooLong) {
  std::vector<std::string> w;
  const int r = SplitCommand(text, &w, tooLong);
  if (r != 0) return r;
  if (w[0] != name) return 2;
  if (!ConsoleFileAllowed(w[1], win::PathUse::kRead)) {
    VLOG_ERROR("CVandrelInst::command", "The file %s is outside the dataset and console folders", w[1].c_str());
    return 1;
  }
  *file = w[1];
  if (startStage) *startStage = stage;
  return 0;
}

int CVandrelInst::load_phones_command(const char* text, int* startStage) {
  return LoaderCommand(text, "phfn", &phonesFile_, 2, startStage, "Command longer than 1023 characters.  aborting.");
}

int CVandrelInst::load_xwal_command(const char* text, int* startStage) {
  return LoaderCommand(text, "xwal", &xwalFile_, 8, startStage, "Command longer than 1023 characters.  aborting.");
}

int CVandrelInst::load_phones_command_dru(const char* text, int* startStage) {
  constexpr const char* kMethod = "CVandrelInst::load_phones_command_dru";
  const char* tooLong = "Command longer than 1023 characters.";
  std::vector<std::string> w;
  const int r = SplitCommand(text, &w, tooLong);
  if (r != 0) return r;
  if (w[0] == "peti") return LoaderCommand(text, "peti", &phraseFile_, 5, startStage, tooLong);
  if (w[0] != "mpeti") return 2;
  if (startStage) *startStage = 1;
  std::string bytes;
  if (!ReadConsoleText(w[1], &bytes)) {
    VLOG_ERROR(kMethod, "cannot open multiple ebuf file %s", w[1].c_str());
    return 1;
  }
  cout_ << "synthesizing dru file " << w[1].c_str() << coutEnd;
  // Three lines make one phrase buffer; a last group without its third line end is not used.
  size_t at = 0;
  int number = 0;
  for (;;) {
    size_t end = at;
    int lines = 0;
    while (lines < 3 && end < bytes.size()) {
      const size_t nl = bytes.find('\n', end);
      if (nl == std::string::npos) break;
      end = nl + 1;
      ++lines;
    }
    if (lines < 3) return 0;
    std::string buffer = bytes.substr(at, end - at);
    at = end;
    for (char& c : buffer) {
      if (c == '\n') c = '\0';
    }
    cout_ << "Sent No. " << ++number << coutEnd;
    const long saved = synthesisMode2;
    synthesisMode2 |= 0x1;
    std::unique_ptr<wav_info> wav = synthesise(buffer.data(), buffer.size());
    synthesisMode2 = saved;
    if (LastFailed()) {
      VLOG_ERROR(kMethod, "Problem with sentence %d in synthesise()", number);
      return 1;
    }
  }
}

}  // namespace zelora::engine
