// The phone map: the runtime's phone names, with the stress of their syllable, to the engine's phones, and
// the sentence's engine phone table built from the phrase record.
//
// Map file (item "map_fn"): lines of at most 1023 characters; every line up to and including the first
// line that begins with "#" is a header; then each line of four fields gives a runtime name and the engine
// phones for stress 0, 1 and 2. A name longer than 9 characters fails the map; a line whose name holds a
// byte above 0x7F is skipped (no runtime phone has one).
#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "VoiceTextReader.h"

namespace zelora::engine {

namespace {
constexpr const char* kPhoneMapInit = "CVandrelInst::map_dru2orv_init";
constexpr const char* kMap = "CVandrelInst::map_dru2orv";

// Languages whose map ignores the stress (and hashes the first two characters, or the second and third).
bool StresslessLanguage(long language) {
  return language == 0x60000 || language == 0x60001 || language == 0xA0000 || language == 0xB0000 ||
         language == 0xB0001;
}

int Bucket(const char* name, long language) {
  const size_t n = strlen(name);
  auto at = [&](size_t i) { return i < n ? static_cast<int>(static_cast<signed char>(name[i])) : 0; };
  int h;
  if (language == 0x60000 || language == 0x60001 || language == 0xA0000) {
    h = at(0) + at(1);
  } else if (language == 0xB0000 || language == 0xB0001) {
    h = n > 1 ? at(1) + at(2) : at(0);
  } else {
    h = at(0);
  }
  return h % CVandrelInst::kPhoneMapBuckets;
}
}  // namespace

int CVandrelInst::map_dru2orv_init() {
  if (getSynthInfoInt("formantphones", 1) == 0) {
    if (TraceSwitch()) {
      VLOG_WARN(kPhoneMapInit, "formantphones is set to 0. This means that the language doesn't have DRU phones");
    }
    return 0;
  }
  phoneMap_.assign(kPhoneMapBuckets, {});
  phoneMapLoaded_ = false;
  const std::optional<std::string> file = GetSynthInfoFile("map_fn");
  if (!file) {
    VLOG_ERROR(kPhoneMapInit, "map_fn not specified in DDINF");
    return 1;
  }
  VoiceTextReader reader(1023);
  if (!reader.Open(*file, &voiceFiles_)) {
    VLOG_ERROR(kPhoneMapInit, "Problem opening map file %s", file->c_str());
    return 1;
  }
  std::string line;
  bool header = true;
  while (header && reader.Next(line)) header = line.empty() || line[0] != '#';
  if (header) {
    if (reader.Failed()) VLOG_ERROR(kPhoneMapInit, "%s", reader.Error().c_str());
    VLOG_ERROR(kPhoneMapInit, "Problem reading file %s", file->c_str());
    return 1;
  }
  std::vector<std::string> f;
  while (reader.Next(line)) {
    SplitTokens(line, f);
    if (f.size() < 4) continue;
    if (phoneMapLanguage_ == -10) phoneMapLanguage_ = getSynthInfoInt("language", -10);
    if (phoneMapLanguage_ == -10) {
      VLOG_ERROR(kPhoneMapInit, "language not specified in DDINF");
      return 1;
    }
    if (f[0].size() > kMaxRuntimePhone) {
      VLOG_ERROR(kPhoneMapInit, "Maximum DRU phone length is 9 characters in file %s", file->c_str());
      phoneMap_.assign(kPhoneMapBuckets, {});
      return 1;
    }
    bool ascii = true;
    for (char c : f[0]) ascii = ascii && static_cast<unsigned char>(c) <= 0x7F;
    if (!ascii) continue;
    PhoneMapEntry e{};
    memcpy(e.name, f[0].c_str(), f[0].size() + 1);
    for (int s = 0; s < 3; ++s) {
      e.phone[s] = static_cast<int16_t>(reverse_spelling_of(1, f[static_cast<size_t>(s) + 1].c_str()));
    }
    std::vector<PhoneMapEntry>& bucket = phoneMap_[static_cast<size_t>(Bucket(e.name, phoneMapLanguage_))];
    bucket.insert(bucket.begin(), e);
  }
  if (reader.Failed()) {
    VLOG_ERROR(kPhoneMapInit, "%s", reader.Error().c_str());
    phoneMap_.assign(kPhoneMapBuckets, {});
    return 1;
  }
  phoneMapLoaded_ = true;
  return 0;
}

int CVandrelInst::map_dru2orv(const char* name, int stress) {
  if (!phoneMapLoaded_ && map_dru2orv_init() != 0) {
    VLOG_ERROR(kMap, "Problem calling map_dru2orv_init()");
    return -1;
  }
  if (stress < 0 || stress > 2) {
    VLOG_ERROR(kMap, "Stress is expected to be 0, 1 or 2.  It is %d", stress);
    return -1;
  }
  if (phoneMapLanguage_ == -10) phoneMapLanguage_ = getSynthInfoInt("language", -10);
  if (phoneMapLanguage_ == -10) {
    VLOG_ERROR(kMap, "language not specified in DDINF");
    return -1;
  }
  const int b = name ? Bucket(name, phoneMapLanguage_) : -1;
  if (b >= 0 && static_cast<size_t>(b) < phoneMap_.size()) {
    for (const PhoneMapEntry& e : phoneMap_[static_cast<size_t>(b)]) {
      if (strcmp(e.name, name) == 0) return e.phone[StresslessLanguage(phoneMapLanguage_) ? 0 : stress];
    }
  }
  VLOG_ERROR(kMap, "Sorry, dru phone %s not found in hash table", name ? name : "(null)");
  return -1;
}

int CVandrelInst::mapDruOrv(syn_sentence* sentence) {
  constexpr const char* kMethod = "CVandrelInst::mapDruOrv";
  if (!sentence || !sentence->druphrase) {
    VLOG_ERROR(kMethod, "No phones specified in DRU SPR");
    return 1;
  }
  const int pause = reverse_spelling_of(1, "D$");
  const int boundary = reverse_spelling_of(1, "|");
  if (pause < 0 || boundary < 0) {
    VLOG_ERROR(kMethod, "The phone list of the voice lacks \"D$\" or \"|\"");
    return 1;
  }
  auto phone = [](int number, int syllableStart, int accent) {
    syn_phone p;
    p.phone = static_cast<int16_t>(number);
    p.syllableStart = static_cast<int8_t>(syllableStart);
    p.accentMark = static_cast<uint8_t>(accent);
    return p;
  };
  std::vector<syn_phone> table;
  table.push_back(phone(pause, -1, 0));
  bool unmapped = false;
  int lastMapped = -1;
  for (const druSprWord& word : sentence->druphrase->words) {
    table.push_back(phone(boundary, 0, 0));
    for (const druSprSyllable& syl : word.syllables) {
      bool first = true;
      for (const druSprPhone& ph : syl.phones) {
        const int n = map_dru2orv(ph.name.c_str(), syl.stress);
        if (n < 0) unmapped = true;
        lastMapped = n;
        table.push_back(phone(n, first ? -1 : 0, syl.stress));
        first = false;
      }
    }
  }
  if (lastMapped != pause) {
    table.push_back(phone(boundary, 0, 0));
    table.push_back(phone(pause, -1, 0));
  }
  if (table.size() != 3 && table.size() < 5) {
    VLOG_ERROR(kMethod, "No phones specified in DRU SPR");
    return 1;
  }
  if (unmapped) {
    VLOG_ERROR(kMethod, "Problem in map_dru2orv()");
    return 1;
  }
  sentence->phones = std::move(table);
  return 0;
}

}  // namespace zelora::engine
