// The text view's commands: selection, line reading, help, forms, print, save and the mouse.
//
// Choices:
// - A range names its lines by the shown text (the line whose range holds an offset) and its offsets inside a
//   line count from that line's own first character; the inclusive end offset is taken as it stands.
// - A range whose last character falls before its start reads nothing and answers -1.
// - Storing the page's form asks first, naming the engine, and replaces an engine of the same name only after
//   a second yes; the name is cut to 119 bytes and the definition to 19999 (control characters dropped, the
//   definition's line feeds kept). A refused question or a failed registry write answers 0.
// - Save As proposes a file name that passes MakeFileName, opens in the documents folder with the overwrite
//   prompt, and writes a temporary file in the chosen folder that replaces the chosen file only when the whole
//   text was written; a failed write says so and leaves the old file as it was.
// - F1 and F2 open only the help and test pages of the program folder, at the anchors of the element's class.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "browser/reader/Announcer.h"
#include "browser/reader/Favorites.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/PageSummary.h"
#include "browser/reader/TextView.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "mfc/CommonDialogs.h"
#include "speech_services/settings/FindCharIndex.h"
#include "speech_services/lines/LineList.h"
#include "speech_services/lines/LineRecord.h"
#include "speech_services/lines/NodePosition.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "win/files.h"
#include "win/keys.h"
#include "win/registry.h"
#include "win/text.h"
#include "zelres/StringIds.h"

using zelora::com::ComPtr;

namespace {

// The component's results that the collections speak.
constexpr int kCmdErrNoDocument = DAXERR_NoDocument;
constexpr int kCmdErrEmptyRange = DAXERR_EmptyRange;
// The frame's command that shows the element's context menu.
constexpr UINT kCmdContextMenu = 1048;
// The events a clicked element may run.
constexpr LONG kCmdClickEvents = 1052;
// Search engines.
constexpr const char* kCmdEnginesKey = "Software\\Orv\\Zelora 3.04\\Engines";
constexpr size_t kCmdEngineNameMax = 119;
constexpr size_t kCmdEngineStringMax = 19999;

// The byte offset in `text` (multibyte) of the character at control position `position` (a character of the
// control is one character of the text, single- or double-byte); the text's length when beyond it.
size_t CommandsByteOfPosition(const CString& text, int position) {
  const std::string& s = text.Str();
  size_t at = 0;
  for (int n = 0; n < position && at < s.size(); ++n)
    at += (at + 1 < s.size() && IsDBCSLeadByte(static_cast<BYTE>(s[at]))) ? 2 : 1;
  return std::min(at, s.size());
}

// The character code at a byte offset of a multibyte text (a double-byte character as lead * 256 + trail).
unsigned CommandsCharCode(const std::string& s, size_t at, size_t* size) {
  const unsigned lead = static_cast<BYTE>(s[at]);
  if (at + 1 < s.size() && IsDBCSLeadByte(static_cast<BYTE>(lead))) {
    *size = 2;
    return lead * 256 + static_cast<BYTE>(s[at + 1]);
  }
  *size = 1;
  return lead;
}

// A page line's packet text (empty when it has none).
std::u16string CommandsPacketText(const CLineRecord* line) {
  auto* packetLine = dynamic_cast<const CPacketLine*>(line);
  if (!packetLine || !packetLine->Packet()) return {};
  BSTR raw = nullptr;
  packetLine->Packet()->get_Text(&raw);
  std::u16string text(zelora::com::BstrView(raw));
  if (raw) SysFreeString(raw);
  return text;
}

// Characters of a line's text: its packet text's, or its own text's bytes for a line without a packet.
int CommandsLineChars(const CLineRecord* line) {
  if (dynamic_cast<const CPacketLine*>(line)) return static_cast<int>(CommandsPacketText(line).size());
  return static_cast<int>(line->GetText().size());
}

// The bytes that the first `chars` characters of a line's packet text take in the line's multibyte text:
// converted up to the first character the text could not hold, one byte each after it.
int CommandsLineByte(const CLineRecord* line, int chars) {
  if (!dynamic_cast<const CPacketLine*>(line)) return chars;
  const std::u16string wide = CommandsPacketText(line);
  const size_t n = static_cast<size_t>(std::clamp(chars, 0, static_cast<int>(wide.size())));
  size_t split = 0;
  while (split < wide.size() && wide[split] < CPacketLine::FirstChainedCode()) ++split;
  if (n <= split) return static_cast<int>(zelora::win::WideToAnsi(std::u16string_view(wide).substr(0, n)).size());
  return static_cast<int>(line->GetText().size() - (wide.size() - n));
}

// Writes a line's range (start and length in characters of its packet text) into the packet and, as bytes,
// into the line record.
void CommandsSetLineRange(CLineRecord* line, int start, int length) {
  if (auto* packetLine = dynamic_cast<CPacketLine*>(line); packetLine && packetLine->Packet()) {
    packetLine->Packet()->put_Start(start);
    packetLine->Packet()->put_Length(length);
  }
  const int byteStart = CommandsLineByte(line, start);
  line->start = byteStart;
  line->length = CommandsLineByte(line, start + length) - byteStart;
}

// The node of a line's packet, with a reference (null when it has none).
ComPtr<IDispatch> CommandsLineNode(const CLineRecord* line) {
  ComPtr<IDispatch> node;
  if (auto* packetLine = dynamic_cast<const CPacketLine*>(line); packetLine && packetLine->Packet())
    packetLine->Packet()->get_Node(node.Out());
  return node;
}

// Whether a line's packet attributes say Item (or Link); false when they cannot be read.
bool CommandsLineSays(const CLineRecord* line, bool link) {
  auto* packetLine = dynamic_cast<const CPacketLine*>(line);
  if (!packetLine) return false;
  ComPtr<IDaxPacketAttributes> attributes;
  attributes.Attach(packetLine->GetAttributes());
  LONG value = 0;
  if (!attributes || FAILED(link ? attributes->get_Link(&value) : attributes->get_Item(&value))) return false;
  return value != 0;
}

// Keeps the characters a name or definition may hold: no control characters (line feeds kept where they
// separate fields), cut to `max` bytes without splitting a double-byte character.
std::string CommandsCleanText(const std::string& text, size_t max, bool keepLineFeeds) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t size = 1;
    const unsigned c = CommandsCharCode(text, at, &size);
    const bool control = size == 1 && (c < 0x20 || c == 0x7F) && !(keepLineFeeds && c == '\n');
    if (!control) {
      if (out.size() + size > max) break;
      out.append(text, at, size);
    }
    at += size;
  }
  return out;
}

std::string CommandsFormat(UINT id, const std::string& argument) {
  return FormatResText(LoadResString(id), {argument});
}

// A REG_SZ value with its terminator; false when it could not be written.
bool CommandsSetString(HKEY key, const char* name, const std::string& text) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

struct CommandsSaveFile {
  FILE* file = nullptr;
  bool failed = false;
};

DWORD CALLBACK CommandsWriteBlock(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* done) {
  auto* out = reinterpret_cast<CommandsSaveFile*>(cookie);
  const size_t n = cb > 0 ? fwrite(buffer, 1, static_cast<size_t>(cb), out->file) : 0;
  *done = static_cast<LONG>(n);
  if (cb > 0 && n != static_cast<size_t>(cb)) {
    out->failed = true;
    return 1;
  }
  return 0;
}

}  // namespace

// ---- Selection ----

void CTextView::BeginSelection() {
  TakeParts();
  const std::string caption = LoadResString(StringId::kSelectingTitle);
  if (frame_) frame_->SendFrameMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caption.c_str()));
  if (pageReader_) pageReader_->SyncPosition();
  if (browser_) browser_->SetMark();
  selectionActive_ = 1;
}

void CTextView::EndSelection() {
  TakeParts();
  selectionActive_ = 0;
  const std::string caption = LoadResString(StringId::kSelectionTitle);
  if (frame_) frame_->SendFrameMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caption.c_str()));
  if (announcer_) announcer_->SpeakAndShow(CString(LoadResString(StringId::kSelectionEnded)), /*flush=*/true);
  Clear();
  if (!pageReader_) return;
  pageReader_->SyncPosition();
  const int result = pageReader_->CollectMark();
  if (!announcer_) return;
  if (result == kCmdErrNoDocument)
    announcer_->SpeakAndShow(CString(LoadResString(StringId::kNoPage)), /*flush=*/false);
  else if (result == kCmdErrEmptyRange)
    announcer_->SpeakAndShow(CString(CommandsFormat(StringId::kIsEmpty, LoadResString(StringId::kTheSelection))),
                             /*flush=*/false);
}

// ---- Caret-mode lines ----

namespace {

// The control's lines as the caret-mode commands see them.
struct CommandsControlLines {
  CRichEditCtrl& edit;
  int count = 0;
  explicit CommandsControlLines(CRichEditCtrl& e) : edit(e), count(e.GetLineCount()) {}
  int Start(int line) const { return edit.LineIndex(line); }
  // Where the next line starts, or the end of the text for the last line.
  int End(int line) const {
    if (line + 1 < count) return edit.LineIndex(line + 1);
    const int start = edit.LineIndex(count - 1);
    return start + edit.LineLength(start);
  }
  int CaretLine() const {
    long start = 0, end = 0;
    edit.GetSel(start, end);
    return static_cast<int>(edit.LineFromChar(start));
  }
};

}  // namespace

void CTextView::EndStartedReading() {
  TakeParts();
  if (readingStarted_) {
    if (pageReader_) pageReader_->JumpByUnit(DAXNAV_CURRENT);
    readingStarted_ = 0;
  }
}

void CTextView::NextLine() {
  EndStartedReading();
  CommandsControlLines lines(GetRichEditCtrl());
  const int caret = lines.CaretLine();
  if (lines.count > 1 && caret < lines.count - 1 && ReadRange(lines.Start(caret + 1), lines.End(caret + 1)) != -1) return;
  if (!pageReader_ || pageReader_->JumpByUnit(DAXNAV_NEXT) != 0) return;
  CommandsControlLines shown(GetRichEditCtrl());
  if (shown.count < 2) pageReader_->Jump(DAXNAV_CURRENT, DAXUNIT_ITEM);
  else ReadRange(shown.Start(0), shown.End(0));
}

void CTextView::PreviousLine() {
  EndStartedReading();
  CommandsControlLines lines(GetRichEditCtrl());
  const int caret = lines.CaretLine();
  if (lines.count > 1 && caret > 0) {
    ReadRange(lines.Start(caret - 1), lines.End(caret - 1));
    return;
  }
  if (!pageReader_ || pageReader_->JumpByUnit(DAXNAV_PREVIOUS) != 0) return;
  CommandsControlLines shown(GetRichEditCtrl());
  if (shown.count < 2) pageReader_->Jump(DAXNAV_CURRENT, DAXUNIT_ITEM);
  else ReadRange(shown.Start(shown.count - 1), shown.End(shown.count - 1));
}

namespace {

// The caret's control line (without its break): where it starts and, for each of its characters, whether it
// is a word delimiter of STRING 0 (double-byte aware).
struct CommandsLineWords {
  int start = 0;
  std::vector<bool> delimiter;
};

CommandsLineWords CommandsCaretLineWords(CRichEditCtrl& edit, const CString& shown, CSettings* settings) {
  CommandsLineWords words;
  CommandsControlLines lines(edit);
  const int line = lines.CaretLine();
  words.start = lines.Start(line);
  if (words.start < 0) return words;
  const int length = edit.LineLength(words.start);
  const std::string delimiters = settings ? settings->GetString(StringSetting::kWordDelimiters) : std::string(" ");
  const std::string& s = shown.Str();
  size_t at = CommandsByteOfPosition(shown, words.start);
  for (int i = 0; i < length && at < s.size(); ++i) {
    size_t size = 1;
    const unsigned code = CommandsCharCode(s, at, &size);
    words.delimiter.push_back(FindCharIndex(code, delimiters) >= 0);
    at += size;
  }
  return words;
}

}  // namespace

void CTextView::FirstWordOfLine() {
  EndStartedReading();
  const CommandsLineWords words = CommandsCaretLineWords(GetRichEditCtrl(), shownText_, settings_);
  const int n = static_cast<int>(words.delimiter.size());
  int end = n;
  for (int i = 1; i < n; ++i)
    if (words.delimiter[static_cast<size_t>(i)]) {
      end = i + 1;
      break;
    }
  ReadRange(words.start, words.start + end);
}

void CTextView::LastWordOfLine() {
  EndStartedReading();
  const CommandsLineWords words = CommandsCaretLineWords(GetRichEditCtrl(), shownText_, settings_);
  const int n = static_cast<int>(words.delimiter.size());
  int from = 0;
  for (int i = n - 2; i >= 0; --i)
    if (words.delimiter[static_cast<size_t>(i)]) {
      from = i + 1;
      break;
    }
  ReadRange(words.start + from, words.start + n);
}

// ---- Reading a range ----

int CTextView::ReadRange(int start, int end) {
  TakeParts();
  if (nodes_.empty()) return -1;
  CLineList* list = currentList_.Get();
  // The shown lines are the list's lines; a view that shows something else (a collected document) has no range.
  if (!list || list->GetCount() == 0 || static_cast<size_t>(list->GetCount()) != lineEnds_.size()) return -1;
  // The last character; a closing blank or break is not read.
  int last = end - 1;
  if (last >= 0) {
    const std::string& s = shownText_.Str();
    const size_t at = CommandsByteOfPosition(shownText_, last);
    if (at < s.size() && (s[at] == ' ' || s[at] == '\n')) last = end - 2;
  }
  if (last < start || last < 0) return -1;
  const int count = list->GetCount();
  const int startLine = std::min(LineOf(start), count - 1);
  const int endLine = std::min(LineOf(last), count - 1);
  if (startLine < 0 || endLine < 0) return -1;
  int startOffset = start - LineStart(startLine);
  int endOffset = last - LineStart(endLine);
  const int startChars = CommandsLineChars(list->GetAt(startLine));
  const int endChars = CommandsLineChars(list->GetAt(endLine));
  if (startOffset < 0 || startOffset > startChars) startOffset = 0;
  if (endOffset < 0 || endOffset > endChars) endOffset = 0;
  for (int i = 0; i < count; ++i) {
    CLineRecord* line = list->GetAt(i);
    const int chars = CommandsLineChars(line);
    int lineStart = 0, length = chars;
    if (i < startLine || i > endLine) length = 0;
    if (i == startLine) lineStart = startOffset, length = chars - startOffset;
    if (i == endLine) length = (endOffset == -1 ? chars - 1 : endOffset) - lineStart + 1;
    CommandsSetLineRange(line, lineStart, std::max(length, 0));
  }
  if (browser_) browser_->put_HighlightStyle(static_cast<DAX_HIGHLIGHT_STYLE>(2));
  if (cursor_) cursor_->SetLines(list);
  return 0;
}

// ---- Help ----

void CTextView::OnKeyF1(bool testPage) {
  TakeParts();
  ELTCLASS elementClass = ELTCLASS_DEFAULT;
  LONG link = 0;
  if (lastAttributes_) {
    if (FAILED(lastAttributes_->get_ELTCLASS(&elementClass))) elementClass = ELTCLASS_DEFAULT;
    if (FAILED(lastAttributes_->get_Link(&link))) link = 0;
  }
  const char* anchor = "";
  switch (elementClass) {
    case ELTCLASS_DEFAULT: anchor = link ? (testPage ? "#altattr" : "#linkrm") : "#itemrm"; break;
    case ELTCLASS_AREA:
    case ELTCLASS_MAP: anchor = "#speclink"; break;
    case ELTCLASS_EmbededObject: anchor = "#unsupported"; break;
    case ELTCLASS_BUTTON: anchor = "#submit"; break;
    case ELTCLASS_DD:
    case ELTCLASS_DT: anchor = link ? (testPage ? "#altattr" : "#linkrm") : "#speechset"; break;
    case ELTCLASS_Heading: anchor = testPage ? "#miscset" : (link ? "#linkrm" : "#headrm"); break;
    case ELTCLASS_IMG: anchor = link ? (testPage ? "#altattr" : "#linkrm") : "#miscset"; break;
    case ELTCLASS_LI: anchor = testPage ? "#miscset" : (link ? "#linkrm" : "#speechset"); break;
    case ELTCLASS_FORM:
    case ELTCLASS_INPUT_Button:
    case ELTCLASS_INPUT_Checkbox:
    case ELTCLASS_INPUT_File:
    case ELTCLASS_INPUT_Image:
    case ELTCLASS_INPUT_Password:
    case ELTCLASS_INPUT_Radio:
    case ELTCLASS_INPUT_Reset:
    case ELTCLASS_INPUT_Submit:
    case ELTCLASS_INPUT_Text:
    case ELTCLASS_LABEL: anchor = "#forms"; break;
    case ELTCLASS_OPTION:
    case ELTCLASS_SELECT: anchor = "#select"; break;
    case ELTCLASS_CAPTION:
    case ELTCLASS_TABLE:
    case ELTCLASS_TD:
    case ELTCLASS_TH:
    case ELTCLASS_TR: anchor = "#tablenavrm"; break;
    case ELTCLASS_TEXTAREA: anchor = "#textfield"; break;
    default: anchor = ""; break;  // lists and anything else: the page's top
  }
  if (!graphicsView_ || !settings_) return;
  const std::string address =
      settings_->GetString(StringSetting::kProgramFolder) + (testPage ? "zel4test.html" : "zel4hlp.html") + anchor;
  graphicsView_->Navigate(CString(address));
}

// ---- The page's form as a search engine ----

int CTextView::StoreFormAsSearchEngine(bool makeDefault) {
  TakeParts();
  if (!browser_) return 0;
  ComPtr<IDispatch> dispatch;
  if (FAILED(browser_->ConfigureFormSubmission(dispatch.Out())) || !dispatch) return 0;
  ComPtr<IDaxFormSubmission> form = dispatch.As<IDaxFormSubmission>();
  if (!form) return 0;
  BSTR rawTitle = nullptr, rawDefinition = nullptr;
  form->get_Title(&rawTitle);
  form->get_StringRepresentation(&rawDefinition);
  const std::string name =
      CommandsCleanText(zelora::win::WideToAnsi(zelora::com::BstrView(rawTitle)), kCmdEngineNameMax,
                        /*keepLineFeeds=*/false);
  const std::string definition =
      CommandsCleanText(zelora::win::WideToAnsi(zelora::com::BstrView(rawDefinition)), kCmdEngineStringMax,
                        /*keepLineFeeds=*/true);
  if (rawTitle) SysFreeString(rawTitle);
  if (rawDefinition) SysFreeString(rawDefinition);
  if (!frame_ || !frame_->Confirm(CString(CommandsFormat(StringId::kAskStoreEngine, name)))) return 0;

  HKEY engines = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kCmdEnginesKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &engines, nullptr) !=
      ERROR_SUCCESS)
    return 0;
  HKEY entry = nullptr;
  int number = 0;
  bool created = false;
  for (int k = 1; k < 100000 && !entry; ++k) {
    const std::string sub = std::to_string(k);
    HKEY key = nullptr;
    if (RegOpenKeyExA(engines, sub.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
      if (RegCreateKeyExA(engines, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS ||
          !CommandsSetString(key, nullptr, name)) {
        if (key) RegCloseKey(key);
        RegCloseKey(engines);
        return 0;
      }
      entry = key, number = k, created = true;
      break;
    }
    char stored[120] = {};
    DWORD size = sizeof stored - 1;
    DWORD type = 0;
    if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(stored), &size) == ERROR_SUCCESS &&
        name == stored) {
      if (!frame_->Confirm(CString(CommandsFormat(StringId::kAskReplaceEngine, name)))) {
        RegCloseKey(key);
        RegCloseKey(engines);
        return 0;
      }
      entry = key, number = k;
      break;
    }
    RegCloseKey(key);
  }
  bool stored = entry && CommandsSetString(entry, "String", definition);
  if (stored && created) stored = CommandsSetString(engines, nullptr, std::to_string(number));
  if (stored && makeDefault) {
    HKEY defaultKey = nullptr;
    stored = RegCreateKeyExA(engines, "Default", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &defaultKey, nullptr) ==
                 ERROR_SUCCESS &&
             CommandsSetString(defaultKey, nullptr, name) && CommandsSetString(defaultKey, "String", definition);
    if (defaultKey) RegCloseKey(defaultKey);
  }
  if (entry) RegCloseKey(entry);
  RegCloseKey(engines);
  return stored ? 1 : 0;
}

// ---- Print ----

void CTextView::CollectForPrint() {
  TakeParts();
  Clear();
  if (!pageReader_) return;
  const int result = pageReader_->CollectAllForPrint();
  if (!announcer_) return;
  if (result == kCmdErrNoDocument)
    announcer_->SpeakAndShow(CString(LoadResString(StringId::kNoPage)), /*flush=*/false);
  else if (result == kCmdErrEmptyRange)
    announcer_->SpeakAndShow(CString(CommandsFormat(StringId::kIsEmpty, LoadResString(StringId::kTheSelection))),
                             /*flush=*/false);
}

void CTextView::Print() { OnFilePrint(); }

void CTextView::OnFilePrint() { PrintText(); }

// ---- Save ----

void CTextView::SaveAs() { OnFileSaveAs(); }

void CTextView::OnFileSaveAs() {
  TakeParts();
  ComPtr<IDispatch> summary;
  if (browser_ && FAILED(browser_->get_QuickSummary(summary.Out()))) summary.Reset();
  CString title = CPageSummary(summary.Get()).Title;
  title.Trim();
  std::string name = CFavorites::MakeFileName(title.Str());
  if (name.empty()) name = CFavorites::MakeFileName(LoadResString(StringId::kUntitled));
  char documents[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, documents);

  CFileDialog dialog(FALSE, ".rtf", name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "Text Files (*.txt)|*.txt|Rich Text Files (*.rtf)|*.rtf||", this);
  dialog.m_ofn.lpstrInitialDir = documents[0] ? documents : nullptr;
  if (dialog.DoModal() != IDOK) return;
  const std::string path = dialog.GetPathName().Str();
  if (path.empty()) return;
  const bool plain = dialog.GetFileExt().CompareNoCase("TXT") == 0;

  // The text goes to a temporary file beside the chosen one, which it replaces only when complete.
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  bool saved = false;
  if (fd >= 0) {
    CommandsSaveFile out{fdopen(fd, "wb")};
    if (out.file) {
      EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&out), 0, CommandsWriteBlock};
      GetRichEditCtrl().StreamOut(plain ? SF_TEXT : SF_RTF, es);
      saved = es.dwError == 0 && !out.failed;
      saved = fflush(out.file) == 0 && fsync(fileno(out.file)) == 0 && saved;
      saved = fclose(out.file) == 0 && saved;
    } else {
      close(fd);
    }
    saved = saved && rename(temp.c_str(), path.c_str()) == 0;
    if (!saved) unlink(temp.c_str());
  }
  if (!saved && announcer_)
    announcer_->SpeakAndShow(CString(CommandsFormat(StringId::kFileNotSaved, path)), /*flush=*/true);
}

// ---- The mouse ----

void CTextView::OnLButtonUp(UINT, CPoint) {
  TakeParts();
  Default();
  if (firstClickDone_) {
    if (cursor_) cursor_->Stop();
  } else {
    firstClickDone_ = 1;
  }
  if (frame_ && frame_->IsObjectMode()) frame_->LeaveObjectMode();
  if (settings_) settings_->SetBool(BoolSetting::kEmbeddedObjectHasKeys, 0);
  long s = 0, e = 0;
  GetRichEditCtrl().GetSel(s, e);
  if (s < 0 || e < 0) return;
  CLineList* list = currentList_.Get();
  const int count = list && static_cast<size_t>(list->GetCount()) == lineEnds_.size() ? list->GetCount() : 0;
  if (nodes_.empty() || count == 0) {
    PlayErrorSound();
    return;
  }
  if (s != e) {
    // A selection: the component selects the same range of the page.
    const int first = std::min(LineOf(static_cast<int>(s)), count - 1);
    const int last = std::min(LineOf(static_cast<int>(e)), count - 1);
    if (first < 0 || last < 0) return;
    ComPtr<IDispatch> from = CommandsLineNode(list->GetAt(first)), to = CommandsLineNode(list->GetAt(last));
    if (browser_)
      browser_->put_Selection(from.Get(), static_cast<LONG>(s) - LineStart(first), to.Get(),
                              static_cast<LONG>(e) - LineStart(last));
    if (settings_ && settings_->GetBool(BoolSetting::kSpeakMouseSelection) && frame_)
      frame_->PostFrameMessage(WM_COMMAND, CPageReader::kCmdSpeakSelection, 0);
    return;
  }
  // A click reads the whole item that holds it, or activates the element it is on.
  if (!settings_ || !settings_->GetBool(BoolSetting::kClicksActOnPage)) {
    PlayErrorSound();
    return;
  }
  const int clicked = std::min(LineOf(static_cast<int>(s)), count - 1);
  if (clicked < 0) {
    PlayErrorSound();
    return;
  }
  int first = 0;
  for (int i = clicked; i >= 0; --i)
    if (CommandsLineSays(list->GetAt(i), /*link=*/false)) {
      first = i;
      break;
    }
  int last = count - 1;
  for (int i = clicked + 1; i < count; ++i)
    if (CommandsLineSays(list->GetAt(i), /*link=*/false)) {
      last = i - 1;
      break;
    }
  if (CommandsLineSays(list->GetAt(clicked), /*link=*/true)) {
    ComPtr<IDispatch> node = CommandsLineNode(list->GetAt(clicked));
    if (!node) {
      PlayErrorSound();
      return;
    }
    if (cursor_) cursor_->MoveTo(CNodePosition(node.Get(), 0, 0, 0), 0);
    ComPtr<IDaxNode> element = node.As<IDaxNode>();
    if (pageReader_) pageReader_->EditFormField(element.Get(), (GetKeyState(VK_CONTROL) & 0x8000) != 0);
    if (browser_) browser_->put_ActivateableJSEvents(kCmdClickEvents);
    return;
  }
  const int lastChars = CommandsLineChars(list->GetAt(last));
  const int lastEnd = std::clamp(lineEnds_[static_cast<size_t>(last)] - LineStart(last), 0, lastChars);
  for (int i = 0; i < count; ++i) {
    CLineRecord* line = list->GetAt(i);
    if (i < first || i > last) CommandsSetLineRange(line, 0, 0);
    else if (i == last) CommandsSetLineRange(line, 0, lastEnd);
    else CommandsSetLineRange(line, 0, CommandsLineChars(line));
  }
  if (cursor_) cursor_->SetLines(list);
}

void CTextView::OnRButtonUp(UINT, CPoint point) {
  TakeParts();
  const int character = GetRichEditCtrl().CharFromPos(point);
  Default();
  if (firstClickDone_) {
    if (cursor_) cursor_->Stop();
  } else {
    firstClickDone_ = 1;
  }
  CLineList* list = currentList_.Get();
  const int count = list && static_cast<size_t>(list->GetCount()) == lineEnds_.size() ? list->GetCount() : 0;
  const int line = count > 0 && !nodes_.empty() ? std::min(LineOf(std::max(character, 0)), count - 1) : -1;
  ComPtr<IDispatch> node = line >= 0 ? CommandsLineNode(list->GetAt(line)) : ComPtr<IDispatch>();
  if (!node) {
    PlayErrorSound();
    return;
  }
  const CLineRecord* record = list->GetAt(line);
  const int chars = std::clamp(std::max(character, 0) - LineStart(line), 0, CommandsLineChars(record));
  auto* packetLine = dynamic_cast<const CPacketLine*>(record);
  const CNodePosition position(node.Get(), CommandsLineByte(record, chars), packetLine ? packetLine->renderableStart : 0,
                               packetLine ? packetLine->renderableEnd : 0);
  if (cursor_) cursor_->MoveTo(position, 0);
  if (frame_) frame_->SendFrameMessage(WM_COMMAND, kCmdContextMenu, 0);
}
