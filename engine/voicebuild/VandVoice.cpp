// vandvoice: builds the engine's first voice from the recorded diphone collection that scripts/deps fetches,
// and checks a built voice.
//   vandvoice --source <collection> --copyright <file> --out <voice folder>
//   vandvoice --verify <voice folder>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "DiphoneGroup.h"
#include "VoiceCheck.h"
#include "VoiceWriter.h"

using namespace zelora::engine::voicebuild;

namespace {

VoiceDescription EnglishVoice() {
  VoiceDescription v;
  v.phones = {"aa", "ae", "ah", "ao", "aw", "ax", "ay", "b",  "ch", "d",  "dh", "eh", "er", "ey",
              "f",  "g",  "hh", "ih", "iy", "jh", "k",  "l",  "m",  "n",  "ng", "ow", "oy", "p",
              "pau", "r", "s",  "sh", "t",  "th", "uh", "uw", "v",  "w",  "y",  "z",  "zh"};
  v.voicedPhones = {"aa", "ae", "ah", "ao", "aw", "ax", "ay", "eh", "er", "ey", "ih", "iy", "ow", "oy", "uh", "uw",
                    "b",  "d",  "dh", "g",  "jh", "l",  "m",  "n",  "ng", "r",  "v",  "w",  "y",  "z",  "zh"};
  // espeak-ng's American English phonemes, as the runtime's phrase records name them.
  v.runtimeMap = {
      {"@", "ax"},   {"@2", "ax"},  {"@5", "ax"},  {"@L", "l"},   {"3", "er"},   {"3:", "er"},  {"a", "ae"},
      {"a_", "ax"},  {"aa", "ae"},  {"a@", "aa"},  {"A:", "aa"},  {"A@", "aa"},  {"aI", "ay"},  {"aI@", "ay"},
      {"aI3", "ay"}, {"aU", "aw"},  {"aU@", "aw"}, {"E", "eh"},   {"e@", "eh"},  {"eI", "ey"},  {"I", "ih"},
      {"I2", "ih"},  {"I#", "ih"},  {"i", "iy"},   {"i:", "iy"},  {"i@", "iy"},  {"i@3", "iy"}, {"IR", "ih"},
      {"0", "aa"},   {"O", "ao"},   {"O:", "ao"},  {"O@", "ao"},  {"o@", "ao"},  {"OI", "oy"},  {"oU", "ow"},
      {"oU#", "ow"}, {"U", "uh"},   {"u:", "uw"},  {"U@", "uh"},  {"V", "ah"},   {"VR", "ah"},  {"p", "p"},
      {"b", "b"},    {"t", "t"},    {"t_", "t"},   {"t2", "t"},   {"d", "d"},    {"d#", "d"},   {"d2", "d"},
      {"k", "k"},    {"g", "g"},    {"f", "f"},    {"v", "v"},    {"T", "th"},   {"D", "dh"},   {"s", "s"},
      {"z", "z"},    {"S", "sh"},   {"Z", "zh"},   {"tS", "ch"},  {"dZ", "jh"},  {"h", "hh"},   {"m", "m"},
      {"n", "n"},    {"n-", "n"},   {"N", "ng"},   {"l", "l"},    {"l/", "l"},   {"l-", "l"},   {"r", "r"},
      {"r_", "r"},   {"r/", "r"},   {"w", "w"},    {"j", "y"},    {"_j", "y"},   {"?", "t"},    {"x", "k"},
      {"z#", "z"},   {"m-", "m"},   {"_", "pau"},  {"_:", "pau"},
      {"O2", "ao"},  {"e", "eh"},   {"o", "ow"},   {"u", "uw"},   {"A", "aa"},   {"A#", "aa"},  {"i#", "iy"},
      {"@3", "er"},  {"$", "D$"}};  // "$": the phrase record's silence
  v.notice =
      "This voice was made by Zelora's voice builder (vandvoice) from the recorded US English diphone collection\n"
      "of the Debian package festvox-kallpc16k 2.4-1, whose copyright notice is in COPYING. Changes made:\n"
      "- each diphone was resynthesised from its filter frames and residual, scaled, and resampled from 16000 Hz\n"
      "  to 22050 Hz (windowed sinc);\n"
      "- each diphone became one recording, cut at its phone boundary into two half-phones, with pitch marks\n"
      "  at its frame times; cluster variants were counted as their base phones;\n"
      "- the decision trees, occurrence lists, spectral vectors, join statistics and phone map are new.\n"
      "The names of the collection's authors endorse nothing of this voice.\n";
  return v;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int Build(const std::string& source, const std::string& copyright, const std::string& out) {
  namespace fs = std::filesystem;
  VoiceDescription voice = EnglishVoice();
  voice.copying = ReadFile(copyright);
  if (voice.copying.empty() || !fs::exists(source)) {
    fprintf(stderr, "vandvoice: the recorded diphones are missing (%s); run scripts/deps\n", source.c_str());
    return 1;
  }
  std::vector<SourceDiphone> diphones;
  std::string error;
  if (!ReadDiphoneSource(source, voice.rate, &diphones, &error)) {
    fprintf(stderr, "vandvoice: %s: %s\n", source.c_str(), error.c_str());
    return 1;
  }
  // The voice is made beside its folder and takes its place only when whole.
  const std::string work = out + ".new";
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(fs::path(work).parent_path(), ec);
  CVoiceWriter writer;
  if (!writer.Write(work, voice, diphones) || !BuildVoiceImage(work, &error)) {
    fprintf(stderr, "vandvoice: %s\n", writer.Error().empty() ? error.c_str() : writer.Error().c_str());
    return 1;
  }
  fs::remove_all(out, ec);
  fs::rename(work, out, ec);
  if (ec) {
    fprintf(stderr, "vandvoice: cannot put the voice in place at %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  printf("vandvoice: %s: %zu stems, %zu leaves, %zu occurrences\n", out.c_str(), writer.Stems(), writer.Leaves(),
         writer.Occurrences());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source, copyright, out, verify;
  for (int i = 1; i + 1 < argc; i += 2) {
    // Paths are taken against the working folder (the engine's file layer would take a relative one against
    // the program folder).
    const std::string key = argv[i], value = std::filesystem::absolute(argv[i + 1]).string();
    if (key == "--source") source = value;
    else if (key == "--copyright") copyright = value;
    else if (key == "--out") out = value;
    else if (key == "--verify") verify = value;
  }
  if (!verify.empty()) {
    std::string report;
    const bool ok = CheckVoice(verify, &report);
    fputs(report.c_str(), ok ? stdout : stderr);
    return ok ? 0 : 1;
  }
  if (source.empty() || copyright.empty() || out.empty()) {
    fprintf(stderr, "usage: vandvoice --source <collection> --copyright <file> --out <voice folder>\n"
                    "       vandvoice --verify <voice folder>\n");
    return 2;
  }
  return Build(source, copyright, out);
}
