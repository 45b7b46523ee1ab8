// Sentences, the framed text buffer and the phrase buffer's fields.
#include <cstring>

#include "EngineLog.h"
#include "SprScanner.h"
#include "VandrelInst.h"
#include "tts/utility.h"

namespace zelora::engine {

namespace {
// Holds the runtime's process-wide lock for a scope.
class ProcessLockScope {
 public:
  ProcessLockScope() { tts::ProcessLock::Wait(-1); }
  ~ProcessLockScope() { tts::ProcessLock::Release(); }
  ProcessLockScope(const ProcessLockScope&) = delete;
  ProcessLockScope& operator=(const ProcessLockScope&) = delete;
};
}  // namespace

std::unique_ptr<syn_sentence> CVandrelInst::syn_sentence_alloc() {
  auto s = std::make_unique<syn_sentence>();
  s->pitch = std::make_unique<syn_pitch>();
  return s;
}

const std::string& CVandrelInst::appendText(const char* text, size_t length) {
  // NUL, the pieces in order, NUL NUL.
  std::string pieces = textBuffer_.size() >= 3 ? textBuffer_.substr(1, textBuffer_.size() - 3) : std::string();
  if (text && length > 1) pieces.append(text + 1, strnlen(text + 1, length - 1));
  textBuffer_.assign(1, '\0');
  textBuffer_ += pieces;
  textBuffer_.append(2, '\0');
  return textBuffer_;
}

int CVandrelInst::free_sentence(std::unique_ptr<syn_sentence> sentence) {
  sentence.reset();
  textBuffer_.clear();
  return 0;
}

int CVandrelInst::process_ebuf(syn_sentence* sentence, const char* buffer, size_t length) {
  const char* method = "CVandrelInst::process_ebuf";
  size_t nuls = 0;
  for (size_t i = 0; buffer && i < length; ++i) nuls += buffer[i] == '\0';
  if (!buffer || length < 1 || nuls != 3) {
    VLOG_ERROR(method, "The DRU buffer is ill defined - it does not have three \\0s");
    return 1;
  }
  const char* field1 = buffer;
  const char* field2 = buffer + strlen(field1) + 1;
  const size_t len2 = strlen(field2);
  if (verbosity & 0x2) {
    for (size_t i = 0; i < length; ++i) {
      if (buffer[i]) cout_ << buffer[i];
      else cout_.EndLine();
    }
  }
  if (len2 == 0) {
    VLOG_ERROR(method, "SPR specified is empty");
    return 1;
  }
  if (len2 > SprScanner::kMaxText) {
    VLOG_ERROR(method, "Problem parsing the DRU SPR of %zu bytes: longer than 1 MiB", len2);
    return 1;
  }
  sentence->sentence = field1;
  sentence->spr.assign(field2, len2);
  sentence->druphrase = std::make_unique<druSprPhrase>();

  ProcessLockScope lock;
  if (SprScanner::Scan(field2, len2 + 1, sentence->druphrase.get()) != 0) {
    VLOG_ERROR(method, "Problem parsing the DRU SPR %s", field2);
    return 1;
  }
  const std::optional<std::string>& info = sentence->druphrase->intonationalPhraseInfo;
  SelectProsody(info && !info->empty() ? (*info)[0] : '\0');
  if (getSynthInfoInt("language", -10) == -10) {
    VLOG_ERROR(method, "language not specified in DDINF");
    return 1;
  }
  if (RewriteDruPhones(sentence->druphrase.get()) != 0) return 1;
  if (getSynthInfoInt("formantphones", 1) == 0) return 0;
  if (mapDruOrv(sentence) != 0) {
    VLOG_ERROR(method, "Problem in mapping DRU phones to ORV phones");
    return 1;
  }
  if (compute_ORV_phone_durs(sentence) != 0) {
    VLOG_ERROR(method, "Problem computing durations from SPR structure");
    return 1;
  }
  return 0;
}

}  // namespace zelora::engine
