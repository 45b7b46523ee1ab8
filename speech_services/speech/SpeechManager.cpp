#include "speech_services/speech/SpeechManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "speech_services/dictionary/EntityTable.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "win/display.h"
#include "win/language.h"
#include "win/time.h"
#include "zelora/messages.h"
#include "zelres/StringIds.h"

namespace {

constexpr const char* kWindowClass = "ZelSpeechManagerWindow";

int Mark(int kind, int item) { return kind << 16 | (item & 0xFFFF); }

// A line's text is prepared a piece at a time, each piece ending after a blank once it holds this many bytes.
constexpr size_t kPieceBytes = 256;
// What is prepared so far is talked, and the utterance goes on in the emptied buffer, once the buffer holds
// this much: room enough is left for the records of one more piece and the end mark.
constexpr uint32_t kPartBufferBytes = 0x10000;
// A line longer than this is talked after every piece: its first words sound while the rest is prepared,
// however long the line.
constexpr size_t kLongLineBytes = 8192;

// Where the piece of `text` that begins at `from` ends: after the blanks that follow its first kPieceBytes
// bytes and a word, or at the text's end when no more than kPieceBytes would be left after it. No piece is
// blanks alone or a single character, which preparation would say by name.
size_t PieceEnd(std::string_view text, size_t from) {
  if (text.size() - from <= 2 * kPieceBytes) return text.size();
  const size_t word = text.find_first_not_of(' ', from);
  if (word == std::string_view::npos) return text.size();
  const size_t blank = text.find(' ', std::max(word, from + kPieceBytes));
  if (blank == std::string_view::npos) return text.size();
  const size_t next = text.find_first_not_of(' ', blank);
  return next == std::string_view::npos || text.size() - next <= kPieceBytes ? text.size() : next;
}

}  // namespace

// The listener runs on the library's monitor thread and only posts to the manager's window.
class CSpeechManager::Listener : public IMarkerListener {
 public:
  explicit Listener(CSpeechManager* manager) : manager_(manager) {}
  virtual ~Listener() = default;
  void markerReached(int mark) override {
    PostMessageA(manager_->window_, manager_->markerMessage_, 0, static_cast<LPARAM>(mark));
  }
  void speechPreempted() override { PostMessageA(manager_->window_, kPreemptedMessage, 0, 0); }

 private:
  CSpeechManager* manager_;
};

LRESULT CALLBACK CSpeechManager::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CSpeechManager*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self && msg == self->markerMessage_) {
    self->OnMarker(static_cast<int>(lParam));
    return 0;
  }
  if (self && msg == kPreemptedMessage) {
    self->StopReading();
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

CSpeechManager::CSpeechManager(CSettings* settings, ILineListOutput* cursor, SpeechManagerServices services)
    : settings_(settings), cursor_(cursor), services_(std::move(services)) {
  if (!services_.tick) services_.tick = [] { return GetTickCount(); };
  if (!services_.sleep) services_.sleep = [](DWORD ms) { Sleep(ms); };
  if (!services_.notice) {
    services_.notice = [](const std::string& text) { MessageBoxA(nullptr, text.c_str(), "Zelora", MB_OK); };
  }
  if (!services_.cues) services_.cues = CreateCuePlayer();
  folder_ = settings_->GetString(StringSetting::kProgramFolder);

  namer_ = std::make_unique<CCharNamer>(settings_);
  engine_ = std::make_unique<CVekEngine>();
  voices_ = std::make_unique<CVoiceSelection>(settings_, engine_.get());
  words_ = std::make_unique<CWordMap>(folder_);
  CEntityTable::Shared().SetFolder(folder_);
  preparation_ = std::make_unique<CTextPreparation>(settings_, namer_.get(), words_.get(), voices_.get(),
                                                    &CEntityTable::Shared(), &pool_);

  stopMessage_ = RegisterWindowMessageW(zelora::messages::kStopSpeaking);
  markerMessage_ = RegisterWindowMessageW(zelora::messages::kSpeechMarker);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = WindowProc;
  wc.lpszClassName = kWindowClass;
  RegisterClassA(&wc);  // a second manager finds the class registered
  window_ = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (window_) SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

  int id = 0;
  if (window_ && vekInit(&id) == VEK_OK) {
    id_ = id;
    engine_->ProbeVoices(id_);
    listener_ = std::make_unique<Listener>(this);
    vekSetIndexListener(id_, listener_.get());
    vekSetParameter(id_, VEK_PARAM_INLINE_COMMANDS, 1);
  } else {
    services_.sleep(500);
    services_.notice(LoadResString(StringId::kNoSpeechOutput));
  }

  if (services_.cues->Open(folder_ + "open.mid")) {
    lastCue_ = "open.mid";
    services_.cues->Play();
  }
}

CSpeechManager::~CSpeechManager() {
  if (!closingPlayed_) {
    if (services_.cues->Open(folder_ + "close.mid")) {
      services_.cues->Play();
      services_.sleep(1800);
    }
    services_.cues->Close();
  }
  if (id_) vekSetIndexListener(id_, nullptr);
  Stop();
  if (id_) vekClose(id_);
  if (window_) {
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void CSpeechManager::ClearPositions() {
  std::lock_guard<std::mutex> guard(lock_);
  positions_.Clear();
  current_.reset();
}

void CSpeechManager::Stop() {
  if (settings_->GetBool(BoolSetting::kSpeechOn) && id_ && vekSpeaking(id_)) {
    vekStop(id_);
    lastStop_ = services_.tick();
  }
  ClearPositions();
}

void CSpeechManager::StopReading() {
  if (cursor_) {
    cursor_->Stop();
  } else {
    Stop();
  }
}

int CSpeechManager::IsSpeaking() { return id_ && vekSpeaking(id_) ? 1 : 0; }

int CSpeechManager::SetRate(int rate) {
  if (rate < 70 || rate > 500) return 0;
  settings_->SetInt(IntSetting::kPageVoiceRate, rate);
  return 1;
}

void CSpeechManager::Speak(CLineList* lines) {
  if (throttle_) {
    DWORD now = services_.tick();
    DWORD since = now >= lastStop_ ? now - lastStop_ : lastStop_ - now;
    if (since < kThrottleInterval) return;
  }
  if (!settings_->GetBool(BoolSetting::kSpeechOn) || !settings_->GetBool(BoolSetting::kFrameActive) || !id_) return;
  CSpeechBuffer* buffer = pool_.GetBuffer();
  if (!buffer) return;
  int installLanguage = settings_->GetInt(IntSetting::kInstallLanguage);
  CTextPreparation::Options options = preparation_->ReadOptions();
  int userLanguage = GetUserDefaultLangID();
  int endItem = 0;
  bool first = true;
  bool endedBlank = true;  // the text of the utterance so far ends with a blank, or there is none yet
  int count = lines ? lines->GetCount() : 0;
  for (int i = 0; i < count; ++i) {
    CLineRecord* line = lines->GetAt(i);
    endItem = line->start + line->length;
    if (line->length <= 0) continue;
    const std::string& whole = line->GetText();
    // A piece narrowed to the blank before a page line (a move by character stopped there) is said as a blank
    // in the line's text is.
    const bool onBlank = line->start == CNodePosition::kBlankBefore && line->kind == LINE_PAGE;
    if (!onBlank && (line->start < 0 || static_cast<size_t>(line->start) > whole.size())) continue;
    std::string_view text = onBlank ? std::string_view(" ")
                                        : std::string_view(whole).substr(static_cast<size_t>(line->start),
                                                                         static_cast<size_t>(line->length));
    // Preparation drops the blanks a line starts with, and lines follow one another in the utterance with
    // nothing between them. The last word before and the first of this line are parted by a blank where the
    // page has one ("Use <code>hot water</code> to brew." comes as three lines; in "<b>red</b> <i>fox</i>"
    // the blank between has no line of its own and the packet of "fox" says it follows one) and where this
    // line begins an item of its own (list items, table cells); "<b>Plant</b>ing" stays one word.
    const bool parted = !text.empty() && text.front() == ' ';
    const bool partBefore = !endedBlank;
    if (!text.empty()) endedBlank = text.back() == ' ';
    int language = settings_->GetInt(IntSetting::kCurrentLanguage);
    if (!language) language = line->language;
    if (!language) language = userLanguage;
    auto* page = line->kind == LINE_PAGE ? dynamic_cast<CPacketLine*>(line) : nullptr;
    if (page) {
      IDispatch* node = nullptr;
      if (page->Packet()) page->Packet()->get_Node(&node);
      {
        std::lock_guard<std::mutex> guard(lock_);
        positions_.Push(new CSpeechPosition(node, page->renderableStart, page->renderableEnd, line->start));
      }
      if (node) node->Release();
      if (settings_->GetBool(BoolSetting::kSkipUnspeakableLines) &&
          (language == 0 || language == 127 || !engine_->VoiceForLanguage(static_cast<LANGID>(language)))) {
        voices_->SelectVoice(userLanguage, 2, nullptr);
        voices_->ApplyVoice(userLanguage, buffer, !first);
        first = false;
        buffer->AppendIndex(10, Mark(10, line->start));
        buffer->AppendIndex(1, Mark(1, line->start));
        if (partBefore) buffer->AppendChar(" ");
        buffer->AppendText(LoadResString(StringId::kLanguageCannotBeSpoken).c_str());
        endedBlank = false;
        continue;
      }
      LineAttributes a;
      bool startsItem = false, blankBefore = false;
      zelora::com::ComPtr<IDaxPacketAttributes> attributes;
      attributes.Attach(page->GetAttributes());
      if (attributes) {
        LONG v = 0;
        a.object = attributes.Get();
        a.searchResult = SUCCEEDED(attributes->get_SearchResult(&v)) && v;
        a.visitedLink = SUCCEEDED(attributes->get_VisitedLink(&v)) && v;
        a.link = SUCCEEDED(attributes->get_Link(&v)) && v;
        a.metaText = SUCCEEDED(attributes->get_MetaText(&v)) && v;
        a.listItem = SUCCEEDED(attributes->get_ListItem(&v)) && v;
        a.header = SUCCEEDED(attributes->get_Header(&v)) && v;
        startsItem = SUCCEEDED(attributes->get_Item(&v)) && v;
        blankBefore = SUCCEEDED(attributes->get_BlankBefore(&v)) && v;
        v = 0;
        attributes->get_ActivateableEvents(&v);
        a.activateableEvents = static_cast<int>(v);
      }
      if (partBefore && (parted || startsItem || blankBefore)) buffer->AppendChar(" ");
      int mode = settings_->GetInt(IntSetting::kReadingMode);
      if (a.activateableEvents > 0 && settings_->GetInt(IntSetting::kEventAnnouncement) > 2 &&
          (mode < 1 || mode > 3 || line->start == 0)) {
        buffer->AppendIndex(12, Mark(12, line->start));
      }
      int kind = a.searchResult ? 4 : a.visitedLink ? 5 : a.link ? 6 : a.listItem ? 7 : a.header ? 8 : a.metaText ? 9 : 10;
      buffer->AppendIndex(kind, Mark(kind, line->start));
      if (a.metaText) language = installLanguage;
      voices_->SelectVoice(language, 1, attributes ? &a : nullptr);
      if (attributes) lastAttributes_ = attributes;  // keeps the identity the selection compares with
      voices_->ApplyVoice(language, buffer, !first);
      first = false;
      PrepareInParts(options, language, text, buffer, line->start, onBlank ? nullptr : &page->Chain());
    } else {
      if (partBefore) buffer->AppendChar(" ");
      language = installLanguage;
      voices_->SelectVoice(language, line->kind, nullptr);
      voices_->ApplyVoice(language, buffer, !first);
      first = false;
      int kind = (line->kind == LINE_MESSAGE || line->kind == LINE_STATUS) ? 2 : 3;
      buffer->AppendIndex(kind, Mark(kind, line->start));
      PrepareInParts(options, language, text, buffer, -1, nullptr);
    }
  }
  buffer->CloseRecord();
  buffer->AppendIndex(11, Mark(11, endItem));
  engine_->Speak(buffer, id_);
  pool_.ReturnBuffer(buffer);
}

void CSpeechManager::PrepareInParts(const CTextPreparation::Options& options, int language, std::string_view text,
                                    CSpeechBuffer* buffer, int offset, const CharChain* chain) {
  const bool longLine = text.size() > kLongLineBytes;
  for (size_t from = 0; from < text.size();) {
    const size_t to = PieceEnd(text, from);
    const int at = offset == -1 ? -1 : offset + static_cast<int>(from);
    // The chain's indices are 16-bit: a piece that begins past them meets none of its entries, and is spared the
    // walk over all of them.
    preparation_->PrepareText(options, language, text.substr(from, to - from), buffer, at,
                              at > 0xFFFF ? nullptr : chain);
    from = to;
    if (from == text.size() || (!longLine && buffer->TotalLength() < kPartBufferBytes)) continue;
    // The part ends as an utterance does, with a mark the engine talks at; the next begins in the line's voice.
    buffer->CloseRecord();
    buffer->AppendIndex(11, Mark(11, offset == -1 ? 0 : offset + static_cast<int>(from)));
    engine_->Speak(buffer, id_);
    buffer->Reset();
    voices_->ApplyVoice(language, buffer, /*incremental=*/false);
  }
}

void CSpeechManager::PlayCue(const std::string& name) {
  if (name.empty()) return;
  if (name != lastCue_) {
    services_.cues->Close();
    lastCue_.clear();
    if (!services_.cues->Open(folder_ + name)) return;
    lastCue_ = name;
  }
  services_.cues->Play();
}

void CSpeechManager::OnMarker(int mark) {
  int kind = (mark >> 16) & 0xFFFF, item = mark & 0xFFFF;
  // Lines of kinds 4 to 9 (search result to meta text) have a cue each, in the same order.
  if (kind >= 4 && kind <= 9 && item == 0) PlayCue(settings_->GetString(StringSetting::kSearchResultCue + (kind - 4)));
  if (kind == 12) PlayCue(settings_->GetString(StringSetting::kActivateableCue));
  if (!cursor_) return;
  if (kind >= 4 && kind <= 10) {
    std::lock_guard<std::mutex> guard(lock_);
    if (CSpeechPosition* next = positions_.Pop()) current_.reset(next);
  } else if (kind == 1) {
    std::unique_lock<std::mutex> guard(lock_);
    if (!current_) return;
    CNodePosition position(current_->Node(), current_->Widen(item), current_->Start(), current_->End());
    guard.unlock();
    cursor_->SetPosition(position);
  }
}

int CSpeechManager::SpeakText(const char* text, int language, int voice, int style, int rate, int volume, bool cue) {
  if (!text || !id_) return 0;
  CSpeechBuffer* buffer = pool_.GetBuffer();
  if (!buffer) return 0;
  Stop();
  if (language == -1) language = settings_->GetInt(IntSetting::kInstallLanguage);
  if (voice == -1) voice = settings_->GetInt(IntSetting::kPageVoice);
  if (rate == -1) rate = settings_->GetInt(IntSetting::kPageVoiceRate);
  if (volume == -1) volume = settings_->GetInt(IntSetting::kPageVoiceVolume);
  voices_->Wanted().Merge(voice + 1, volume, rate, settings_->GetInt(IntSetting::kInstallLanguage), style == 1 ? 1 : 0,
                          style == 2 ? 1 : 0, -1);
  voices_->ApplyVoice(language, buffer, false);
  buffer->AppendText(text);
  if (cue) buffer->AppendIndex(12, Mark(12, 0));
  buffer->AppendIndex(11, Mark(11, 0));
  engine_->Speak(buffer, id_);
  pool_.ReturnBuffer(buffer);
  return 1;
}
