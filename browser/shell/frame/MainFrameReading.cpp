// The main frame's reading and speech commands: the nine reading modes and the commands that speak or cycle
// them, whether anything is being read, the settings, options and reading-options dialogs with what goes into
// the component after them, the search-engine list, the current and default voice languages, punctuation by
// name, the speech rate, the volume control and magnifier, and the zoom of the page.
#include "browser/shell/frame/MainFrame.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "browser/reader/Announcer.h"
#include "browser/reader/ClassTextSettings.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/PageSummary.h"
#include "com/ptr.h"
#include "com/variant.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechEngine.h"
#include "speech_services/speech/SpeechManager.h"
#include "win/display.h"
#include "win/keys.h"
#include "win/process.h"
#include "zelres/StringIds.h"

namespace {

// The reading mode of the spoken settings menu (it refuses every mode command).
constexpr int kReadMenuMode = 9;

// Menu positions.
constexpr int kReadModeMenu = 2;
constexpr int kReadZoomMenu = 3;
constexpr int kReadVoiceMenu = 6;

// The reading modes, by mode: command, confirmation, and for modes 4 to 7 what the refusal names.
struct ReadingModeRow {
  UINT command;
  UINT confirmation;
  UINT missing;
};
constexpr ReadingModeRow kReadingModes[] = {
    {856, 1095, 0}, {859, 1094, 0}, {857, 1101, 0},    {858, 1093, 0},    {855, 1097, 1075},
    {863, 1161, 1166}, {860, 1096, 1073}, {861, 1100, 1077}, {862, 1098, 0},
};
constexpr int kReadingModeCount = 9;

int ModeOfCommand(UINT command) {
  for (int mode = 0; mode < kReadingModeCount; ++mode) {
    if (kReadingModes[mode].command == command) return mode;
  }
  return -1;
}

// The voice languages of commands 904-911 (and 954-961): primary language, sublanguage, confirmation.
struct VoiceLanguageRow {
  UINT command;
  int primary;
  int sublanguage;
  UINT confirmation;
};
constexpr VoiceLanguageRow kVoiceLanguages[] = {
    {904, 9, 1, 1125},  {905, 9, 2, 1126},  {906, 10, 1, 1127}, {907, 12, 1, 1128},
    {908, 7, 1, 1129},  {909, 16, 1, 1130}, {910, 22, 1, 1131}, {911, 11, 1, 1132},
};
constexpr UINT kReadVoiceAuto = 892;
constexpr UINT kReadDefaultVoiceAuto = 953;

int LanguageId(const VoiceLanguageRow& row) { return row.primary | row.sublanguage << 10; }

// The zoom factor of STRING 30; a text that is no number above 0 counts as 1.
double StoredZoom(CSettings* settings) {
  const std::string text = settings->GetString(StringSetting::kCustomZoom);
  const double z = std::strtod(text.c_str(), nullptr);
  return z > 0 ? z : 1.0;
}

// A 32-bit float as the platform's variant conversion writes it.
CString ZoomText(float factor) {
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_R4;
  number.fltVal = factor;
  VARIANT text;
  VariantInit(&text);
  CString result;
  if (SUCCEEDED(VariantChangeType(&text, &number, 0, VT_BSTR)) && text.vt == VT_BSTR) result = CString(text.bstrVal);
  VariantClear(&text);
  return result;
}

// Sets the current document's body style attribute "zoom".
void ZoomCurrentDocument(IDaxBrowser* browser, const CString& value) {
  zelora::com::ComPtr<IDispatch> documentDispatch;
  if (FAILED(browser->get_DaxDocument(documentDispatch.Out())) || !documentDispatch) return;
  zelora::com::ComPtr<IDaxDocument> document = documentDispatch.As<IDaxDocument>();
  if (!document) return;
  BSTR name = CString("zoom").AllocSysString();
  BSTR text = value.AllocSysString();
  if (name && text) document->put_BodyStyleAttribute(name, text);
  SysFreeString(name);
  SysFreeString(text);
}

void PutStringSetting(IDaxBrowser* browser, DAX_STRING_SETTING key, const std::string& value) {
  BSTR text = CString(value).AllocSysString();
  if (text) browser->put_StringSetting(key, text);
  SysFreeString(text);
}

}  // namespace

// ---- Reading modes ----

void CMainFrame::MarkReadingMode(UINT command) {
  CMenu* modes = menu_.m_hMenu ? menu_.GetSubMenu(kReadModeMenu) : nullptr;
  if (!modes) return;
  for (const ReadingModeRow& row : kReadingModes) {
    modes->CheckMenuItem(row.command, MF_BYCOMMAND | (row.command == command ? MF_CHECKED : MF_UNCHECKED));
  }
}

CString CMainFrame::TableModeText() {
  std::string text = LoadResString(kReadingModes[8].confirmation);
  LONG rows = 0, columns = 0, row = 0, column = 0;
  if (browser_ && SUCCEEDED(browser_->get_TableSummary(&rows, &columns, &row, &column))) {
    text += " " + FormatResText(LoadResString(StringId::kTablePosition),
                                {std::to_string(rows), std::to_string(columns), std::to_string(row),
                                 std::to_string(column)});
  }
  return CString(text);
}

void CMainFrame::OnTableReadingMode() {
  const int failed = pageReader_ ? pageReader_->SetTableReadingMode(/*on=*/true) : -1;
  if (failed == 0 && !objectMode_) {
    if (browser_)
      browser_->put_BoolSetting(CELL_INFO_AFTER, pSettings_->GetBool(BoolSetting::kCellInfoAfter) == 1);
    if (CMenu* modes = menu_.m_hMenu ? menu_.GetSubMenu(kReadModeMenu) : nullptr) {
      modes->CheckMenuRadioItem(855, 863, kReadingModes[8].command, MF_BYCOMMAND);
    }
    pSettings_->SetInt(IntSetting::kReadingMode, 8);
    pSettings_->Save();
    readingModeIndex_ = 8;
    announcer_->SpeakAndShow(TableModeText(), /*flush=*/true);
  } else if (pSettings_->GetInt(IntSetting::kReadingMode) != 8 ||
             pSettings_->GetBool(BoolSetting::kEmbeddedObjectHasKeys)) {
    announcer_->SpeakAndShow(LoadResString(StringId::kNoTableHere), /*flush=*/true);
  } else {
    announcer_->SpeakAndShow(TableModeText(), /*flush=*/true);
  }
  ResetKeyState();
}

void CMainFrame::OnReadingMode(UINT id) {
  const int mode = ModeOfCommand(id);
  if (mode < 0 || !pSettings_ || !announcer_) return;
  if (pSettings_->GetInt(IntSetting::kReadingMode) == kReadMenuMode) {
    announcer_->SpeakAndShow(LoadResString(StringId::kCloseSettingsMenuFirst), /*flush=*/true);
    return;
  }
  SetStatusTextId(id);
  if (mode == 8) {
    OnTableReadingMode();
    return;
  }
  const ReadingModeRow& row = kReadingModes[mode];
  if (mode >= 4) {
    CPageSummary summary;
    GetPageSummary(&summary);
    const bool object = pSettings_->GetBool(BoolSetting::kEmbeddedObjectHasKeys) &&
                        pSettings_->GetBool(BoolSetting::kEmbeddedObjectSeen);
    bool allowed = false;
    switch (mode) {
      case 4: allowed = summary.Controls || summary.Links || object; break;
      case 5: allowed = summary.Controls || summary.Forms || object; break;
      case 6: allowed = summary.Headers && !objectMode_; break;
      default: allowed = summary.Tables && !objectMode_; break;
    }
    if (!allowed) {
      announcer_->SpeakAndShow(FormatResText(LoadResString(StringId::kIsEmpty), {LoadResString(row.missing)}),
                               /*flush=*/true);
      ResetKeyState();
      return;
    }
  }
  if (pageReader_) pageReader_->SetTableReadingMode(/*on=*/false);
  if (mode == 5 && browser_ && pageReader_) {
    VARIANT_BOOL presented = VARIANT_FALSE;
    if (SUCCEEDED(browser_->IsTabIndexPresented(&presented)) && presented != VARIANT_FALSE) {
      pageReader_->Jump(DAXNAV_FIRST, DAXUNIT_FORMCONTROL);
    }
  }
  MarkReadingMode(id);
  pSettings_->SetInt(IntSetting::kReadingMode, mode);
  pSettings_->Save();
  readingModeIndex_ = mode;
  if (mode <= 1 && quietModeChange_) {
    quietModeChange_ = false;
  } else {
    announcer_->Speak(LoadResString(row.confirmation), /*flush=*/true);
  }
  ResetKeyState();
}

void CMainFrame::SetReadingMode(int mode) { OnReadingMode(mode == 1 ? 859 : 856); }

void CMainFrame::OnSpeakReadingMode() {
  const int mode = pSettings_->GetInt(IntSetting::kReadingMode);
  const CString text = mode >= 0 && mode < kReadingModeCount ? CString(LoadResString(kReadingModes[mode].confirmation))
                                                             : CString();
  SetStatusText(text);
  announcer_->Speak(text, /*flush=*/true);
  ResetKeyState();
}

void CMainFrame::OnNextReadingMode() {
  if (readingModeIndex_ == -1) readingModeIndex_ = pSettings_->GetInt(IntSetting::kReadingMode);
  if (GetKeyState(VK_SHIFT) < 0) {
    if (--readingModeIndex_ < 0) readingModeIndex_ = kReadingModeCount - 1;
  } else {
    if (++readingModeIndex_ >= kReadingModeCount) readingModeIndex_ = 0;
  }
  OnReadingMode(kReadingModes[readingModeIndex_].command);
}

// ---- Whether anything reads ----

bool CMainFrame::IsReadingIdle() {
  VARIANT_BOOL busy = VARIANT_FALSE;
  if (browser_ && FAILED(browser_->IsWorkInProgress(&busy))) busy = VARIANT_FALSE;
  if (busy != VARIANT_FALSE) return false;
  return !(speechManager_ && speechManager_->IsSpeaking());
}

// ---- Dialogs ----

void CMainFrame::ApplyDefaultModeChange(int previousDefaultMode) {
  const int mode = pSettings_->GetInt(IntSetting::kDefaultReadingMode);
  if (mode != previousDefaultMode) OnReadingMode(mode == 1 ? 859 : 856);
}

void CMainFrame::ApplySettingsDialog(int previousDefaultMode, int previousEventAnnouncement) {
  ApplyDefaultModeChange(previousDefaultMode);
  if (!browser_) return;
  for (const ComponentTextSetting& t : kClassTextSettings) {
    PutStringSetting(browser_, t.key, pSettings_->GetString(t.id));
  }
  const int events = pSettings_->GetInt(IntSetting::kEventAnnouncement);
  if (events != previousEventAnnouncement) {
    if (pageReader_) pageReader_->ClearPacketLists();
    browser_->put_IntSetting(EVENT_ANNOUNCEMENT, events);
  }
}

void CMainFrame::ApplyOptionsDialog() {
  if (!browser_) return;
  CSettings* s = pSettings_;
  auto flag = [s](BoolSetting id) -> LONG { return s->GetBool(id) ? 1 : 0; };
  browser_->put_BoolSetting(ALT_NULL_ANNOUNCEMENT, flag(BoolSetting::kAltNullAnnouncement));
  browser_->put_BoolSetting(ALT_EMPTY_ANNOUNCEMENT, flag(BoolSetting::kAltEmptyAnnouncement));
  browser_->put_IntSetting(AUTO_META_REFRESH_VAL, s->GetBool(BoolSetting::kAutoMetaRefresh)
                                                        ? s->GetInt(IntSetting::kMetaRefreshSeconds)
                                                        : 0);
  browser_->put_BoolSetting(ANNOUNCE_TABLE_SUMMARY, flag(BoolSetting::kAnnounceTableSummary));
  browser_->put_BoolSetting(TXT_VIEW_ABBREV_EXPAND, flag(BoolSetting::kExpandAbbreviations));
  browser_->put_IntSetting(ANNOUNCE_RUBY_TEXT_VAL, s->GetInt(IntSetting::kAnnounceRubyText));
  browser_->put_BoolSetting(CONVERT_PDF_TO_HTML, flag(BoolSetting::kConvertPdfToHtml));
  browser_->put_Highlighting(flag(BoolSetting::kHighlighting));
  browser_->put_BoolSetting(ACCESSKEY_ANNOUNCEMENT, flag(BoolSetting::kAnnounceAccessKeys));
  browser_->put_BoolSetting(CELL_INFO_AFTER, s->GetBool(BoolSetting::kCellInfoAfter) == 1);
  browser_->put_BoolSetting(READ_ROW_HEADERS, flag(BoolSetting::kReadRowHeaders));
  browser_->put_BoolSetting(READ_COLUMN_HEADERS, flag(BoolSetting::kReadColumnHeaders));
}

void CMainFrame::OnSettingsDialog() {
  SetStatusTextId(869);
  const int mode = pSettings_->GetInt(IntSetting::kDefaultReadingMode);
  const int events = pSettings_->GetInt(IntSetting::kEventAnnouncement);
  if (RunSettingsDialog() == IDOK) ApplySettingsDialog(mode, events);
}

void CMainFrame::OnOptionsDialog() {
  SetStatusTextId(871);
  if (RunOptionsDialog() == IDOK) ApplyOptionsDialog();
}

void CMainFrame::OnReadingOptionsDialog() {
  SetStatusTextId(872);
  const int mode = pSettings_->GetInt(IntSetting::kDefaultReadingMode);
  if (RunReadingOptionsDialog() == IDOK) ApplyDefaultModeChange(mode);
}

void CMainFrame::OnSearchEngines() {
  SetStatusTextId(926);
  RunSearchEnginesDialog();
}

// ---- Voice languages ----

void CMainFrame::SetForcedLanguage(int primary, int sublanguage) {
  const int language = primary | sublanguage << 10;
  pSettings_->SetInt(IntSetting::kCurrentLanguage, language);
  if (browser_) browser_->put_IntSetting(CURRENT_LANGUAGE, language);
}

bool CMainFrame::HasLanguage(int language) {
  CSpeechEngine* engine = speechManager_ ? speechManager_->Engine() : nullptr;
  return engine && engine->VoiceForLanguage(static_cast<LANGID>(language)) != 0;
}

void CMainFrame::MarkVoiceLanguage(UINT command) {
  CMenu* voices = menu_.m_hMenu ? menu_.GetSubMenu(kReadVoiceMenu) : nullptr;
  if (!voices) return;
  voices->CheckMenuItem(kReadVoiceAuto, MF_BYCOMMAND | (command == kReadVoiceAuto ? MF_CHECKED : MF_UNCHECKED));
  for (const VoiceLanguageRow& row : kVoiceLanguages) {
    voices->CheckMenuItem(row.command, MF_BYCOMMAND | (row.command == command ? MF_CHECKED : MF_UNCHECKED));
  }
}

void CMainFrame::OnVoiceLanguageAuto() {
  SetStatusTextId(kReadVoiceAuto);
  MarkVoiceLanguage(kReadVoiceAuto);
  SetForcedLanguage(0, 0);
  ResetKeyState();
  announcer_->Speak(LoadResString(StringId::kVoiceLanguageFromText), /*flush=*/true);
}

void CMainFrame::OnVoiceLanguage(UINT id) {
  for (const VoiceLanguageRow& row : kVoiceLanguages) {
    if (row.command != id) continue;
    if (!HasLanguage(LanguageId(row))) {
      PlayErrorSound();
      return;
    }
    SetStatusTextId(id);
    MarkVoiceLanguage(id);
    SetForcedLanguage(row.primary, row.sublanguage);
    ResetKeyState();
    announcer_->Speak(LoadResString(row.confirmation), /*flush=*/true);
    return;
  }
}

void CMainFrame::OnVoiceLanguageEnglishUS() { OnVoiceLanguage(904); }
void CMainFrame::OnVoiceLanguageEnglishUK() { OnVoiceLanguage(905); }
void CMainFrame::OnVoiceLanguageSpanish() { OnVoiceLanguage(906); }
void CMainFrame::OnVoiceLanguageFrench() { OnVoiceLanguage(907); }
void CMainFrame::OnVoiceLanguageGerman() { OnVoiceLanguage(908); }
void CMainFrame::OnVoiceLanguageItalian() { OnVoiceLanguage(909); }
void CMainFrame::OnVoiceLanguagePortuguese() { OnVoiceLanguage(910); }
void CMainFrame::OnVoiceLanguageFinnish() { OnVoiceLanguage(911); }

void CMainFrame::OnDefaultVoiceLanguage(UINT id) {
  if (id < kReadDefaultVoiceAuto || id > kReadDefaultVoiceAuto + 8) return;
  const int index = static_cast<int>(id - kReadDefaultVoiceAuto) - 1;  // -1: from the text
  if (index >= 0 && !HasLanguage(LanguageId(kVoiceLanguages[index]))) {
    PlayErrorSound();
    return;
  }
  SetStatusTextId(id);
  if (CMenu* voices = menu_.m_hMenu ? menu_.GetSubMenu(kReadVoiceMenu) : nullptr) {
    voices->CheckMenuRadioItem(kReadDefaultVoiceAuto, kReadDefaultVoiceAuto + 8, id, MF_BYCOMMAND);
  }
  pSettings_->SetInt(IntSetting::kSpeechLanguage, index < 0 ? 0 : LanguageId(kVoiceLanguages[index]));
  pSettings_->Save();
  if (index < 0) {
    OnVoiceLanguageAuto();
  } else {
    OnVoiceLanguage(kVoiceLanguages[index].command);
  }
}

// ---- Punctuation and rate ----

void CMainFrame::OnTogglePunctuation() {
  SetStatusTextId(896);
  const bool on = !pSettings_->GetBool(BoolSetting::kPunctuationByName);
  pSettings_->SetBool(BoolSetting::kPunctuationByName, on ? 1 : 0);
  if (CMenu* voices = menu_.m_hMenu ? menu_.GetSubMenu(kReadVoiceMenu) : nullptr) {
    voices->CheckMenuItem(896, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  }
  ResetKeyState();
  announcer_->Speak(LoadResString(on ? StringId::kPunctuationByNameOn : StringId::kPunctuationByNameOff),
                    /*flush=*/true);
}

void CMainFrame::ChangeRate(UINT id, bool faster) {
  SetStatusTextId(id);
  const bool levels = pSettings_->GetString(StringSetting::kEngineName) == "Kavoder";
  const int step = levels ? 20 : 10;
  const int rate = pSettings_->GetInt(IntSetting::kPageVoiceRate) + (faster ? step : -step);
  std::string text;
  if (speechManager_ && speechManager_->SetRate(rate)) {
    pSettings_->SetInt(IntSetting::kPageVoiceRate, rate);
    pSettings_->Save();
    text = FormatResText(LoadResString(StringId::kSpeechRate), {std::to_string(levels ? (rate - 80) / 20 + 1 : rate)});
  } else {
    text = LoadResString(faster ? StringId::kVoiceCannotGoFaster : StringId::kVoiceCannotGoSlower);
  }
  announcer_->Speak(text, /*flush=*/true);
  ResetKeyState();
}

void CMainFrame::OnFaster() { ChangeRate(920, /*faster=*/true); }
void CMainFrame::OnSlower() { ChangeRate(921, /*faster=*/false); }

// ---- The desktop's volume control and magnifier ----

bool CMainFrame::StartDesktopTool(const char* commandLine, UINT failure) {
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  std::string line = commandLine;
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    const std::string caption = LoadResString(StringId::kProgramName);
    MessageBox(LoadResString(failure).c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
    return false;
  }
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return true;
}

void CMainFrame::OnVolumeControl() { StartDesktopTool("gnome-control-center sound", StringId::kVolumeControlNotStarted); }
void CMainFrame::OnMagnifier() { StartDesktopTool("kmag", StringId::kMagnifierNotStarted); }

// ---- Zoom ----

void CMainFrame::OnZoom(UINT id) {
  double z = 0;
  CString stored;
  switch (id) {
    case 972: z = 1.0, stored = "1.0"; break;
    case 973: z = 1.5, stored = "1.5"; break;
    case 974: z = 2.0, stored = "2.0"; break;
    case 975: z = StoredZoom(pSettings_) + 1; break;
    case 980: z = StoredZoom(pSettings_) - 1; break;
    default: return;
  }
  if (id == 975 || id == 980) {
    // A page cannot be shown at no size: a step that leaves nothing keeps the factor.
    if (z <= 0) {
      PlayErrorSound();
      return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%f", z);
    stored = text;
  }
  pSettings_->SetInt(IntSetting::kZoomCommand, static_cast<int>(id));
  pSettings_->SetString(StringSetting::kCustomZoom, stored.Str());
  pSettings_->Save();
  ApplyZoom(static_cast<float>(z));
}

void CMainFrame::ApplyZoom(float factor) {
  if (browser_) {
    const CString value = ZoomText(factor);
    int frames = 1;
    zelora::com::ComPtr<IDispatch> quick;
    if (SUCCEEDED(browser_->get_QuickSummary(quick.Out())) && quick) {
      zelora::com::ComPtr<IDaxDocumentSummary> summary = quick.As<IDaxDocumentSummary>();
      LONG count = 0;
      if (summary && SUCCEEDED(summary->get_Frames(&count))) frames = static_cast<int>(count);
    }
    if (frames < 2) {
      ZoomCurrentDocument(browser_, value);
    } else {
      LONG saved = 0;
      browser_->get_CurrentFrame(&saved);
      LONG current = saved;
      for (LONG i = 0; i < frames; ++i) {
        if (FAILED(browser_->put_CurrentFrame(i))) continue;
        current = i;
        ZoomCurrentDocument(browser_, value);
      }
      if (current != saved) browser_->put_CurrentFrame(saved);
    }
  }
  if (CMenu* zoom = menu_.m_hMenu ? menu_.GetSubMenu(kReadZoomMenu) : nullptr) {
    zoom->CheckMenuRadioItem(972, 980, static_cast<UINT>(pSettings_->GetInt(IntSetting::kZoomCommand)), MF_BYCOMMAND);
  }
}
