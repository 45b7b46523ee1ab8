#include "browser/reader/LineCursor.h"

#include <algorithm>
#include <utility>

#include "com/ptr.h"
#include "speech_services/settings/Settings.h"
#include "win/language.h"
#include "win/text.h"

namespace {

constexpr int kWideSeparatorLimit = 99;  // wide characters, the terminator not counted

// The node of a page line's packet, with a reference for the caller (null for any other line).
IDispatch* LineNode(const CLineRecord* record) {
  auto* line = dynamic_cast<const CPacketLine*>(record);
  IDispatch* node = nullptr;
  if (line && line->Packet() && FAILED(line->Packet()->get_Node(&node))) node = nullptr;
  return node;
}

// A position on a line's node at a byte offset, with empty renderable bounds.
CNodePosition LinePosition(const CLineRecord* record, int offset) {
  IDispatch* node = LineNode(record);
  CNodePosition position(node, offset, 0, 0);
  if (node) node->Release();
  return position;
}

}  // namespace

// A place in the lines: line q, byte offset p of the current character's first byte, end its last byte (both
// CNodePosition::kBlankBefore on the blank before line q). Only steps with blanks set stop on such a blank.
struct CLineCursor::Step {
  int q = 0;
  int p = 0;
  int end = 0;
  bool blanks = false;
};

// The observers may be gone by now: one that held the list let go of it when it was removed or went itself.
CLineCursor::~CLineCursor() { delete list_; }

void CLineCursor::DeleteList(CLineList* lines) {
  if (!lines) return;
  for (ILineListOutput* output : observers_) output->ReleaseLines(lines);
  delete lines;
}

// ---- ILineListOutput ----

void CLineCursor::SetLines(CLineList* lines) {
  if (!lines) return;
  lock_ = false;
  if (lines != list_) {
    DeleteList(list_);
    list_ = lines;
  }
  const int count = list_->GetCount();
  if (count == 0) {
    ResetPositions();
  } else {
    int q = 0;
    while (q < count && list_->GetAt(q)->length <= 0) ++q;
    if (q == count) q = count - 1;
    const CLineRecord* line = list_->GetAt(q);
    MoveTo(LinePosition(line, line->start), kNoNotify | kNoCheck);
  }
  for (ILineListOutput* output : observers_) output->SetLines(list_);
}

void CLineCursor::AppendLines(CLineList* lines) {
  if (!lines) return;
  if (!list_) {
    SetLines(lines);
    return;
  }
  for (ILineListOutput* output : observers_) output->AppendLines(lines);
  list_->Append(lines);
  DeleteList(lines);
}

void CLineCursor::Stop() {
  if (IDaxBrowser* browser = view_ ? view_->GetBrowser() : nullptr) browser->Abort();
  for (ILineListOutput* output : observers_) output->Stop();
}

void CLineCursor::SetPosition(CNodePosition position) { MoveTo(position, 0); }

void CLineCursor::MoveTo(const CNodePosition& position, int flags) {
  if (!(flags & kNoCheck)) {
    if (!list_) return;
    IDispatch* node = position.GetNode();
    const int found = list_->FindPacket(node, 0);
    if (node) node->Release();
    if (found < 0) return;
  }
  if (!lock_) {
    anchor_ = current_;
    current_ = position;
  }
  if (!(flags & kNoNotify)) {
    for (ILineListOutput* output : observers_) output->SetPosition(position);
  }
}

// ---- Other operations ----

void CLineCursor::SetTextView(IReaderTextView* view) {
  view_ = view;
  wideSeparators_.clear();
  CSettings* settings = view ? view->GetSettings() : nullptr;
  if (!settings) return;
  std::u16string wide = zelora::win::AnsiToWide(settings->GetString(StringSetting::kWordDelimiters));
  if (wide.size() > kWideSeparatorLimit) wide.resize(kWideSeparatorLimit);
  wideSeparators_ = wide;
}

void CLineCursor::AddObserver(ILineListOutput* output) {
  if (output) observers_.push_back(output);
}

void CLineCursor::RemoveObserver(ILineListOutput* output) {
  if (output && list_) output->ReleaseLines(list_);
  observers_.erase(std::remove(observers_.begin(), observers_.end(), output), observers_.end());
}

void CLineCursor::SetDocumentPosition(CLineList* lines, const CNodePosition& position) {
  SetLines(lines);
  current_ = position;
  lock_ = true;
}

void CLineCursor::ResetPositions() {
  current_ = CNodePosition();
  anchor_ = CNodePosition();
}

void CLineCursor::ReleaseDocument() {
  DeleteList(std::exchange(list_, nullptr));
  if (view_) view_->DropLines();
}

void CLineCursor::NotifyObservers() {
  if (!list_) return;
  for (ILineListOutput* output : observers_) output->SetLines(list_);
}

// ---- Characters of the lines ----

int CLineCursor::TextLength(int line) const {
  const CLineRecord* r = list_->GetAt(line);
  return r ? static_cast<int>(r->GetText().size()) : 0;
}

bool CLineCursor::HasBlankBefore(int line) const {
  auto* r = dynamic_cast<const CPacketLine*>(list_->GetAt(line));
  if (!r || r->GetText().empty() || CPacketLine::IsBlank(r->GetText().front()) || !r->FollowsBlank()) return false;
  zelora::com::ComPtr<IDaxPacketAttributes> attributes;
  attributes.Attach(r->GetAttributes());
  LONG item = 0;
  if (attributes && SUCCEEDED(attributes->get_Item(&item)) && item) return false;  // it begins a line of its own
  int q = line - 1;
  while (q >= 0 && TextLength(q) == 0) --q;
  return q >= 0 && !CPacketLine::IsBlank(list_->GetAt(q)->GetText().back());
}

// From the first character the line's text could not hold on, the text holds one byte per character.
bool CLineCursor::InChain(int line, int p) const {
  auto* r = dynamic_cast<const CPacketLine*>(list_->GetAt(line));
  return r && !r->Chain().empty() && p >= r->Chain().front().index;
}

char32_t CLineCursor::ChainChar(int line, int p, int* units) const {
  *units = 0;
  auto* r = dynamic_cast<const CPacketLine*>(list_->GetAt(line));
  if (!r || p < 0 || p >= static_cast<int>(r->GetText().size())) return 0;
  const char32_t c = ChainCharAt(r->Chain(), p, units);
  // A pair cut by the end of the text is half a character.
  if (*units == 2 && p + 1 >= static_cast<int>(r->GetText().size())) *units = 1;
  return c;
}

int CLineCursor::CharSize(int line, int p) const {
  const std::string& t = list_->GetAt(line)->GetText();
  const int r = static_cast<int>(t.size());
  if (p < 0 || p >= r) return 0;
  int units = 0;
  ChainChar(line, p, &units);
  int size = units == 2 ? 2 : 1;
  if (units == 0 && p + 1 < r && !InChain(line, p + 1) && IsDBCSLeadByte(static_cast<BYTE>(t[static_cast<size_t>(p)]))) {
    size = 2;
  }
  // The marks that follow belong to the character, and so does the character after a joiner.
  for (int q = p + size; q < r;) {
    const char32_t c = ChainChar(line, q, &units);
    if (units == 0 || !IsCombiningChar(c)) break;
    q += units;
    if (c == 0x200D && q < r) {
      ChainChar(line, q, &units);
      q += units == 0 ? 1 : units;
    }
    size = q - p;
  }
  return size;
}

int CLineCursor::UnitStart(int line, int last) const {
  if (last <= 0) return 0;
  int units = 0;
  if (InChain(line, last)) {
    ChainChar(line, last - 1, &units);
    return units == 2 ? last - 1 : last;
  }
  // The byte before the last one belongs to it when an odd run of lead bytes ends there (the bytes before the run
  // end a character whatever they are).
  const std::string& t = list_->GetAt(line)->GetText();
  int j = last - 1;
  while (j >= 0 && IsDBCSLeadByte(static_cast<BYTE>(t[static_cast<size_t>(j)]))) --j;
  return (last - 1 - j) % 2 == 1 ? last - 1 : last;
}

int CLineCursor::CharStart(int line, int last) const {
  int start = UnitStart(line, last);
  int units = 0;
  while (start > 0) {
    const int before = UnitStart(line, start - 1);
    if (IsCombiningChar(ChainChar(line, start, &units)) || ChainChar(line, before, &units) == 0x200D) {
      start = before;
    } else {
      break;
    }
  }
  return start;
}

bool CLineCursor::IsSeparator(int line, int p) const {
  const CLineRecord* record = list_->GetAt(line);
  const std::string& t = record->GetText();
  const int size = CharSize(line, p);
  if (size == 0) return false;
  unsigned int c = static_cast<BYTE>(t[static_cast<size_t>(p)]);
  if (size == 2) c = c * 256 + static_cast<BYTE>(t[static_cast<size_t>(p) + 1]);
  if (c != 0 && _mbschr(reinterpret_cast<const unsigned char*>(separators_.c_str()), c)) return true;
  if (auto* packetLine = dynamic_cast<const CPacketLine*>(record)) {
    if (const CharChainEntry* e = ChainEntryAt(packetLine->Chain(), p)) {
      return wideSeparators_.find(static_cast<char16_t>(e->code)) != std::u16string::npos;
    }
  }
  return false;
}

bool CLineCursor::IsLastChar(const Step& s) const { return s.p + CharSize(s.q, s.p) >= TextLength(s.q); }

bool CLineCursor::CharEnd(Step& s) const {
  if (s.p == CNodePosition::kBlankBefore) {
    s.end = s.p;
    return HasBlankBefore(s.q);
  }
  const int size = CharSize(s.q, s.p);
  if (size == 0) return false;
  s.end = s.p + size - 1;
  return true;
}

bool CLineCursor::NextChar(Step& s) const {
  Step n = s;
  n.p = n.p == CNodePosition::kBlankBefore ? 0 : n.p + CharSize(n.q, n.p);
  if (n.p >= TextLength(n.q)) {
    int q = n.q + 1;
    const int count = list_->GetCount();
    while (q < count && TextLength(q) == 0) ++q;
    if (q >= count) return false;
    n.q = q;
    n.p = n.blanks && HasBlankBefore(q) ? CNodePosition::kBlankBefore : 0;
  }
  if (!CharEnd(n)) return false;
  s = n;
  return true;
}

bool CLineCursor::PrevChar(Step& s) const {
  Step n = s;
  if (n.p == 0 && n.blanks && HasBlankBefore(n.q)) {
    n.p = n.end = CNodePosition::kBlankBefore;
    s = n;
    return true;
  }
  if (n.p <= 0) {
    int q = n.q - 1;
    while (q >= 0 && TextLength(q) == 0) --q;
    if (q < 0) return false;
    n.q = q;
    n.p = TextLength(q);
  }
  const int old = n.p;
  n.p = CharStart(n.q, old - 1);
  n.end = old - 1;
  s = n;
  return true;
}

// ---- Words ----

bool CLineCursor::CurrentWord(Step& s) const {
  while (IsSeparator(s.q, s.p)) {
    if (!PrevChar(s)) break;
  }
  while (s.p > 0 && !IsSeparator(s.q, s.p)) PrevChar(s);
  if (IsSeparator(s.q, s.p)) {
    while (IsSeparator(s.q, s.p) && !IsLastChar(s)) NextChar(s);
  }
  const int start = s.p;
  bool moved = false, lastOk = true, passedSeparator = false;
  while (!IsLastChar(s) && !IsSeparator(s.q, s.p)) {
    lastOk = NextChar(s);
    moved = true;
  }
  while (!IsLastChar(s) && IsSeparator(s.q, s.p)) {
    lastOk = NextChar(s);
    moved = true;
    passedSeparator = true;
  }
  if (moved && lastOk && passedSeparator && !IsSeparator(s.q, s.p)) {
    PrevChar(s);
  } else {
    CharEnd(s);
  }
  s.end = std::min(s.end, TextLength(s.q) - 1);
  s.p = start;
  return true;
}

bool CLineCursor::NextWord(Step& s) const {
  while (!IsSeparator(s.q, s.p) && !IsLastChar(s)) NextChar(s);
  do {
    if (!NextChar(s)) return false;
  } while (IsSeparator(s.q, s.p));
  return CurrentWord(s);
}

bool CLineCursor::PrevWord(Step& s) const {
  if (IsSeparator(s.q, s.p)) return CurrentWord(s);
  CurrentWord(s);
  do {
    if (!PrevChar(s)) return false;
  } while (IsSeparator(s.q, s.p));
  return CurrentWord(s);
}

bool CLineCursor::Move(DAXNAVDIRECTION direction, DAXUNIT unit) {
  if (!list_ || (unit != DAXUNIT_CHARACTER && unit != DAXUNIT_WORD)) return false;
  if (unit == DAXUNIT_WORD && (direction == DAXNAV_FIRST || direction == DAXNAV_LAST)) return false;
  IDispatch* node = current_.GetNode();
  const int line = list_->FindPacket(node, 0);
  if (node) node->Release();
  if (line < 0) return false;
  Step s{line, current_.GetOffset(), 0};
  if (!CharEnd(s)) return false;

  CSettings* settings = view_ ? view_->GetSettings() : nullptr;
  separators_ = settings ? settings->GetString(StringSetting::kWordDelimiters) : std::string();

  // Every move but the next and previous character takes the blank before a line as the end of the line before
  // it; a blank ends the word before it, and a word move from one goes back to that word.
  const bool onBlank = s.p == CNodePosition::kBlankBefore;
  if (onBlank && !(unit == DAXUNIT_CHARACTER && direction != DAXNAV_FIRST && direction != DAXNAV_LAST)) {
    PrevChar(s);
    if (direction == DAXNAV_PREVIOUS) direction = DAXNAV_CURRENT;
  }
  s.blanks = unit == DAXUNIT_CHARACTER && (direction == DAXNAV_NEXT || direction == DAXNAV_PREVIOUS);

  bool ok = false;
  if (unit == DAXUNIT_CHARACTER) {
    switch (direction) {
      case DAXNAV_CURRENT: ok = true; break;
      case DAXNAV_NEXT: ok = NextChar(s); break;
      case DAXNAV_PREVIOUS: ok = PrevChar(s); break;
      case DAXNAV_FIRST: ok = CurrentWord(s) && CharEnd(s); break;
      case DAXNAV_LAST: {
        ok = CurrentWord(s);
        const int wordEnd = s.end;
        const int wordLine = s.q;
        if (ok) CharEnd(s);
        while (ok && s.end < wordEnd) ok = NextChar(s) && s.q == wordLine;
        break;
      }
      default: break;
    }
  } else {
    switch (direction) {
      case DAXNAV_PREVIOUS: ok = PrevWord(s); break;
      case DAXNAV_CURRENT: ok = CurrentWord(s); break;
      case DAXNAV_NEXT: ok = NextWord(s); break;
      default: break;
    }
  }
  if (!ok) return false;

  for (int i = 0; i < list_->GetCount(); ++i) {
    list_->GetAt(i)->start = 0;
    list_->GetAt(i)->length = 0;
  }
  CLineRecord* result = list_->GetAt(s.q);
  result->start = s.p;
  result->length = s.end - s.p + 1;
  lock_ = false;
  MoveTo(LinePosition(result, result->start), kNoNotify | kNoCheck);
  for (ILineListOutput* output : observers_) output->SetLines(list_);
  return true;
}
