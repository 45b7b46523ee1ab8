#include "TovSpeech.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "TovClock.h"
#include "TovExchange.h"
#include "TovHookLink.h"
#include "TovResources.h"
#include "TovSettings.h"
#include "speech_services/settings/Settings.h"
#include "tovres/StringIds.h"
#include "win/display.h"
#include "win/files.h"
#include "win/language.h"
#include "win/sync.h"
#include "win/text.h"
#include "win/user.h"
#include "zelora/messages.h"

namespace {

constexpr int kMarkProgress = 1;
constexpr int kMarkStart = 3;
constexpr int kMarkEnd = 11;
constexpr DWORD kSpeakingBit = 2;
constexpr DWORD kIdleBit = 1;
constexpr int kRequestDoneSpeaking = 57;
constexpr DWORD kSaidPollMs = 20;

// The bytes of the character at `at` in the process code page.
std::size_t CharLength(const std::string& text, std::size_t at) { return std::max<std::size_t>(MbcsCharLength(text, at), 1); }

std::string Trimmed(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

// "HomePage" as "Home Page": a blank before every upper-case letter after a character that is neither the
// blank nor punctuation. Double-byte characters stay whole and are never upper-case letters here.
std::string SplitMixedCase(const std::string& word) {
  std::string out;
  bool prevSeparates = true;  // the start counts as a blank
  for (std::size_t i = 0; i < word.size();) {
    const std::size_t n = CharLength(word, i);
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if (n == 1 && c < 0x80 && std::isupper(c) && !prevSeparates) out += ' ';
    out.append(word, i, n);
    prevSeparates = n == 1 && c < 0x80 && (c == ' ' || std::ispunct(c));
    i += n;
  }
  return out;
}

bool UpperChanges(const std::string& word) {
  for (std::size_t i = 0; i < word.size();) {
    const std::size_t n = CharLength(word, i);
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if (n == 1 && c < 0x80 && std::islower(c)) return true;
    i += n;
  }
  return false;
}

}  // namespace

CTovSpeech::CTovSpeech() : engine_(std::make_unique<CVekEngine>()) {}

CTovSpeech::~CTovSpeech() = default;

CTovSpeech& CTovSpeech::The() {
  static CTovSpeech speech;
  return speech;
}

void CTovMarkerListener::markerReached(int mark) { owner_->OnMark(mark); }

void CTovMarkerListener::speechPreempted() { owner_->OnPreempted(); }

void CTovSpeech::SetProgramFolder(const std::string& folder) { programFolder_ = folder; }

// The browser's settings map the installation's two-letter codes; the reader speaks the same languages.
LANGID CTovSpeech::LanguageForCode(const std::string& code) { return CSettings::InstallLanguage(code); }

LANGID CTovSpeech::ChooseLanguage() const {
  const int install = ReadIntSetting(IntSetting::kInstallLanguage, 0);
  if (install != 0) return static_cast<LANGID>(install);
  char code[1025] = {};
  const std::string path = programFolder_ + "Messages.TBL";
  GetPrivateProfileStringA("TextToSpeech", "Language", "", code, sizeof code, path.c_str());
  return LanguageForCode(code);
}

int CTovSpeech::StartEngine() {
  const LANGID language = ChooseLanguage();
  std::string delimiters = ReadStringSetting(StringSetting::kWordDelimiters, " ");
  if (delimiters.size() > kMaxDelimiters) delimiters.resize(kMaxDelimiters);
  int id = -1;
  int started = engine_ ? vekInit(&id) : VEK_E_NO_ENGINE;
  if (started == VEK_E_NO_RUNTIME && setUpRuntime_ && setUpRuntime_()) started = vekInit(&id);
  if (started == VEK_OK && id > 0) {
    id_ = id;
    vekSetParameter(id_, VEK_PARAM_INLINE_COMMANDS, 1);
    vekSetIndexListener(id_, &listener_);
    engine_->ProbeVoices(id_);
    current_.language = wanted_.language = language;
    delimiters_ = delimiters;
    return 1;
  }
  if (ReadBoolSetting("100", /*defaultValue=*/false)) {
    current_.language = wanted_.language = language;
    delimiters_ = delimiters;
    return 1;
  }
  const std::string text = CTovResources::The().LoadText(TovStringId::kSpeechCannotStart);
  // The box is no use to a person who cannot see it: it is said first, by any voice still within reach.
  if (sayElsewhere_) sayElsewhere_(text);
  if (errorBox_) errorBox_(text);
  else MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR);
  return 0;
}

void CTovSpeech::CloseEngine() {
  StopEngine();
  if (id_ > 0) {
    vekSetIndexListener(id_, nullptr);
    vekClose(id_);
    id_ = -1;
  }
}

void CTovSpeech::StopEngine() {
  if (id_ == -1) return;
  if (vekStop(id_) != VEK_OK) return;
  endsDue_.store(0);
  if (TovSharedRecord* record = CTovHookLink::The().Record())
    record->dwSpeechState = (record->dwSpeechState & ~kSpeakingBit) | kIdleBit;
}

void CTovSpeech::Speak(const std::string& text, bool interrupt) {
  const int remembered = current_.language;
  if (id_ == -1) return;
  const int tovLanguage = ReadIntSetting("tov_lang", -1);
  const int language = tovLanguage > 0 ? tovLanguage : current_.language;
  buffer_.Reset();
  const int style = ReadIntSetting(IntSetting::kMessageVoiceStyle, 0);
  wanted_.Merge(
      ReadIntSetting(IntSetting::kMessageVoice, 0) + 1,
      ReadIntSetting(IntSetting::kPageVoiceVolume, 65535) + ReadIntSetting(IntSetting::kMessageVoiceVolumeStep, 0),
      ReadIntSetting(IntSetting::kPageVoiceRate, 180) + ReadIntSetting(IntSetting::kMessageVoiceRateOffset, 0),
      language, style == 1 ? 1 : 0, style == 2 ? 1 : 0, ReadIntSetting(IntSetting::kSearchResultVoiceVolumeStep, 0));
  ApplyVoice(language, &buffer_);
  buffer_.AppendIndex(kMarkStart, kMarkStart << 16);
  TovSharedRecord* record = CTovHookLink::The().Record();
  const std::uint32_t utterance = record ? record->dwUtteranceId : 0;
  if (interrupt || lastUtterance_.load() != utterance) progressBase_ = 0;
  PrepareText(text, &buffer_);
  buffer_.AppendIndex(kMarkEnd, kMarkEnd << 16);
  lastUtterance_.store(utterance);
  if (interrupt) StopEngine();
  endsDue_.fetch_add(1);
  engine_->Speak(&buffer_, id_);
  current_.language = remembered;
}

void CTovSpeech::WaitUntilSaid(DWORD limitMs) {
  for (DWORD waited = 0; id_ != -1 && endsDue_.load() > 0 && waited < limitMs; waited += kSaidPollMs)
    TovSleep(kSaidPollMs);
}

void CTovSpeech::ApplyVoice(int language, CSpeechBuffer* buffer) {
  // Every command is sent: the only mode in use is the unconditional one.
  buffer->AppendCommand(VOICE_CMD_VOICE, wanted_.voice);
  current_.volume = -1;
  current_.rate = -1;
  if (wanted_.style1 == 0) current_.style1 = 0;
  if (wanted_.style2 == 0) current_.style2 = 0;
  if (!SelectLanguage(language, buffer) && !SelectLanguage(ReadIntSetting(IntSetting::kInstallLanguage, 0), buffer))
    buffer->AppendCommand(VOICE_CMD_LANGUAGE, 1);
  buffer->AppendCommand(VOICE_CMD_VOLUME, wanted_.GetScaledVolume());
  buffer->AppendCommand(VOICE_CMD_SPEED, wanted_.GetScaledRate());
  if (wanted_.style1 != current_.style1) buffer->AppendCommand(VOICE_CMD_STYLE1, wanted_.GetBreathValue());
  if (wanted_.style2 != current_.style2) buffer->AppendCommand(VOICE_CMD_STYLE2, wanted_.GetFlagValue());
  if (wanted_.flag != current_.flag) buffer->AppendCommand(VOICE_CMD_FLAG, wanted_.flag);
  current_ = wanted_;
}

bool CTovSpeech::SelectLanguage(int language, CSpeechBuffer* buffer) {
  const int index = engine_->VoiceForLanguage(static_cast<LANGID>(language));
  if (index == 0) return false;
  buffer->AppendCommand(VOICE_CMD_LANGUAGE, index);
  return true;
}

bool CTovSpeech::IsDelimiter(const std::string& character) const {
  return !character.empty() && delimiters_.find(character) != std::string::npos;
}

bool CTovSpeech::HasRoom(const CSpeechBuffer& buffer, std::size_t bytes) {
  return CSpeechBuffer::kHeader + buffer.TotalLength() + bytes + kClosingBytes <= CSpeechBuffer::kLimit;
}

bool CTovSpeech::AppendWithin(CSpeechBuffer* buffer, const std::string& text) {
  return HasRoom(*buffer, kTextRecordBytes + text.size() + 1) && buffer->AppendText(text.c_str()) == 0;
}

void CTovSpeech::PrepareText(const std::string& text, CSpeechBuffer* buffer) {
  const int language = current_.language;
  // A text longer than the buffer holds is said as far as it goes: what would leave no room for the marks
  // that close the utterance is left out, for without its end mark the utterance would never be spoken.
  bool full = false;
  auto progress = [&](std::size_t value) {
    buffer->AppendIndex(kMarkProgress, (kMarkProgress << 16) | ((progressBase_ + static_cast<int>(value)) & 0xFFFF));
  };
  auto mark = [&](std::size_t value) {
    full = full || !HasRoom(*buffer, kIndexRecordBytes);
    if (!full) progress(value);
  };
  auto send = [&](const std::string& piece) { full = full || !SendWord(buffer, language, piece); };
  auto append = [&](const std::string& piece) { full = full || !AppendWithin(buffer, piece); };
  std::string word;
  std::string previous = " ";
  std::size_t previousOffset = 0;
  int repeat = 1;
  bool blankSent = true;
  for (std::size_t i = 0; i < text.size() && !full;) {
    const std::size_t n = CharLength(text, i);
    const std::string character = text.substr(i, n);
    const std::size_t after = i + n;
    const std::string next = after < text.size() ? text.substr(after, CharLength(text, after)) : std::string();
    if (character == " ") {
      if (!word.empty()) {
        send(word);
        word.clear();
      }
      if (!blankSent) {
        if (i > 0) mark(previousOffset);
        append(" ");
        blankSent = true;
      }
    } else if (next == character) {
      ++repeat;
      if (IsDelimiter(previous) && !IsDelimiter(character) && !word.empty()) {
        append(word);
        word.clear();
      }
    } else {
      if (IsDelimiter(previous) && !IsDelimiter(character)) {
        if (i > 0) mark(previousOffset);
        if (!word.empty()) {
          send(word);
          word.clear();
        }
      }
      blankSent = false;
      for (int r = 0; r < repeat; ++r) word += character;
      repeat = 1;
    }
    previous = character;
    previousOffset = i;
    i = after;
  }
  if (!word.empty() && !full) send(word);
  if (!text.empty()) {
    progress(text.size());  // in the room kept for it
    progressBase_ += static_cast<int>(text.size());
  }
}

CUserDictionary* CTovSpeech::Dictionary(int language) {
  if (dictionaryOverride_) return dictionaryOverride_;
  if (programFolder_.empty()) return nullptr;
  if (!dictionary_ || dictionaryLanguage_ != static_cast<LANGID>(language)) {
    // The browser's folder: the program folder without its last component.
    std::string folder = programFolder_;
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    const std::size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    dictionary_ = std::make_unique<CUserDictionary>(static_cast<LANGID>(language), folder);
    dictionary_->Load();
    dictionaryLanguage_ = static_cast<LANGID>(language);
  }
  return dictionary_.get();
}

bool CTovSpeech::SendWord(CSpeechBuffer* buffer, int language, const std::string& word) {
  std::string reading;
  // The dictionary is the browser's, in the system's code page: a word it cannot hold has no entry there.
  const std::string trimmed = Trimmed(word);
  const std::string entry = ToPeerCodePage(trimmed);
  if (CUserDictionary* dictionary = Dictionary(language);
      dictionary && FromPeerCodePage(entry) == trimmed && dictionary->Lookup(entry, &reading)) {
    return AppendWithin(buffer, FromPeerCodePage(reading));
  }
  if (ReadBoolSetting(BoolSetting::kSplitWordsAtCapitals, /*defaultValue=*/false) && UpperChanges(word)) {
    return AppendWithin(buffer, SplitMixedCase(word));
  }
  return AppendWithin(buffer, word);
}

void CTovSpeech::OnMark(int mark) {
  const unsigned kind = static_cast<unsigned>(mark) >> 16;
  if (kind == kMarkEnd) {
    for (int due = endsDue_.load(); due > 0 && !endsDue_.compare_exchange_weak(due, due - 1);) {
    }
  }
  TovSharedRecord* record = CTovHookLink::The().Record();
  if (!record) return;
  const bool current = lastUtterance_.load() == record->dwUtteranceId;
  if (kind == kMarkProgress) {
    if (current) record->nProgress = mark & 0xFFFF;
  } else if (kind == kMarkStart) {
    if (current) record->nProgress = 0;
    record->dwSpeechState = (record->dwSpeechState & ~kIdleBit) | kSpeakingBit;
  } else if (kind == kMarkEnd) {
    record->dwSpeechState = (record->dwSpeechState & ~kSpeakingBit) | kIdleBit;
    if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"TovFinishedSpeakingEvent")) {
      SetEvent(event);
      CloseHandle(event);
    }
    if (record->bNotifyWhenDone) {
      HWND notify = CSharedSection::ToWindow(record->hwndNotify);
      // Only to a live window of a hooked process.
      if (CTovHookLink::The().MayRequest(notify))
        PostMessageW(notify, RegisterWindowMessageW(zelora::messages::kRequest), 0x30000,
                     static_cast<LPARAM>(kRequestDoneSpeaking << 16));
    }
  }
}

// Another program took the voice: the text that was cut never reaches its end mark. Its done-speaking notice is
// withdrawn with it, or the window waiting for it would be told at the end of whatever this program says next,
// and would only then bring out the text it holds back, long after it meant anything.
void CTovSpeech::OnPreempted() {
  endsDue_.store(0);
  TovSharedRecord* record = CTovHookLink::The().Record();
  if (!record) return;
  record->dwSpeechState = (record->dwSpeechState & ~kSpeakingBit) | kIdleBit;
  HANDLE mutex = CTovHookLink::The().Mutex();
  if (!mutex) return;
  const DWORD wait = WaitForSingleObject(mutex, CTovHookLink::kMutexWaitMs);
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return;
  // A text written since and not yet taken asks for a notice of its own.
  if (record->szText[0] == '\0') record->bNotifyWhenDone = 0;
  ReleaseMutex(mutex);
}
