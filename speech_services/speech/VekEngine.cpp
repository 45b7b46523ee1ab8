#include <cstdio>
#include <cstring>

#include "speech_output/Vekpch.h"
#include "speech_services/speech/SpeechEngine.h"

namespace {

const char* LanguageCommand(int index) {
  static const char* const kCommands[] = {nullptr, "l1",  "l1.1", "l2",  "l2.1", "l3",   "l3.1",
                                          "l4",    "l5",  "l6",   "l6.1", "l7.0", "l8",  "l9",
                                          "l10",   "l11.1", "l12", "l13", "l14",  "l15", "l17"};
  return index >= 1 && index <= 20 ? kCommands[index] : nullptr;
}

}  // namespace

CSpeechEngine* CreateVekEngine(const char*) { return new CVekEngine; }

std::string CVekEngine::CommandText(int command, int value) {
  char text[64] = "";
  switch (command) {
    case VOICE_CMD_LANGUAGE:
      if (const char* l = LanguageCommand(value)) snprintf(text, sizeof text, "`%s", l);
      break;
    case VOICE_CMD_VOICE:
      if (value >= 1 && value <= 8) snprintf(text, sizeof text, "`v%d", value);
      break;
    case VOICE_CMD_VOLUME: snprintf(text, sizeof text, "`vv%d", value); break;
    case VOICE_CMD_SPEED: snprintf(text, sizeof text, "`vs%d", value); break;
    case VOICE_CMD_STYLE1: snprintf(text, sizeof text, "`vf%d", value); break;
    case VOICE_CMD_STYLE2: snprintf(text, sizeof text, "`vy%d", value); break;
    default: break;
  }
  return text;
}

int CVekEngine::Speak(CSpeechBuffer* buffer, int id) {
  if (!buffer) return -1;
  if (!commandCharsKnown_) {
    char chars[16] = {};
    if (vekGetCommandChars(chars, sizeof chars - 1) == VEK_OK) {
      commandChars_.assign(chars, strnlen(chars, sizeof chars));
      commandCharsKnown_ = true;
    }
    if (commandChars_.empty()) commandChars_ = "`";
  }
  int first = 0;
  auto note = [&first](int r) {
    if (r != 0 && first == 0) first = r;
  };
  SpeechRecord r;
  std::string text;
  for (bool more = buffer->First(&r); more; more = buffer->Next(&r)) {
    switch (r.type & ~0xF00u) {
      case 1:
        note(vekSendIndex(id, r.value2));
        if (r.value1 == 11) note(vekTalk(id));
        break;
      case 4:
        if (r.value1 == VOICE_CMD_FLAG) {
          note(vekSetParameter(id, 1, r.value2));
        } else {
          std::string command = CommandText(r.value1, r.value2);
          if (!command.empty()) note(vekSendText(id, command.c_str()));
          if (r.value1 == VOICE_CMD_LANGUAGE && !command.empty()) currentLanguage_ = r.value2;
        }
        break;
      case 0x10:
        text.assign(r.text, strnlen(r.text, static_cast<size_t>(r.value1)));
        for (char& c : text) {
          if (c != '\0' && commandChars_.find(c) != std::string::npos) c = ' ';
        }
        note(vekSendText(id, text.c_str()));
        break;
      default: break;
    }
  }
  return first;
}

void CVekEngine::ProbeVoices(int id) {
  voiceCount_ = 0;
  for (int index = 1; index <= kMaxVoices; ++index) {
    if (vekSetVoice(id, VEK_LEVEL_LANGUAGE, static_cast<unsigned>(index)) == VEK_OK) voices_[voiceCount_++] = index;
  }
  voices_[voiceCount_] = 0;
  vekSetVoice(id, VEK_LEVEL_LANGUAGE, static_cast<unsigned>(currentLanguage_));
}

int CVekEngine::HasVoice(int index) const {
  if (index <= 0) return 0;
  for (int i = 0; i < voiceCount_; ++i) {
    if (voices_[i] == index) return index;
  }
  return 0;
}

int CVekEngine::VoiceForLanguage(LANGID language) {
  // Candidates by primary language (and sub-language where it matters), best first, 0-terminated.
  static constexpr int kChineseTaiwan[] = {10, 9, 0}, kChineseHongKong[] = {15, 10, 9, 0}, kChinese[] = {9, 0};
  static constexpr int kEnglishUk[] = {2, 1, 0}, kEnglish[] = {1, 0}, kSpanishMexico[] = {4, 3, 0},
                       kSpanish[] = {3, 0}, kFrenchCanada[] = {6, 5, 0}, kFrench[] = {5, 0};
  static constexpr struct {
    int primary, index;
  } kSingle[] = {{0x06, 19}, {0x07, 7},  {0x0B, 13}, {0x10, 8},  {0x11, 12}, {0x12, 14},
                 {0x13, 16}, {0x14, 17}, {0x16, 11}, {0x1D, 18}, {0x1E, 20}};
  int primary = language & 0x3FF, sub = (language >> 10) & 0x3F;
  const int* candidates = nullptr;
  int single[2] = {0, 0};
  switch (primary) {
    case 0x04: candidates = sub == 2 ? kChineseTaiwan : sub == 3 ? kChineseHongKong : kChinese; break;
    case 0x09: candidates = (sub == 2 || sub == 3) ? kEnglishUk : kEnglish; break;
    case 0x0A: candidates = sub == 2 ? kSpanishMexico : kSpanish; break;
    case 0x0C: candidates = sub == 3 ? kFrenchCanada : kFrench; break;
    default:
      for (const auto& e : kSingle) {
        if (e.primary == primary) single[0] = e.index;
      }
      candidates = single;
      break;
  }
  for (const int* c = candidates; *c; ++c) {
    if (HasVoice(*c)) return *c;
  }
  return 0;
}
