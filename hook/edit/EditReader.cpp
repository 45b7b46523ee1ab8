#include "EditReader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "ComError.h"
#include "DllInstance.h"
#include "ErrorSound.h"
#include "ResourceUtils.h"
#include "TovException.h"
#include "ZELRegistry.h"
#include "tovres/StringIds.h"
#include "win/clipboard.h"
#include "win/controls.h"
#include "win/memory.h"
#include "win/user.h"

namespace {

constexpr unsigned kSpaceKey = 0x20;

bool IsWordEnd(char16_t c) { return c == u' ' || c == u'\r' || c == u'\n'; }

CWideString Stars(int count) { return CWideString(std::u16string(static_cast<std::size_t>(std::max(count, 0)), u'*')); }

// How many characters two texts have in common from their start. Compared a block at a time: a field may hold a
// whole document.
int CommonStart(std::u16string_view a, std::u16string_view b) {
  constexpr std::size_t kBlock = 512;
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i + kBlock <= n && std::memcmp(a.data() + i, b.data() + i, kBlock * sizeof(char16_t)) == 0) i += kBlock;
  while (i < n && a[i] == b[i]) ++i;
  return static_cast<int>(i);
}

int ToPosition(DWORD value) { return static_cast<int>(std::min<DWORD>(value, INT_MAX)); }

// The Unicode text on the clipboard, empty when there is none or the clipboard cannot be opened.
CWideString ReadClipboardText() {
  CWideString text;
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
      const SIZE_T size = GlobalSize(data) / sizeof(char16_t);
      SIZE_T n = 0;
      while (n < size && chars[n]) ++n;
      text = CWideString(std::u16string_view(chars, n));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace

CEditReader::CEditReader() : speech_(CDllInstance::The().GetSpeech()) {}

CEditReader::~CEditReader() = default;

bool CEditReader::IsPasswordField(const CAccessible& object) {
  HWND hwnd = object.GetHwnd();
  if (hwnd && SendMessageW(hwnd, EM_GETPASSWORDCHAR, 0, 0) != 0) return true;
  auto isProtected = [](const CAccessible& o) {
    return o.IsValid() && (o.GetState() & STATE_SYSTEM_PROTECTED) != 0;
  };
  try {
    if (isProtected(object)) return true;
    // A caret or scroll-bar object says nothing of the field: its own object is asked too.
    return hwnd && isProtected(CAccessible(hwnd, OBJID_CLIENT));
  } catch (const CComError&) {
  } catch (const CTovException&) {
  }
  return false;
}

CWideString CEditReader::NormaliseRichText(const CWideString& text) {
  CWideString out(text);
  const bool endsWithPair = out.GetLength() >= 2 && out.Right(2) == u"\r\n";
  out.Replace(u"\r\n", u"\r");
  if (endsWithPair) out += u'\r';
  return out;
}

void CEditReader::ReplaceText(CWideString text) {
  spare_ = std::move(text);
  TakeSpare();
}

void CEditReader::TakeSpare() {
  // The three buffers change places, so that a field's text read again and again is read into memory it had
  // before.
  if (previousIsText_) {
    std::swap(previous_, text_);
    previousIsText_ = false;
  }
  std::swap(text_, spare_);
}

void CEditReader::RefreshSelection(const CAccessible& object) {
  previousCaret_ = caret_;
  previousStart_ = start_;
  previousEnd_ = end_;
  DWORD start = 0, end = 0;
  SendMessageW(object.GetHwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  start_ = ToPosition(start);
  end_ = ToPosition(end);
  if (start_ == end_) caret_ = start_;
  else if (start_ == previousStart_) caret_ = end_;  // the selection grew or shrank at its end
  else caret_ = start_;
  selectionLength_ = end_ - start_;
}

CWideString CEditReader::WindowText(const CAccessible& object) const {
  HWND hwnd = object.GetHwnd();
  const int n = GetWindowTextLengthW(hwnd);
  if (n <= 0) return CWideString();
  if (IsPasswordField(object)) return Stars(n);
  std::vector<char16_t> buffer(static_cast<std::size_t>(n) + 1, u'\0');
  const int got = GetWindowTextW(hwnd, buffer.data(), n + 1);
  CWideString text(std::u16string_view(buffer.data(), static_cast<std::size_t>(std::clamp(got, 0, n))));
  return rich_ ? NormaliseRichText(text) : text;
}

void CEditReader::RefreshText(const CAccessible& object) {
  // An edit control's own text is read into the reader's memory, as at every change, rather than into memory of
  // its own that would then go round with the rest.
  if (rich_ || IsPasswordField(object) || !ReadEditWindowText(object)) ReplaceText(WindowText(object));
  else TakeSpare();
  RefreshSelection(object);
}

bool CEditReader::ReadEditWindowText(const CAccessible& object) {
  HWND hwnd = object.GetHwnd();
  if (!hwnd || object.GetChildId() != CHILDID_SELF || GetWindowClassName(hwnd) != u"Edit") return false;
  const int n = GetWindowTextLengthW(hwnd);
  if (n < 0) return false;
  if (n > spare_.GetAllocLength()) {
    // A field's text is read at every key, a character or two longer each time, into each of the three buffers
    // in turn: one that has no more room than its text would move to fresh memory at each of the next keys,
    // with what it held copied there for nothing (and a whole document's pages touched anew). It is given room
    // to grow instead.
    spare_.Empty();
    spare_.Reserve(n < INT_MAX - n / 8 - 64 ? n + n / 8 + 64 : n);
  }
  char16_t* buffer = spare_.GetBufferSetLength(n);
  const int got = GetWindowTextW(hwnd, buffer, n + 1);
  spare_.ReleaseBuffer(std::clamp(got, 0, n));
  return true;
}

void CEditReader::ReadObjectText(const CAccessible& object) {
  const long role = object.GetRole();
  const CWideString cls = object.GetClassName();
  const bool pdfField =
      role == ROLE_SYSTEM_PANE && cls == u"RichEdit20A" && object.GetParentWindowClassName() == u"AVL_AVView";
  if (role != ROLE_SYSTEM_TEXT && !pdfField) return;
  if (IsPasswordField(object)) {
    ReplaceText(WindowText(object));  // stars only
    return;
  }
  if (ReadEditWindowText(object) || object.ReadValue(&spare_)) {
    CWideString lower(cls);
    lower.MakeLower();
    if (lower == u"richedit20w") spare_ = NormaliseRichText(spare_);
    TakeSpare();
  } else if (pdfField) {
    ReplaceText(WindowText(object));
  }
}

void CEditReader::MoveSelection(int delta) {
  previousCaret_ = caret_;
  previousStart_ = start_;
  previousEnd_ = end_;
  auto moved = [delta](int position) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(position) + delta, 0, INT_MAX));
  };
  start_ = moved(start_);
  end_ = moved(end_);
  caret_ = moved(caret_);
}

CWideString CEditReader::Piece(int from, int count) const {
  if (from < 0 || count <= 0 || from > text_.GetLength() - count) return CWideString();
  return text_.Mid(from, count);
}

void CEditReader::SpeakText(const CWideString& text, int code, bool interrupt, bool notify, HWND window) {
  speech_.Speak(text, code, interrupt, notify, window);
}

void CEditReader::SpeakStringId(unsigned id, bool interrupt, bool notify, HWND window) {
  SpeakText(CResourceUtils::LoadString(id), TEXT_AS_IS, interrupt, notify, window);
}

void CEditReader::SpeakPiece(const CWideString& piece, bool interrupt, bool notify, HWND window) {
  SpeakText(piece, piece.IsOneCharacter() ? TEXT_SINGLE_CHAR : TEXT_AS_IS, interrupt, notify, window);
}

void CEditReader::EchoCaret(const CAccessible& object, HookCommand code) {
  if (skip_ > 0) {
    if (--skip_ == 0) RefreshSelection(object);
    return;
  }
  RefreshSelection(object);
  HWND hwnd = object.GetHwnd();
  if (IsPasswordField(object)) ReplaceText(WindowText(object));
  const int length = text_.GetLength();
  if (caret_ > length && !(rich_ && length == 0 && code == HookCommand::kSelectNextCharacter)) return;
  if (length == 0 && code != HookCommand::kBackspace) {
    SpeakStringId(TovStringId::kEmpty, /*interrupt=*/true);
    return;
  }
  if (code == HookCommand::kTextStart || code == HookCommand::kTextEnd) {
    if (text_.Find(u'\r') >= 0) SpeakLine(object);
    else if (code == HookCommand::kTextStart) SpeakWordAtCaret();
    else SpeakWordBefore(0);
    return;
  }
  if (code == HookCommand::kNone && IsReplacedWhole()) {
    // The application put another text in place of the whole text (a combo box's field showing the item Up or
    // Down came to, which it may select): the new text is said, not its last character nor its selection.
    selecting_ = start_ != end_;
    SpeakPiece(text_, /*interrupt=*/true, /*notify=*/false, nullptr);
    return;
  }
  if (start_ != end_) {
    const bool fresh = !selecting_;
    if (fresh) {
      selecting_ = true;
      SpeakStringId(TovStringId::kSelected, /*interrupt=*/true, /*notify=*/true, hwnd);
    }
    // A key that does not select leaving another selection (the program selected the part Tab took the caret to:
    // a date field's month) has what is selected said; a selection told again as it was is not.
    if (!SpeakSelectionChange(code, /*interrupt=*/!fresh, /*notify=*/false, nullptr) &&
        (fresh || start_ != previousStart_ || end_ != previousEnd_))
      SpeakPiece(Piece(start_, end_ - start_), /*interrupt=*/!fresh, /*notify=*/false, nullptr);
    return;
  }
  if (selecting_) {
    if (SpeakSelectionChange(code, /*interrupt=*/true, /*notify=*/true, hwnd)) {
      SpeakStringId(TovStringId::kNotSelected, /*interrupt=*/false);
    } else {
      SpeakStringId(TovStringId::kNotSelected, /*interrupt=*/true, /*notify=*/true, hwnd);
      SpeakCharacter(code, /*interrupt=*/false, /*describe=*/false);
    }
    selecting_ = false;
    return;
  }
  switch (code) {
    case HookCommand::kBackspace:
      SpeakDeletedCharacter(object);
      return;
    case HookCommand::kNextWord:
      // A toolkit that leaves the caret at the end of the word it moved over, not at the start of the next
      // word: the word moved over is said.
      if (caret_ > previousCaret_ && caret_ > 0 && !IsWordEnd(At(caret_ - 1))) {
        int start = caret_ - 1;
        while (start > 0 && !IsWordEnd(At(start - 1))) --start;
        SpeakPiece(Piece(start, caret_ - start), /*interrupt=*/true, /*notify=*/false, nullptr);
        return;
      }
      [[fallthrough]];
    case HookCommand::kPreviousWord:
      if (caret_ >= length || IsLineBreak(At(caret_)))
        SpeakStringId(TovStringId::kEndOfText, /*interrupt=*/true);
      else SpeakWordAtCaret();
      return;
    case HookCommand::kHome:
      SpeakWordAtCaret();
      return;
    case HookCommand::kEnd:
      SpeakWordBefore(0);
      return;
    case HookCommand::kDown:
    case HookCommand::kUp:
    case HookCommand::kPageUp:
    case HookCommand::kPageDown:
      SpeakLine(object);
      return;
    case HookCommand::kParagraphDown:
    case HookCommand::kParagraphUp:
      if (!rich_) break;  // a plain edit treats them as typing
      SpeakLine(object);
      return;
    case HookCommand::kPreviousCharacter:
      if (At(caret_) == u'\r')
        SpeakStringId(TovStringId::kEndOfText, /*interrupt=*/true);
      else SpeakCharacter(HookCommand::kPreviousCharacter, /*interrupt=*/true, /*describe=*/false);
      return;
    case HookCommand::kNextCharacter:
      if (caret_ >= length || At(caret_) == u'\r')
        SpeakStringId(TovStringId::kEndOfText, /*interrupt=*/true);
      else SpeakCharacter(HookCommand::kNextCharacter, /*interrupt=*/true, /*describe=*/false);
      return;
    case HookCommand::kDelete:
      SpeakCharacter(HookCommand::kDelete, /*interrupt=*/true, /*describe=*/false);
      return;
    default:
      break;
  }
  // Typing.
  if (!TextChanged()) return;
  if (CZELRegistry::GetBool20() && CDllInstance::The().GetLastKey() == kSpaceKey && caret_ >= 2 &&
      !IsWordEnd(At(caret_ - 2))) {
    SpeakWordBefore(-1);
  } else if (CZELRegistry::GetBool19()) {
    SpeakCharacter(code, /*interrupt=*/true, /*describe=*/false);
  }
}

bool CEditReader::IsReplacedWhole() const {
  if (!TextChanged()) return false;
  const CWideString& before = Previous();
  const int length = text_.GetLength();
  if (length < 2 || before.IsEmpty() || text_[0] == before[0] ||
      text_[length - 1] == before[before.GetLength() - 1])
    return false;
  return true;
}

void CEditReader::SpeakCharacter(HookCommand code, bool interrupt, bool describe) {
  const int event = describe ? TEXT_DESCRIBE_TOGGLE : TEXT_SINGLE_CHAR;
  const int length = text_.GetLength();
  if (caret_ < 0 || caret_ > length) return;
  int at = caret_;
  if (length > 0 && caret_ > 0 && TextChanged() && code != HookCommand::kDelete) at = caret_ - 1;  // just typed
  if (at >= length || IsLineBreak(At(at))) {
    SpeakStringId(TovStringId::kEndOfText, interrupt);
    return;
  }
  SpeakText(text_.CharacterAt(at), event, interrupt);
}

void CEditReader::SpeakDeletedCharacter(const CAccessible& object) {
  const CWideString& previous = Previous();
  const int i = CommonStart(text_.view(), previous.view());
  if (i >= previous.GetLength()) return;  // nothing was removed
  SpeakStringId(TovStringId::kDeleted, /*interrupt=*/true, /*notify=*/true, object.GetHwnd());
  // Backspace removes the selection when there is one: all of it is said, not its first character.
  const CWideString removed = previous.Mid(i, previous.GetLength() - text_.GetLength());
  if (removed.GetLength() > 1 && !removed.IsOneCharacter()) SpeakText(removed, TEXT_AS_IS, /*interrupt=*/false);
  else SpeakText(previous.CharacterAt(i), TEXT_SINGLE_CHAR, /*interrupt=*/false);
}

CEditReader::LineBounds CEditReader::GetLineBounds(const CWideString& text, int position, LineNumber number) {
  // Lines end at line feeds as far as the last one; after it (or in a text without any) at carriage returns.
  // The line is found from the separators around the position, not by walking the text line by line from its
  // start: a field may hold a whole document.
  const std::u16string_view view = text.view();
  const std::size_t at = static_cast<std::size_t>(std::max(position, 0));
  const std::size_t lastFeed = view.rfind(u'\n');
  LineBounds bounds;
  if (lastFeed != std::u16string_view::npos && at <= lastFeed) {
    const std::size_t start = at == 0 ? 0 : view.rfind(u'\n', at - 1) + 1;  // npos + 1 is 0
    const std::size_t separator = view.find(u'\n', at);
    if (number == LineNumber::kCounted)
      bounds.number = static_cast<int>(std::count(view.data(), view.data() + start, u'\n'));
    bounds.start = static_cast<int>(start);
    bounds.length = static_cast<int>(separator - start + 1);
    return bounds;
  }
  std::size_t start = 0;
  if (lastFeed != std::u16string_view::npos) {
    start = lastFeed + 1;
    if (number == LineNumber::kCounted) bounds.number = static_cast<int>(std::count(view.begin(), view.end(), u'\n'));
  }
  for (;;) {
    const std::size_t separator = view.find(u'\r', start);
    if (separator == std::u16string_view::npos) {
      bounds.start = static_cast<int>(start);
      bounds.length = static_cast<int>(view.size() - start);
      return bounds;
    }
    if (at <= separator) {
      bounds.start = static_cast<int>(start);
      bounds.length = static_cast<int>(separator - start + 1);
      return bounds;
    }
    start = separator + 1;
    ++bounds.number;
  }
}

void CEditReader::SpeakLine(const CAccessible& object) {
  RefreshSelection(object);
  if (caret_ < 0 || caret_ > text_.GetLength()) return;
  const LineBounds bounds = GetLineBounds(text_, caret_, LineNumber::kNotCounted);  // only the line is said
  const CWideString line = Piece(bounds.start, bounds.length);
  if (line.IsEmpty() || IsLineBreak(line[0]))
    SpeakStringId(TovStringId::kBlank, /*interrupt=*/true);
  else SpeakText(line, TEXT_AS_IS, /*interrupt=*/true);
}

void CEditReader::SpeakWordAtCaret() {
  const int length = text_.GetLength();
  if (caret_ < 0 || caret_ >= length) return;
  if (At(caret_) == u' ') {
    SpeakText(CWideString(u' '), TEXT_SINGLE_CHAR, /*interrupt=*/true);
    return;
  }
  int end = caret_;
  while (end < length && !IsWordEnd(At(end))) ++end;
  if (caret_ < end) SpeakPiece(Piece(caret_, end - caret_), /*interrupt=*/true, /*notify=*/false, nullptr);
}

void CEditReader::SpeakWordBefore(int offset) {
  const int p = caret_ + offset;
  if (p <= 0 || p > text_.GetLength()) return;
  int start = 0;
  for (int i = p - 1; i >= 0; --i) {
    if (At(i) == u' ' || At(i) == u'\r') {
      start = i;
      break;
    }
  }
  if (start < p) SpeakPiece(Piece(start, p - start), /*interrupt=*/true, /*notify=*/false, nullptr);
}

bool CEditReader::SpeakSelectionChange(HookCommand code, bool interrupt, bool notify, HWND window) {
  auto say = [&](CWideString piece, int event) {
    if (!piece.IsEmpty() && IsLineBreak(piece[0])) {
      piece = CResourceUtils::LoadString(TovStringId::kEndOfText);
      event = TEXT_AS_IS;
    }
    SpeakText(piece, event, interrupt, notify, window);
  };
  auto range = [&](int from, int to) { return Piece(from, to - from); };
  const bool moved = caret_ != previousCaret_;
  switch (code) {
    case HookCommand::kSelectPreviousWord:
    case HookCommand::kSelectUp:
      if (moved) say(range(caret_, caret_ == end_ ? previousCaret_ : std::min(previousCaret_, end_)), TEXT_AS_IS);
      return true;
    case HookCommand::kSelectNextWord:
    case HookCommand::kSelectDown:
      if (moved) {
        CWideString piece = range(caret_ == start_ ? previousCaret_ : std::max(start_, previousCaret_), caret_);
        say(piece, piece.IsOneCharacter() ? TEXT_SINGLE_CHAR : TEXT_AS_IS);
      }
      return true;
    case HookCommand::kSelectParagraphUp:
    case HookCommand::kSelectParagraphDown:
      if (moved && rich_) say(range(start_, end_), TEXT_AS_IS);
      return true;
    case HookCommand::kSelectPreviousCharacter:
      say(text_.CharacterAt(caret_), TEXT_SINGLE_CHAR);
      return true;
    case HookCommand::kSelectNextCharacter:
      say(text_.CharacterAt(caret_ - 1), TEXT_SINGLE_CHAR);
      return true;
    case HookCommand::kSelectHome:
    case HookCommand::kSelectEnd:
    case HookCommand::kSelectTextStart:
    case HookCommand::kSelectTextEnd:
      if (moved) say(range(start_, end_), TEXT_AS_IS);
      return true;
    case HookCommand::kSelectAll:
      say(text_, TEXT_AS_IS);
      return true;
    default:
      return false;
  }
}

void CEditReader::SpeakAll(const CAccessible& object) {
  RefreshSelection(object);
  SpeakText(text_, TEXT_AS_IS, /*interrupt=*/true);
}

void CEditReader::SpeakToCaret(const CAccessible& object) {
  RefreshSelection(object);
  if (caret_ > 0) SpeakText(Piece(0, caret_), TEXT_AS_IS, /*interrupt=*/true);
}

void CEditReader::SpeakFromCaret(const CAccessible& object) {
  RefreshSelection(object);
  if (caret_ >= 0 && caret_ < text_.GetLength()) SpeakText(text_.Mid(caret_), TEXT_AS_IS, /*interrupt=*/true);
}

void CEditReader::SpeakLineToCaret(const CAccessible& object) {
  RefreshSelection(object);
  if (caret_ <= 0 || caret_ > text_.GetLength()) return;
  // The line starts after the last line break before the caret (after the line feed of a CR LF pair).
  int from = At(caret_) == u'\r' ? caret_ - 1 : caret_;
  int start = 0;
  for (int i = std::min(from, text_.GetLength() - 1); i >= 0; --i) {
    if (IsLineBreak(At(i))) {
      start = i + 1;
      break;
    }
  }
  if (start < caret_) SpeakText(Piece(start, caret_ - start), TEXT_AS_IS, /*interrupt=*/true);
}

void CEditReader::SpeakLineFromCaret(const CAccessible& object) {
  RefreshSelection(object);
  if (caret_ < 0 || caret_ >= text_.GetLength()) return;
  int end = text_.Find(u'\r', caret_);
  if (end < 0) end = text_.GetLength();
  if (end > caret_) SpeakText(Piece(caret_, end - caret_), TEXT_AS_IS, /*interrupt=*/true);
}

void CEditReader::OnClipboard(const CAccessible& object, UINT message) {
  RefreshText(object);
  HWND hwnd = object.GetHwnd();
  const int length = end_ - start_;
  const bool password = IsPasswordField(object);
  switch (message) {
    case WM_CUT:
      if (password) {
        speech_.Stop();
        PlayErrorSound();
        break;
      }
      SpeakStringId(TovStringId::kCut, /*interrupt=*/true, /*notify=*/true, hwnd);
      SpeakPiece(Piece(start_, length), /*interrupt=*/false, /*notify=*/false, nullptr);
      skip_ = (!rich_ && length == text_.GetLength()) ? 2 : 1;
      selecting_ = false;
      if (rich_) richClipboard_ = true;
      break;
    case WM_COPY:
      if (password) {
        speech_.Stop();
        PlayErrorSound();
        break;
      }
      // A plain edit copies as part of cutting: that copy is not announced again.
      if (rich_ || lastClipboard_ != WM_CUT) {
        if (length <= 0) {
          SpeakStringId(TovStringId::kCopy, /*interrupt=*/true);
        } else {
          SpeakStringId(TovStringId::kCopy, /*interrupt=*/true, /*notify=*/true, hwnd);
          SpeakPiece(Piece(start_, length), /*interrupt=*/false, /*notify=*/false, nullptr);
        }
      }
      break;
    case WM_PASTE: {
      SpeakStringId(TovStringId::kPaste, /*interrupt=*/true, /*notify=*/true, hwnd);
      CWideString pasted = ReadClipboardText();
      if (!pasted.IsEmpty()) {
        if (password) pasted = Stars(pasted.GetLength());
        SpeakPiece(pasted, /*interrupt=*/false, /*notify=*/false, nullptr);
        pasted.Empty();
      }
      if (!rich_) skip_ = length == 0 ? 2 : 3;
      selecting_ = false;
      if (rich_) richClipboard_ = true;
      break;
    }
    default:
      return;
  }
  lastClipboard_ = message;
}
