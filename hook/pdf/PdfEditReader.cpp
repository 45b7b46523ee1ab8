#include "PdfEditReader.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "CharWordReader.h"
#include "DllInstance.h"
#include "PdfReader.h"
#include "ResourceUtils.h"
#include "Speech.h"
#include "TovException.h"
#include "tovres/StringIds.h"
#include "win/time.h"

namespace {

constexpr char16_t kFieldLineBreak = u'\r';
constexpr std::size_t kCaretOffsetBytes = 20;

// Shared by every PDF view of the process; used by the thread that processes its events only.
std::optional<std::int64_t> gLastCaretTime;
CWideString gRemembered;

CSpeech& EditSpeech() { return CDllInstance::The().GetSpeech(); }

// The line of the text that holds the position (the position may be the length itself).
CWideString FieldLineAt(const CWideString& text, int position) {
  CCharWordReader line(text);
  line.KeepLineAt(position);
  return line.GetText();
}

}  // namespace

CPdfEditReader::CPdfEditReader(const CAccessible& position, CPdfReader* reader)
    : position_(position), reader_(reader) {}

CPdfEditReader::~CPdfEditReader() = default;

void CPdfEditReader::ResetProcessValues() {
  gLastCaretTime.reset();
  gRemembered.Empty();
}

int CPdfEditReader::GetCaretOffset(const CAccessible& caret) {
  std::string ansi = caret.GetDescription().ToAnsi();
  if (ansi.size() > kCaretOffsetBytes) ansi.resize(kCaretOffsetBytes);
  std::size_t at = 0;
  while (at < ansi.size() && std::isspace(static_cast<unsigned char>(ansi[at]))) ++at;
  int offset = 0;
  // Twenty bytes hold at most twenty digits: stop before the number leaves the int.
  for (; at < ansi.size() && std::isdigit(static_cast<unsigned char>(ansi[at])); ++at) {
    if (offset > (0x7FFFFFFF - 9) / 10) break;
    offset = offset * 10 + (ansi[at] - '0');
  }
  return offset;
}

CPdfEditReader::CaretText CPdfEditReader::ReadCaret(const CAccessible& caret) {
  CaretText read;
  read.text = caret.GetValue();
  long state = caret.GetState();
  CAccessible field = caret.GetParent();
  if (field.IsValid()) state |= field.GetState();
  // A password field is read as stars: its characters never leave it.
  if (state & STATE_SYSTEM_PROTECTED) read.text = CWideString(std::u16string(read.text.str().size(), u'*'));
  read.offset = std::clamp(GetCaretOffset(caret), 0, read.text.GetLength());
  return read;
}

HWND CPdfEditReader::NotifyWindow() const { return reader_ ? reader_->GetWindowHandle() : nullptr; }

void CPdfEditReader::SpeakText(const CWideString& text) {
  if (CCharWordReader(text).IsBlank()) {
    EditSpeech().SpeakString(54);
    return;
  }
  EditSpeech().Speak(text, TEXT_AS_IS, /*interrupt=*/true, /*notify=*/false, nullptr);
}

void CPdfEditReader::SpeakCaretLine(const CaretText& caret) { SpeakText(FieldLineAt(caret.text, caret.offset)); }

void CPdfEditReader::SpeakCharacterAtCaret(const CaretText& caret) {
  CWideString ch = caret.text.Mid(caret.offset, 1);
  if (!ch.IsEmpty()) EditSpeech().Speak(ch, TEXT_SINGLE_CHAR, /*interrupt=*/true, /*notify=*/false, nullptr);
}

void CPdfEditReader::SpeakCharacterBeforeCaret(const CaretText& caret) {
  CWideString ch = caret.text.Mid(std::max(caret.offset - 1, 0), 1);
  if (!ch.IsEmpty()) EditSpeech().Speak(ch, TEXT_SINGLE_CHAR, /*interrupt=*/true, /*notify=*/false, nullptr);
}

void CPdfEditReader::OnRequest(const CAccessible& object, int requestCode, LPARAM) {
  const HookCommand code = ToHookCommand(requestCode);
  if (code == HookCommand::kDoneSpeaking) {
    EditSpeech().FlushPending();
    return;
  }
  const CaretText caret = ReadCaret(CAccessible(object.GetHwnd(), OBJID_CARET));
  const CWideString& text = caret.text;
  const int p = caret.offset;
  const CCharWordReader reader(text);
  switch (code) {
    case HookCommand::kPreviousWord:
    case HookCommand::kPreviousCharacter:
    case HookCommand::kBackspace:
    case HookCommand::kSelectPreviousWord:
    case HookCommand::kSelectPreviousCharacter:
      atEdge_ = p == 0;
      if (atEdge_) EditSpeech().SpeakString(40);
      break;
    case HookCommand::kNextWord:
    case HookCommand::kNextCharacter:
    case HookCommand::kSelectNextWord:
    case HookCommand::kSelectNextCharacter:
      atEdge_ = p == text.GetLength();
      if (atEdge_) EditSpeech().SpeakString(87);
      break;
    case HookCommand::kDown:
      if (reader.IsOnLastLine(p)) SpeakCaretLine(caret);
      break;
    case HookCommand::kUp:
      if (reader.IsOnFirstLine(p)) SpeakCaretLine(caret);
      break;
    case HookCommand::kSayLine:
      SpeakCaretLine(caret);
      break;
    case HookCommand::kSayAll:
      SpeakText(text);
      break;
    case HookCommand::kSayToCaret:
      SpeakText(text.Left(p));
      break;
    case HookCommand::kSayFromCaret:
      SpeakText(text.Mid(p));
      break;
    case HookCommand::kSayLineToCaret: {
      const CWideString before = text.Left(p);
      SpeakText(FieldLineAt(before, p > 0 ? p - 1 : 0));
      break;
    }
    case HookCommand::kSayLineFromCaret:
      SpeakText(FieldLineAt(text.Mid(p), 0));
      break;
    default:
      break;
  }
}

bool CPdfEditReader::OnCaretMoved(const CAccessible& caretObject, HookCommand lastCode) {
  const std::int64_t now = zelora::win::ProcessClockMs();
  if (gLastCaretTime && std::llabs(now - *gLastCaretTime) < kCaretDebounceMs) return false;
  gLastCaretTime = now;
  const CaretText caret = ReadCaret(caretObject);
  const CWideString& text = caret.text;
  const int p = caret.offset;
  switch (lastCode) {
    case HookCommand::kPreviousWord:
    case HookCommand::kNextWord:
    case HookCommand::kSelectPreviousWord:
    case HookCommand::kSelectNextWord: {
      const CCharWordReader words(text);
      if (p < text.GetLength() && !CCharWordReader(text.Mid(p, 1)).IsBlank()) {
        int start = p, end = p;
        words.WordAt(start, end);
        EditSpeech().Speak(text.Mid(start, end - start + 1), TEXT_AS_IS, /*interrupt=*/true, /*notify=*/false, nullptr);
      } else {
        SpeakCharacterAtCaret(caret);
      }
      break;
    }
    case HookCommand::kPreviousCharacter:
    case HookCommand::kNextCharacter:
    case HookCommand::kSelectPreviousCharacter:
    case HookCommand::kSelectNextCharacter:
      SpeakCharacterAtCaret(caret);
      break;
    case HookCommand::kDown: case HookCommand::kUp:
      SpeakCaretLine(caret);
      break;
    case HookCommand::kHome: case HookCommand::kEnd: case HookCommand::kTextStart: case HookCommand::kTextEnd:
      SpeakAfterHomeOrEnd(caret, lastCode);
      break;
    case HookCommand::kBackspace:
      // The deleted character follows the word "deleted", once the reading program has said it.
      EditSpeech().Speak(CResourceUtils::LoadString(TovStringId::kDeleted), TEXT_AS_IS, /*interrupt=*/true,
                         /*notify=*/true, NotifyWindow());
      if (!gRemembered.IsEmpty())
        EditSpeech().Speak(gRemembered, TEXT_SINGLE_CHAR, /*interrupt=*/false, /*notify=*/false, nullptr);
      break;
    default:
      SpeakCharacterBeforeCaret(caret);
      break;
  }
  gRemembered = p > 0 ? text.Mid(p - 1, 1) : CWideString();
  return true;
}

void CPdfEditReader::SpeakAfterHomeOrEnd(const CaretText& caret, HookCommand code) {
  if (code != HookCommand::kHome && code != HookCommand::kEnd && code != HookCommand::kTextStart &&
      code != HookCommand::kTextEnd) {
    throw CTovException(u"PdfEditReader", 196);
  }
  if (caret.text.Find(kFieldLineBreak) < 0) {
    if (code == HookCommand::kTextStart) code = HookCommand::kHome;
    if (code == HookCommand::kTextEnd) code = HookCommand::kEnd;
  }
  const CWideString line = FieldLineAt(caret.text, caret.offset);
  CWideString said;
  if (code == HookCommand::kTextStart || code == HookCommand::kTextEnd) {
    said = line;
  } else {
    const CCharWordReader words(line);
    int start = 0, end = 0;
    if (code == HookCommand::kHome ? words.FirstWord(start, end) : words.LastWord(start, end))
      said = line.Mid(start, end - start + 1);
  }
  SpeakText(said);
}
