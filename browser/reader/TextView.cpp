#include "browser/reader/TextView.h"

#include <algorithm>
#include <cstring>

#include "browser/reader/SettingsMenu.h"
#include "com/com.h"
#include "speech_services/dictionary/EntityTable.h"
#include "speech_services/lines/LineList.h"
#include "speech_services/lines/LineRecord.h"
#include "speech_services/lines/NodePosition.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechEngine.h"
#include "speech_services/speech/SpeechManager.h"
#include "win/display.h"
#include "win/language.h"
#include "win/text.h"
#include "zelres/StringIds.h"

IMPLEMENT_DYNCREATE(CTextView, CRichEditView)

BEGIN_MESSAGE_MAP(CTextView, CRichEditView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_TIMER()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONUP()
  ON_COMMAND(57607, CollectForPrint)  // the class library's print commands
  ON_COMMAND(57608, CollectForPrint)
END_MESSAGE_MAP()

namespace {

// The settings a render reads, read once for the whole list.
constexpr int kLanguageNone = 0;
constexpr int kLanguageNeutral = 127;
// The attributes that choose a display class, in class order.
constexpr HRESULT (STDMETHODCALLTYPE IDaxPacketAttributes::*kClassAttribute[])(LONG*) = {
    &IDaxPacketAttributes::get_SearchResult, &IDaxPacketAttributes::get_VisitedLink, &IDaxPacketAttributes::get_Link,
    &IDaxPacketAttributes::get_ListItem,     &IDaxPacketAttributes::get_Header,      &IDaxPacketAttributes::get_MetaText,
};
constexpr int kClassCount = 6;
// The longest paragraph the view shows: a line that would make a paragraph longer begins a new one. The control
// lays a paragraph out again, and finds the caret in it, at every insertion into it, so a page of one paragraph
// of megabytes would hold the window for minutes.
constexpr size_t kLongestParagraph = 8192;

// Turns blanks into line breaks where the paragraph runs past kLongestParagraph bytes (`run`: its bytes before
// the text); a blank and a line break are one byte and one position of the control alike.
void BreakLongParagraph(std::string* text, size_t run) {
  for (char& c : *text) {
    if (c == '\n') {
      run = 0;
    } else if (run >= kLongestParagraph && (c == ' ' || c == '\t')) {
      c = '\n';
      run = 0;
    } else {
      ++run;
    }
  }
}

// The characters of a plain-text stream, handed to the control in blocks.
struct TextSource {
  const std::string* text;
  size_t read;
};

DWORD CALLBACK FeedText(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb) {
  auto* source = reinterpret_cast<TextSource*>(cookie);
  const size_t left = source->text->size() - source->read;
  const size_t n = std::min(left, static_cast<size_t>(std::max<LONG>(cb, 0)));
  if (n) std::memcpy(buffer, source->text->data() + source->read, n);
  source->read += n;
  *pcb = static_cast<LONG>(n);
  return 0;
}

// The node of a line (with a reference), or null.
IDispatch* NodeOfLine(const CPacketLine* line) {
  IDispatch* node = nullptr;
  if (line && line->Packet() && FAILED(line->Packet()->get_Node(&node))) node = nullptr;
  return node;
}

// The display class the attributes choose (those drawn as normal text skipped).
DisplayClass ClassOf(IDaxPacketAttributes* attributes, const bool* asNormal) {
  if (!attributes) return DisplayClass::kNormalText;
  for (int i = 0; i < kClassCount; ++i) {
    LONG on = 0;
    if (SUCCEEDED((attributes->*kClassAttribute[i])(&on)) && on && !asNormal[i]) return static_cast<DisplayClass>(i);
  }
  return DisplayClass::kNormalText;
}

bool SaysItem(IDaxPacketAttributes* attributes) {
  LONG item = 0;
  return attributes && SUCCEEDED(attributes->get_Item(&item)) && item;
}

}  // namespace

CTextView::CTextView() = default;

CTextView::~CTextView() {
  delete settingsMenu_;  // the spoken settings menu left open goes with the view
  EmptyEntries();
  if (lastNode_) lastNode_->Release();
  if (lastAttributes_) lastAttributes_->Release();
}

// ---- Parts and first update ----

void CTextView::TakeParts() {
  if (!frame_) {
    for (CWnd* w = GetParent(); w && !frame_; w = w->GetParent()) frame_ = dynamic_cast<IReaderFrame*>(w);
  }
  if (!frame_) return;
  const ReaderParts parts = frame_->GetReaderParts();
  if (!settings_) settings_ = parts.settings;
  if (!browser_) browser_ = parts.browser;
  if (!pageReader_) pageReader_ = parts.pageReader;
  if (!cursor_) cursor_ = parts.cursor;
  if (!announcer_) announcer_ = parts.announcer;
  if (!speechManager_) speechManager_ = parts.speechManager;
  if (!graphicsView_) graphicsView_ = parts.graphicsView;
  if (!history_) history_ = parts.history;
  if (!voices_ && speechManager_) voices_ = speechManager_->Engine();
}

int CTextView::OnCreate(LPCREATESTRUCT cs) {
  if (CRichEditView::OnCreate(cs) == -1) return -1;
  contextMenu_.CreatePopupMenu();
  GetRichEditCtrl().LimitText(0x7FFFFFFE);  // a page's text has no length limit
  return 0;
}

void CTextView::OnDestroy() {
  contextMenu_.DestroyMenu();
  CRichEditView::OnDestroy();
}

void CTextView::OnInitialUpdate() {
  CRichEditView::OnInitialUpdate();
  TakeParts();
  GetRichEditCtrl().SetReadOnly(TRUE);
  ApplyColors();
  if (!entityTable_) entityTable_ = &CEntityTable::Shared();
  m_rectMargin = CRect(kPrintMargin, kPrintMargin, kPrintMargin, kPrintMargin);
  ::ShowCaret(m_hWnd);
}

CSettings* CTextView::GetSettings() { return settings_; }

IDaxBrowser* CTextView::GetBrowser() { return browser_; }

void CTextView::PostKey(UINT message, WPARAM key, LPARAM data) { ::PostMessageA(m_hWnd, message, key, data); }

void CTextView::SelectAll() { GetRichEditCtrl().SetSel(0, -1); }

void CTextView::DropLines() { currentList_.Set(nullptr); }

// ---- Entries ----

IUnknown* CTextView::Identity(IDispatch* node) {
  if (!node) return nullptr;
  IUnknown* unknown = nullptr;
  if (FAILED(node->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown))) || !unknown) return nullptr;
  unknown->Release();  // the node keeps the object alive
  return unknown;
}

void CTextView::EmptyEntries() {
  for (NodeEntry& e : nodes_)
    if (e.node) e.node->Release();
  nodes_.clear();
  lineEnds_.clear();
  lineStarts_.clear();
  expansion_.clear();
  if (currentNode_) currentNode_->Release();
  currentNode_ = nullptr;
  currentIdentity_ = nullptr;
  currentNodeStart_ = -1;
  currentByteStart_ = -1;
  searchIndex_ = 0;
}

IDispatch* CTextView::GetNodeAt(int entry) const {
  return entry >= 0 && entry < GetNodeCount() ? nodes_[static_cast<size_t>(entry)].node : nullptr;
}

int CTextView::GetNodeStart(int entry) const {
  return entry >= 0 && entry < GetNodeCount() ? nodes_[static_cast<size_t>(entry)].start : -1;
}

int CTextView::EntryOf(int position) const {
  const auto after = std::upper_bound(nodes_.begin(), nodes_.end(), position,
                                      [](int p, const NodeEntry& e) { return p < e.start; });
  return static_cast<int>(after - nodes_.begin()) - 1;
}

int CTextView::LineOf(int position) const {
  if (lineEnds_.empty()) return -1;
  const auto at = std::lower_bound(lineEnds_.begin(), lineEnds_.end(), position);
  return at == lineEnds_.end() ? static_cast<int>(lineEnds_.size()) - 1 : static_cast<int>(at - lineEnds_.begin());
}

int CTextView::LineStart(int line) const {
  return line >= 0 && line < static_cast<int>(lineStarts_.size()) ? lineStarts_[static_cast<size_t>(line)] : -1;
}

// ---- Display text ----

std::string CTextView::BuildText(const CPacketLine& line, int* start, int* length, IDispatch* node) {
  const std::string& source = line.GetText();
  const uintptr_t key = reinterpret_cast<uintptr_t>(Identity(node));
  const int firstStart = *start;
  const int firstEnd = *start + std::max(*length, 0);
  std::string out;
  out.reserve(source.size() + 8);
  size_t copied = 0;
  const bool utf8 = GetACP() == CP_UTF8;
  size_t pairEnd = SIZE_MAX;  // the second half of the surrogate pair shown last
  for (const CharChainEntry& c : line.Chain()) {
    const size_t at = c.index;
    if (at >= source.size() || at < copied) continue;
    out.append(source, copied, at - copied);
    std::string first, second, shown;
    int units = 0;
    const char32_t code = ChainCharAt(line.Chain(), c.index, &units);
    if (at == pairEnd) {
      // Shown with the first half: it takes no place of its own.
    } else {
      if (!entityTable_) entityTable_ = &CEntityTable::Shared();
      entityTable_->Lookup(static_cast<int>(code), &first, &second);
      std::u16string wide(1, static_cast<char16_t>(c.code));
      if (units == 2 && at + 1 < source.size()) {
        wide.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        pairEnd = at + 1;
      }
      if (!second.empty())
        shown = second;
      else if (c.code < 256 && !utf8)
        shown.assign(1, static_cast<char>(c.code));
      else if (!first.empty() && c.code >= 256)
        shown = first;
      else
        shown = zelora::win::WideToAnsi(wide);
      if (shown.empty()) shown = "?";
    }
    const int grow = static_cast<int>(shown.size()) - 1;
    if (static_cast<int>(at) < firstStart)
      *start += grow;
    else if (static_cast<int>(at) < firstEnd)
      *length += grow;
    // One entry per character: a node shown in two lines of a list is not counted twice.
    expansion_.try_emplace({key, static_cast<uint32_t>(c.index)}, static_cast<uint32_t>(shown.size()));
    out += shown;
    copied = at + 1;
  }
  out.append(source, std::min(copied, source.size()), std::string::npos);
  return out;
}

int CTextView::ExpansionBefore(const CNodePosition& position, int* width) const {
  *width = 0;
  if (expansion_.empty()) return 0;
  IDispatch* node = position.GetNode();
  const uintptr_t key = reinterpret_cast<uintptr_t>(Identity(node));
  if (node) node->Release();
  const uint32_t offset = static_cast<uint32_t>(position.GetOffsetInText());
  int extra = 0;
  for (auto i = expansion_.lower_bound({key, 0}); i != expansion_.end() && i->first.first == key; ++i) {
    const uint32_t at = i->first.second, shown = i->second;
    if (at > offset) break;
    if (at < offset)
      extra += static_cast<int>(shown) - 1;
    else
      *width = static_cast<int>(shown);
  }
  return extra;
}

// ---- Character formats ----

void CTextView::ReadRenderSettings() {
  snapshot_ = RenderSettings();
  if (!settings_) return;
  snapshot_.stamp = static_cast<DWORD>(settings_->GetInt(IntSetting::kChangeStamp));
  snapshot_.systemColours = settings_->GetBool(BoolSetting::kSystemColours) != 0;
  snapshot_.unknownNotice = settings_->GetBool(BoolSetting::kSkipUnspeakableLines) != 0;
  snapshot_.languageOverride = settings_->GetInt(IntSetting::kCurrentLanguage);
  snapshot_.readingMode = settings_->GetInt(IntSetting::kReadingMode);
  for (int i = 0; i < kClassCount; ++i)
    snapshot_.asNormal[i] = ClassShownAsNormal(settings_, static_cast<DisplayClass>(i));
  snapshot_.hasSystemFormat = snapshot_.systemColours && SystemCharFormat(&snapshot_.systemFormat);
  classBuilt_ = 0;  // the class formats are read again for every list: settings change in memory too
}

void CTextView::ApplyCharFormats(IDaxPacketAttributes* attributes) {
  ReadRenderSettings();
  ApplyFormatOf(attributes);
}

bool CTextView::FormatFor(IDaxPacketAttributes* attributes) {
  bool rebuilt = false;
  if (snapshot_.hasSystemFormat) {
    cachedFormat_ = snapshot_.systemFormat;
    rebuilt = true;
  } else if (!(formatCached_ && attributes == lastAttributes_ && snapshot_.stamp == cachedStamp_)) {
    const DisplayClass c = ClassOf(attributes, snapshot_.asNormal);
    const int bit = 1 << static_cast<int>(c);
    if (!(classBuilt_ & bit) && settings_) {
      ClassCharFormat(settings_, c, &classFormats_[static_cast<int>(c)]);
      classBuilt_ |= bit;
    }
    cachedFormat_ = classFormats_[static_cast<int>(c)];
    rebuilt = true;
  }
  if (rebuilt) {
    formatCached_ = true;
    cachedStamp_ = snapshot_.stamp;
    if (attributes) attributes->AddRef();
    if (lastAttributes_) lastAttributes_->Release();
    lastAttributes_ = attributes;
  }
  cachedFormat_.cbSize = sizeof cachedFormat_;
  cachedFormat_.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_COLOR | CFM_FACE;
  return formatCached_ && settings_;
}

void CTextView::ApplyFormatOf(IDaxPacketAttributes* attributes) {
  if (FormatFor(attributes)) GetRichEditCtrl().SetSelectionCharFormat(cachedFormat_);
}

void CTextView::ApplyColors() {
  TakeParts();
  if (!settings_ || !m_hWnd) return;
  formatCached_ = false;
  ReadRenderSettings();
  CRichEditCtrl& edit = GetRichEditCtrl();
  LockUpdates(/*lock=*/true);
  CHARRANGE kept{};
  edit.GetSel(kept);
  if (snapshot_.systemColours) {
    edit.SetBackgroundColor(TRUE, 0);
  } else {
    const auto byte = [&](IntSetting id) { return static_cast<COLORREF>(settings_->GetInt(id) & 0xFF); };
    edit.SetBackgroundColor(FALSE, byte(IntSetting::kBackgroundRed) | byte(IntSetting::kBackgroundRed + 1) << 8 |
                                       byte(IntSetting::kBackgroundRed + 2) << 16);
  }
  bool allNormal = true;
  for (bool b : snapshot_.asNormal) allNormal = allNormal && b;
  CLineList* const shown = currentList_.Get();
  if (!shown || snapshot_.systemColours || allNormal) {
    edit.SetSel(0, -1);
    ApplyFormatOf(nullptr);
  } else {
    int from = 0;
    const int count = std::min(shown->GetCount(), static_cast<int>(lineEnds_.size()));
    for (int i = 0; i < count; ++i) {
      const int to = lineEnds_[static_cast<size_t>(i)];
      auto* line = dynamic_cast<CPacketLine*>(shown->GetAt(i));
      IDaxPacketAttributes* attributes = line ? line->GetAttributes() : nullptr;
      edit.SetSel(from, to);
      ApplyFormatOf(attributes);
      if (attributes) attributes->Release();
      from = to;
    }
  }
  edit.SetSel(kept);
  LockUpdates(/*lock=*/false);
  Invalidate();
  UpdateWindow();
}

// ---- Rendering ----

void CTextView::LockUpdates(bool lock) { LockWindowUpdate(lock ? m_hWnd : nullptr); }

bool CTextView::IsUnknownLanguage(int language) {
  if (!snapshot_.unknownNotice) return false;
  if (language == kLanguageNone || language == kLanguageNeutral) return true;
  return voices_ && voices_->VoiceForLanguage(static_cast<LANGID>(language)) == 0;
}

int CTextView::ControlCharsOf(const std::string& text) {
  int crlf = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++crlf;
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  const int chars = plain ? static_cast<int>(text.size()) : static_cast<int>(zelora::win::AnsiToWide(text).size());
  if (chars != static_cast<int>(text.size())) singleByte_ = false;
  return chars - crlf;
}

void CTextView::AppendText(const std::string& text, IDaxPacketAttributes* attributes) {
  // Consecutive lines of one format go to the control as one run.
  const bool formatted = FormatFor(attributes);
  if (!pending_.empty() && (formatted != pendingFormatted_ ||
                            (formatted && std::memcmp(&cachedFormat_, &pendingFormat_, sizeof cachedFormat_) != 0)))
    FlushPending();
  pendingFormatted_ = formatted;
  if (formatted) pendingFormat_ = cachedFormat_;
  pending_ += text;
  controlLength_ += ControlCharsOf(text);
  shownText_ += CString(text);
  const size_t lastBreak = text.rfind('\n');
  paragraphBytes_ = lastBreak == std::string::npos ? paragraphBytes_ + text.size() : text.size() - lastBreak - 1;
}

void CTextView::FlushPending() {
  if (pending_.empty()) return;
  CRichEditCtrl& edit = GetRichEditCtrl();
  edit.SetSel(shownControlEnd_, shownControlEnd_);
  if (pendingFormatted_) edit.SetSelectionCharFormat(pendingFormat_);
  TextSource source{&pending_, 0};
  EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&source), 0, FeedText};
  edit.StreamIn(SF_TEXT | SFF_SELECTION, es);
  long from = 0, end = 0;
  edit.GetSel(from, end);
  shownControlEnd_ = static_cast<int>(end);
  if (shownControlEnd_ != controlLength_) {  // the control counted otherwise: its count holds
    singleByte_ = false;
    controlLength_ = shownControlEnd_;
  }
  pending_.clear();
}

void CTextView::RenderLine(CLineRecord* record, RenderKind kind, bool first, long* initial) {
  auto* line = dynamic_cast<CPacketLine*>(record);
  IDaxPacketAttributes* attributes = line ? line->GetAttributes() : nullptr;
  IDispatch* node = NodeOfLine(line);
  int start = record->start, length = record->length;
  std::string text = line && !line->Chain().empty() ? BuildText(*line, &start, &length, node) : record->GetText();
  if (kind == RenderKind::kDocument) {
    // A collected range shows only its part of the line.
    const size_t from = static_cast<size_t>(std::clamp(start, 0, static_cast<int>(text.size())));
    text = text.substr(from, static_cast<size_t>(std::max(length, 0)));
  }
  int language = snapshot_.languageOverride;
  if (!language) language = record->language;
  if (!language) language = GetUserDefaultLangID();
  if (IsUnknownLanguage(language)) text = "[ " + LoadResString(StringId::kLanguageCannotBeSpoken) + " ]";
  std::string prefix;
  if (SaysItem(attributes) &&
      (kind == RenderKind::kAppend || (kind == RenderKind::kSetLines && !first) ||
       (kind == RenderKind::kDocument && !shownText_.IsEmpty())))
    prefix = "\n";
  else if (line && line->FollowsBlank() && !shownText_.IsEmpty() && !CPacketLine::IsBlank(shownText_.Str().back()) &&
           (text.empty() || !CPacketLine::IsBlank(text.front())))
    prefix = " ";
  // A line joined to a paragraph that is long already, with no blank between, begins a paragraph of its own.
  if (prefix.empty() && !shownText_.IsEmpty() && paragraphBytes_ >= kLongestParagraph) prefix = "\n";
  const int lineByteStart = shownText_.GetLength() + static_cast<int>(prefix.size());
  const int lineStart = controlLength_ + static_cast<int>(prefix.size());
  IUnknown* identity = Identity(node);
  if (node && ((kind == RenderKind::kSetLines && first) || identity != lastIdentity_)) {
    node->AddRef();
    nodes_.push_back(NodeEntry{node, identity, lineStart, lineByteStart});
  }
  if (node != lastNode_) {
    if (node) node->AddRef();
    if (lastNode_) lastNode_->Release();
    lastNode_ = node;
  }
  lastIdentity_ = identity;
  if (kind == RenderKind::kSetLines && first && node) {
    node->AddRef();
    if (currentNode_) currentNode_->Release();
    currentNode_ = node;
    currentIdentity_ = identity;
    currentNodeStart_ = 0;
    currentByteStart_ = 0;
  }
  if (kind == RenderKind::kSetLines) {
    if (*initial < 0 && length != 0) *initial = lineStart + start;  // converted below when text is wide
    if (snapshot_.readingMode == 3) {
      if (length == 1) mode3Width_[0] = 1;
      if (length == 2) mode3Width_[1] = 1;
      if (length == 0) mode3Width_[2] = 1;
    }
  }
  std::string shown = prefix + text;
  BreakLongParagraph(&shown, paragraphBytes_);
  AppendText(shown, attributes);
  if (kind != RenderKind::kDocument) {
    lineEnds_.push_back(controlLength_);
    lineStarts_.push_back(lineStart);
    lineByteStarts_.push_back(lineByteStart);
  }
  if (node) node->Release();
  if (attributes) attributes->Release();
}

void CTextView::RenderLines(CLineList* lines, RenderKind kind, long* initial) {
  if (!lines) return;
  for (int i = 0; i < lines->GetCount(); ++i) {
    const int before = controlLength_;
    const int beforeBytes = shownText_.GetLength();
    const long initialBefore = *initial;
    RenderLine(lines->GetAt(i), kind, i == 0, initial);
    // The initial selection was found in this line: count its offset in control positions.
    if (initialBefore < 0 && *initial >= 0 && !singleByte_) {
      const int byteOffset = static_cast<int>(*initial) - before;
      *initial = before + ControlChars(beforeBytes, beforeBytes + byteOffset);
    }
  }
  FlushPending();
}

void CTextView::EmptyControl() {
  CRichEditCtrl& edit = GetRichEditCtrl();
  edit.SetSel(0, -1);
  edit.ReplaceSel("");
  shownText_.Empty();
  paragraphBytes_ = 0;
  pending_.clear();
  shownControlEnd_ = 0;
  controlLength_ = 0;
  singleByte_ = true;
  lineByteStarts_.clear();
}

void CTextView::SetLines(CLineList* lines) {
  hasLines_ = 1;
  currentList_.Set(lines);
  EmptyEntries();
  if (m_hWnd) LockUpdates(/*lock=*/true);  // the old text leaves and the new arrives in one update
  EmptyControl();
  mode3Width_[0] = mode3Width_[1] = mode3Width_[2] = 0;
  firstRender_ = 1;
  if (!m_hWnd) return;
  ReadRenderSettings();
  long initial = -1;
  RenderLines(lines, RenderKind::kSetLines, &initial);
  GetRichEditCtrl().SetSel(std::max(initial, 0L), std::max(initial, 0L));
  LockUpdates(/*lock=*/false);
  Invalidate();
  UpdateWindow();
}

void CTextView::AppendBatch(CLineList* lines, RenderKind kind) {
  if (!m_hWnd) return;
  ReadRenderSettings();
  CRichEditCtrl& edit = GetRichEditCtrl();
  if (firstRender_)
    LockUpdates(/*lock=*/true);
  else
    SendMessage(WM_SETREDRAW, FALSE, 0);
  CHARRANGE kept{};
  edit.GetSel(kept);
  long initial = 0;
  RenderLines(lines, kind, &initial);
  bool locked = firstRender_ != 0;
  if (firstRender_ && edit.GetFirstVisibleLine() > 0) {
    LockUpdates(/*lock=*/false);
    locked = false;
    firstRender_ = 0;
  }
  edit.SetSel(kept);
  if (locked) {
    LockUpdates(/*lock=*/false);
    Invalidate();
    UpdateWindow();
  } else {
    SendMessage(WM_SETREDRAW, TRUE, 0);
    Invalidate();
  }
}

void CTextView::AppendLines(CLineList* lines) {
  mode3Width_[0] = mode3Width_[1] = mode3Width_[2] = 0;
  AppendBatch(lines, RenderKind::kAppend);
}

void CTextView::RenderDocument(CLineList* lines) {
  AppendBatch(lines, RenderKind::kDocument);
  readingStarted_ = 1;
}

void CTextView::Clear() {
  EmptyEntries();
  if (m_hWnd) EmptyControl();
  mode3Width_[0] = mode3Width_[1] = mode3Width_[2] = 0;
  firstRender_ = 1;
}

void CTextView::Stop() { expansion_.clear(); }

// ---- The reading position ----

int CTextView::ControlChars(int fromByte, int toByte) const {
  const int length = shownText_.GetLength();
  fromByte = std::clamp(fromByte, 0, length);
  toByte = std::clamp(toByte, fromByte, length);
  if (singleByte_) return toByte - fromByte;
  const std::string_view bytes(shownText_.GetString() + fromByte, static_cast<size_t>(toByte - fromByte));
  return static_cast<int>(zelora::win::AnsiToWide(bytes).size());
}

int CTextView::CharBytes(int at) const {
  const std::string& s = shownText_.Str();
  if (at + 1 < static_cast<int>(s.size()) && IsDBCSLeadByte(static_cast<BYTE>(s[static_cast<size_t>(at)]))) return 2;
  return 1;
}

bool CTextView::IsDelimiter(int at, const std::string& delimiters) const {
  const std::string& s = shownText_.Str();
  const int n = CharBytes(at);
  for (size_t i = 0; i < delimiters.size();) {
    const size_t m = i + 1 < delimiters.size() && IsDBCSLeadByte(static_cast<BYTE>(delimiters[i])) ? 2 : 1;
    if (static_cast<int>(m) == n && s.compare(static_cast<size_t>(at), m, delimiters, i, m) == 0) return true;
    i += m;
  }
  return false;
}

bool CTextView::FindCurrentNode(IUnknown* identity) {
  if (identity == currentIdentity_ && currentNode_) return true;
  const size_t count = nodes_.size();
  if (searchIndex_ >= count) searchIndex_ = 0;
  for (size_t k = 0; k < count; ++k) {
    const size_t i = (searchIndex_ + k) % count;  // resumes where the last search stopped, and wraps once
    if (nodes_[i].identity != identity) continue;
    NodeEntry& e = nodes_[i];
    e.node->AddRef();
    if (currentNode_) currentNode_->Release();
    currentNode_ = e.node;
    currentIdentity_ = e.identity;
    currentNodeStart_ = e.start;
    currentByteStart_ = e.byteStart;
    searchIndex_ = i;
    return true;
  }
  searchIndex_ = 0;
  return false;
}

void CTextView::SetPosition(CNodePosition position) {
  int width = 0;
  const int extra = ExpansionBefore(position, &width);
  if (!settings_ || !settings_->GetBool(BoolSetting::kHighlighting) || !m_hWnd) return;
  int offset = position.GetOffset();
  if (extra > 0) offset += extra;
  IDispatch* node = position.GetNode();
  IUnknown* identity = Identity(node);
  if (node) node->Release();
  if (!identity || !FindCurrentNode(identity)) return;
  const int length = shownText_.GetLength();
  if (!hasLines_ || currentNodeStart_ < 0 || currentNodeStart_ > controlLength_) return;
  // The blank before a line is the one shown in front of it.
  const bool onBlank = offset == CNodePosition::kBlankBefore && currentByteStart_ > 0 && currentNodeStart_ > 0 &&
                       CPacketLine::IsBlank(shownText_.Str()[static_cast<size_t>(currentByteStart_ - 1)]);
  if (offset < 0 && !onBlank) return;
  if (onBlank) width = 0;
  const int pb = currentByteStart_ + offset;
  if (pb > length) return;
  const int p = onBlank ? currentNodeStart_ - 1 : currentNodeStart_ + ControlChars(currentByteStart_, pb);
  CRichEditCtrl& edit = GetRichEditCtrl();
  const int mode = settings_->GetInt(IntSetting::kReadingMode);
  // The character at p as shown: its display text (a special character) or its own one or two bytes.
  const int first = pb < length ? pb + std::max(CharBytes(pb), width) : pb;
  int endByte;
  if (mode == 1) {
    edit.SetSel(p, p);
    ::ShowCaret(m_hWnd);
    return;
  } else if (mode3Width_[0]) {
    endByte = first;
  } else if (mode3Width_[1]) {
    endByte = first < length ? first + CharBytes(first) : first;
  } else {
    const std::string delimiters = settings_->GetString(StringSetting::kWordDelimiters);
    int q = first;
    while (q < length && !IsDelimiter(q, delimiters)) q += CharBytes(q);
    while (q < length && IsDelimiter(q, delimiters)) q += CharBytes(q);
    endByte = q;
  }
  endByte = std::min(endByte, length);
  const int end = p + ControlChars(pb, endByte);
  // The anchor at the end, the caret at p.
  CHARRANGE r{static_cast<LONG>(end), static_cast<LONG>(p)};
  edit.SetSel(r);
  // Ends on two lines of the control: they are drawn at two heights.
  if (end != p && edit.PosFromChar(static_cast<UINT>(p)).y != edit.PosFromChar(static_cast<UINT>(end)).y)
    edit.LineScroll(1);
  ::ShowCaret(m_hWnd);
}

// ---- Messages ----

LRESULT CTextView::OnGetTextLength(WPARAM, LPARAM) { return static_cast<LRESULT>(shownText_.GetLength()); }

void CTextView::OnSize(UINT, int, int cy) {
  Default();
  TakeParts();
  ReaderPaneSizing* sizing = frame_ ? frame_->GetPaneSizing() : nullptr;
  if (!sizing || sizing->layoutPending || !settings_) return;
  if (settings_->GetBool(BoolSetting::kTextPaneShown)) {
    ReaderPaneFlags& text = sizing->text;
    if (text.recording != 2 && cy != 0 && !(text.usePrevious && text.sizeRecorded)) {
      settings_->SetInt(IntSetting::kPreviousTextHeight, settings_->GetInt(IntSetting::kTextHeight));
      settings_->SetInt(IntSetting::kTextHeight, cy);
      text.usePrevious = true;
      text.recording = 2;
    }
    text.sizeRecorded = false;
  }
  settings_->Save();
}

LRESULT CTextView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (ReaderPaneSizing* sizing = frame_ ? frame_->GetPaneSizing() : nullptr) {
    if (sizing->userSizing || sizing->maximised || sizing->restoredAfterMaximised)
      sizing->text.recording = 2;
    else if (sizing->text.recording != 2)
      sizing->text.recording = 0;
  }
  return CRichEditView::WindowProc(message, wParam, lParam);
}

void CTextView::OnSetFocus(CWnd*) {
  Default();
  if (frame_) frame_->AnnounceActivePane();
}

void CTextView::OnKillFocus(CWnd*) {
  Default();
  firstClickDone_ = 0;
}
