#include "TovDispatcher.h"

#include <cstring>

#include "Speech.h"
#include "TovExchange.h"
#include "TovHookLink.h"
#include "TovResources.h"
#include "TovTextOps.h"
#include "tovres/StringIds.h"
#include "win/sync.h"
#include "win/text.h"
#include "win/time.h"
#include "win/user.h"
#include "zelora/messages.h"

namespace {

// The bytes of a text up to `limit`, never ending inside a character.
std::size_t WholeCharsWithin(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t at = 0;
  while (at < limit) {
    const std::size_t n = MbcsCharLength(text, at);
    if (at + n > limit) break;
    at += n;
  }
  return at;
}

// The text the hook library wrote, in the process code page. Its UTF-16 form holds every character; the ANSI
// form only what the writer's code page holds.
std::string TakenText(const TovSharedRecord& record, const char16_t* wide) {
  if (wide && wide[0]) {
    const std::u16string_view block(wide, TovHookSection::kTextChars - 1);  // NUL-forced: others write it
    const std::string text = zelora::win::WideToAnsi(block.substr(0, block.find(u'\0')));
    return text.substr(0, WholeCharsWithin(text, CTovDispatcher::kMaxTextBytes));
  }
  const std::string_view ansi(record.szText, strnlen(record.szText, sizeof record.szText));
  return std::string(ansi.substr(0, WholeCharsWithin(ansi, CTovDispatcher::kMaxTextBytes)));
}

}  // namespace

namespace tovreview {

int NextChar(const std::string& text, int at) {
  if (at >= static_cast<int>(text.size())) return static_cast<int>(text.size());
  return at + static_cast<int>(MbcsCharLength(text, static_cast<std::size_t>(at)));
}

int PrevChar(const std::string& text, int at) {
  // Walks from the start: a trail byte can look like a lead byte.
  int previous = 0;
  for (int i = 0; i < at && i < static_cast<int>(text.size());) {
    previous = i;
    i = NextChar(text, i);
  }
  return previous;
}

bool IsBlank(const std::string& text, int at) {
  if (at < 0 || at >= static_cast<int>(text.size())) return false;
  const BYTE c = static_cast<BYTE>(text[at]);
  if (NextChar(text, at) - at == 2) return c == 0x81 && static_cast<BYTE>(text[at + 1]) == 0x40;
  return c <= 0x20;
}

int WordStart(const std::string& text, int at) {
  const int size = static_cast<int>(text.size());
  int i = at < size ? at : PrevChar(text, size);
  for (;;) {
    if (IsBlank(text, i)) {
      while (i < size && IsBlank(text, i)) i = NextChar(text, i);
      return i < size ? i : at;
    }
    if (i <= 0) return 0;
    i = PrevChar(text, i);
  }
}

int WordEnd(const std::string& text, int at) {
  int i = at;
  while (i < static_cast<int>(text.size()) && !IsBlank(text, i)) i = NextChar(text, i);
  return i;
}

int NextWord(const std::string& text, int at) {
  const int start = WordStart(text, at);
  int i = WordEnd(text, start);
  while (i < static_cast<int>(text.size()) && IsBlank(text, i)) i = NextChar(text, i);
  return i < static_cast<int>(text.size()) ? i : start;
}

int PrevWord(const std::string& text, int at) {
  const int start = WordStart(text, at);
  int i = start;
  while (i > 0 && IsBlank(text, PrevChar(text, i))) i = PrevChar(text, i);
  if (i == 0) return start;  // nothing before the blanks
  return WordStart(text, PrevChar(text, i));
}

}  // namespace tovreview

CTovDispatcher::CTovDispatcher(CTovTextBox* box, Actions actions) : box_(box), actions_(std::move(actions)) {
  request_ = RegisterWindowMessageW(zelora::messages::kRequest);
}

LRESULT CTovDispatcher::OnReport(WPARAM wParam, LPARAM lParam) {
  const unsigned high = static_cast<unsigned>((wParam >> 16) & 0xFFFF);
  if (high == 1) {
    SpeakHookText();
  } else if (high == 0) {
    RunCommand(static_cast<int>(lParam & 0xFFFF),
               static_cast<int>((static_cast<std::uint64_t>(lParam) >> 16) & 0xFFFF));
  }
  return 0;
}

void CTovDispatcher::SpeakHookText() {
  CTovHookLink& link = CTovHookLink::The();
  TovSharedRecord* record = link.Record();
  HANDLE mutex = link.Mutex();
  if (!record || !mutex || record->szText[0] == '\0') return;
  // As long as the hook side waits, and no longer: a held mutex drops the report. An abandoned mutex is ours.
  const DWORD wait = WaitForSingleObject(mutex, CTovHookLink::kMutexWaitMs);
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return;
  const int code = record->nEventCode;
  record->nEventCode = 0;
  const bool interrupt = record->bInterrupt != 0;
  char16_t* wide = link.WideText();
  const std::string text = TakenText(*record, wide);
  record->szText[0] = '\0';
  if (wide) wide[0] = u'\0';
  if (!ReleaseMutex(mutex)) return;

  CTovTextOps& ops = CTovTextOps::The();
  std::string shown = text;
  switch (code) {
    case TEXT_SPELL_CLASSES: shown = ops.SpellWithClassNames(text); break;
    case TEXT_CHAR_BY_CHAR: shown = ops.ReadCharByChar(text); break;
    case TEXT_AS_IS:
    case TEXT_WITH_MODE: break;
    case TEXT_DESCRIBE_TOGGLE:
      shown = ops.DescribeChar(text, /*readingsOnly=*/false, /*combine=*/true, describeToggle_ ? 4 : 3);
      describeToggle_ = !describeToggle_;
      break;
    case TEXT_SINGLE_CHAR: shown = ops.ReadChar(text); break;
    case TEXT_DESCRIBE: shown = ops.DescribeChar(text, /*readingsOnly=*/false, /*combine=*/true, 0); break;
    default:
      describeToggle_ = false;
      if (!ops.HasCharReading(text)) shown = ops.ReadCharByChar(text);
      break;
  }
  if (box_) {
    box_->SetText(shown);
    box_->Select(0, 0);
  }
  review_ = 0;
  lastText_ = shown;
  if (!actions_.speak) return;
  if (code == TEXT_WITH_MODE)
    actions_.speak(
        CTovResources::The().LoadText(record->bMode ? TovStringId::kReadingModeOn : TovStringId::kReadingModeOff),
        /*interrupt=*/true);
  else
    actions_.speak(shown, interrupt);
}

void CTovDispatcher::RunCommand(int command, int arg) {
  TovSharedRecord* record = CTovHookLink::The().Record();
  auto speak = [&](const std::string& text) {
    if (actions_.speak) actions_.speak(text, /*interrupt=*/true);
  };
  switch (command) {
    case AC_STOP:
    case AC_NUMPAD_STOP:
      if (actions_.stop) actions_.stop();
      return;
    case 5: case 6: case 7: case 8: case 9: case 10:
      Review(command);
      return;
    case AC_REPEAT: speak(lastText_); return;
    case 23: speak(CTovResources::The().LoadText(TovStringId::kNoCommand)); return;
    case 30:
    case 31: speak(CTovResources::The().LoadText(TovStringId::kKeypadKeyNotHere)); return;
    case AC_LINKS_LIST:
      if (record && actions_.linksList) actions_.linksList(CSharedSection::ToWindow(record->hwndObject), arg);
      return;
    case AC_EDIT_LINE:
    case AC_EDIT_MULTI:
      if (record && actions_.editDialog)
        actions_.editDialog(CSharedSection::ToWindow(record->hwndObject), command, arg);
      return;
    case AC_TEXT_HANDOVER:
      if (record) PostRequest(CSharedSection::ToWindow(record->hwndObject), RQ_TEXT_RETURNED, 0);
      return;
    default: speak(CTovResources::The().LoadText(TovStringId::kUnknown)); return;
  }
}

bool CTovDispatcher::PostRequest(HWND window, int code, int data) {
  if (!CTovHookLink::The().MayRequest(window)) return false;
  return PostMessageW(window, request_, 0x30000, static_cast<LPARAM>(((code & 0xFFFF) << 16) | (data & 0xFFFF))) != 0;
}

void CTovDispatcher::CheckModeTimeout() {
  TovSharedRecord* record = CTovHookLink::The().Record();
  if (!record || !record->bMode) return;
  std::uint64_t now = GetTickCount();
  if (now < record->tickMode) now += std::uint64_t{1} << 32;
  if (now - record->tickMode > kModeTimeoutMs) EndReadingMode(/*interrupt=*/true);
}

void CTovDispatcher::EndReadingMode(bool interrupt) {
  TovSharedRecord* record = CTovHookLink::The().Record();
  if (!record || !record->bMode) return;
  record->bMode = 0;
  if (actions_.speak) actions_.speak(CTovResources::The().LoadText(TovStringId::kReadingModeOff), interrupt);
}

void CTovDispatcher::SpeakWordAt(const std::string& text, int start) {
  const int end = tovreview::WordEnd(text, start);
  review_ = start;
  if (box_) box_->Select(start, end);
  std::string word = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  const std::size_t amp = word.rfind('&');
  if (amp != std::string::npos) word.erase(amp, 1);
  if (actions_.speak) actions_.speak(word, /*interrupt=*/true);
}

void CTovDispatcher::DescribeAt(const std::string& text, int at) {
  const int end = tovreview::NextChar(text, at);
  review_ = at;
  if (box_) box_->Select(at, end);
  const std::string character = text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(end - at));
  if (actions_.speak)
    actions_.speak(CTovTextOps::The().DescribeChar(character, /*readingsOnly=*/false, /*combine=*/true, 3),
                   /*interrupt=*/true);
}

void CTovDispatcher::Review(int command) {
  if (review_ < 0 || !box_) return;
  const std::string text = box_->GetText();
  if (text.empty()) return;
  const int size = static_cast<int>(text.size());
  const int at = review_ < size ? review_ : tovreview::PrevChar(text, size);
  auto isAmp = [&](int i) { return tovreview::NextChar(text, i) - i == 1 && text[i] == '&'; };
  switch (command) {
    case 5: SpeakWordAt(text, tovreview::PrevWord(text, at)); break;
    case 6: SpeakWordAt(text, tovreview::NextWord(text, at)); break;
    case 7: SpeakWordAt(text, tovreview::WordStart(text, at)); break;
    case 8: {
      int target = at;
      for (int i = at; i > 0;) {
        i = tovreview::PrevChar(text, i);
        if (!isAmp(i)) {
          target = i;
          break;
        }
      }
      DescribeAt(text, target);
      break;
    }
    case 9: {
      int target = at;
      for (int i = tovreview::NextChar(text, at); i < size; i = tovreview::NextChar(text, i)) {
        if (!isAmp(i)) {
          target = i;
          break;
        }
      }
      DescribeAt(text, target);
      break;
    }
    case 10:
      DescribeAt(text, at);
      describeToggle_ = false;
      break;
  }
}
