#include "browser/shell/dialogs/SettingsDlg.h"

#include <algorithm>
#include <iterator>

#include "browser/shell/dialogs/DictionaryDlg.h"
#include "browser/shell/dialogs/ListSelectDialog.h"
#include "browser/shell/dialogs/PopupHelp.h"
#include "media/mci.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechManager.h"
#include "speech_services/speech/VoiceParams.h"
#include "win/files.h"
#include "win/registry.h"
#include "zelres/StringIds.h"

namespace {

// Where a class keeps its settings (-1: it has none of that kind).
struct SpeechClassSettings {
  BoolSetting likeBool;
  IntSetting firstInt;
  StringSetting soundString, beforeString, afterString;
};
constexpr SpeechClassSettings kSpeechClasses[CSettingsDlg::kClasses] = {
    // The page has its voice number only.
    {kNoBoolSetting, IntSetting::kPageVoice, kNoStringSetting, kNoStringSetting, kNoStringSetting},
    {BoolSetting::kSearchResultVoiceLikePage, IntSetting::kSearchResultVoice, StringSetting::kSearchResultCue,
     kNoStringSetting, kNoStringSetting},
    {BoolSetting::kVisitedLinkVoiceLikePage, IntSetting::kVisitedLinkVoice, StringSetting::kVisitedLinkCue,
     StringSetting::kVisitedLinkTextBefore, StringSetting::kVisitedLinkTextAfter},
    {BoolSetting::kLinkVoiceLikePage, IntSetting::kLinkVoice, StringSetting::kLinkCue, StringSetting::kLinkTextBefore,
     StringSetting::kLinkTextAfter},
    {BoolSetting::kListItemVoiceLikePage, IntSetting::kListItemVoice, StringSetting::kListItemCue,
     StringSetting::kListItemTextBefore, StringSetting::kListItemTextAfter},
    {BoolSetting::kHeadingVoiceLikePage, IntSetting::kHeadingVoice, StringSetting::kHeadingCue,
     StringSetting::kHeadingTextBefore, StringSetting::kHeadingTextAfter},
    {BoolSetting::kMetaTextVoiceLikePage, IntSetting::kMetaTextVoice, StringSetting::kMetaTextCue, kNoStringSetting,
     kNoStringSetting},
    {BoolSetting::kStatusVoiceLikePage, IntSetting::kStatusVoice, kNoStringSetting, kNoStringSetting, kNoStringSetting},
    {BoolSetting::kMessageVoiceLikePage, IntSetting::kMessageVoice, kNoStringSetting, kNoStringSetting,
     kNoStringSetting},
};

constexpr UINT kVoiceNames[] = {1249, 1252, 1254, 1250, 1251, 1253, 1256, 1255};
constexpr UINT kVolumeStepNames[] = {1239, 1240, 1241, 1242, 1243, 1247, 1246, 1245, 1244};
constexpr int kRateOffsets = 41;
constexpr int kVolumeSteps = static_cast<int>(std::size(kVolumeStepNames));
constexpr int kVoices = static_cast<int>(std::size(kVoiceNames));
constexpr int kAnnouncementStyles = 3;

constexpr CPopupHelpEntry kSettingsHelp[] = {
    {1, 416},   {2, 417},   {242, 419}, {243, 413}, {244, 414}, {247, 415}, {249, 423}, {251, 426}, {253, 425},
    {254, 418}, {255, 420}, {256, 412}, {259, 155}, {263, 444}, {280, 429}, {289, 431}, {292, 427}, {293, 424},
    {294, 428}, {296, 432}, {338, 433}, {340, 434}, {344, 435}, {345, 436}, {346, 437}, {347, 441}};

// The controls of a class's voice, and those of its texts and sound.
constexpr int kVoiceDetailControls[] = {250, 251, 252, 253, 343, 344, 345, 346};
constexpr int kTextControls[] = {238, 241, 242, 255};
constexpr int kSoundControls[] = {257, 289};
constexpr int kSpeechDependentControls[] = {243, 244, 247, 248, 249, 259, 263, 280, 292, 294, 296, 338, 340};

constexpr const char* kNoStorageText = "Insufficient storage to list sound effects.";
constexpr const char* kNoStorageCaption = "System Error";

int VolumeIndexOf(int volume) {
  if (volume >= 32769) return 0;
  if (volume >= 16385) return 1;
  if (volume >= 8193) return 2;
  if (volume >= 4097) return 3;
  if (volume > 2048) return 4;
  if (volume > 1024) return 5;
  if (volume > 512) return 6;
  if (volume > 256) return 7;
  if (volume > 128) return 8;
  return 9;
}

bool ClassHasTexts(int cls) { return cls >= 2 && cls <= 5; }
bool ClassHasSound(int cls) { return cls >= 1 && cls <= 6; }

// Whether the saved settings hold speech on (BOOL 22; an absent value reads as on).
bool SavedSpeechOn() {
  const std::string key = std::string(CSettings::kDefaultProfileKey) + "\\Settings\\BOOL";
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return true;
  DWORD value = 1, type = 0, size = sizeof value;
  const LONG result = RegQueryValueExA(handle, "22", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(handle);
  if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return true;
  return value != 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSettingsDlg, CDialog)
  ON_WM_SHOWWINDOW()
  ON_WM_DESTROY()
  ON_BN_CLICKED(254, OnReset)
  ON_BN_CLICKED(256, OnSpeechOn)
  ON_BN_CLICKED(296, OnFocusSwitch)
  ON_BN_CLICKED(294, OnTaskSwitch)
  ON_BN_CLICKED(263, OnVoiceSwitch)
  ON_CBN_SELCHANGE(247, OnClassChange)
  ON_BN_CLICKED(280, OnLikePage)
  ON_BN_CLICKED(293, OnDictionary)
  ON_BN_CLICKED(347, OnPreview)
  ON_CBN_SELCHANGE(243, OnRateChosen)
  ON_CBN_SELCHANGE(244, OnVolumeChosen)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CSettingsDlg::CSettingsDlg(CSettings* settings, CSpeechManager* speech, CWnd* parent)
    : CDialog(IDD, parent), settings_(settings), speech_(speech) {
  TakeInitialValues();
  m_class = 0;
  LoadClass(0);
  media_ = MCIWndCreate(nullptr, nullptr, MCIWNDF_NOMENU | MCIWNDF_NOPLAYBAR | MCIWNDF_NOERRORDLG | MCIWNDF_NOOPEN,
                        "Sequencer");
}

CSettingsDlg::~CSettingsDlg() { CloseMedia(); }

void CSettingsDlg::CloseMedia() {
  if (media_ && ::IsWindow(media_)) MCIWndDestroy(media_);
  media_ = nullptr;
}

void CSettingsDlg::TakeInitialValues() {
  m_speechOn = settings_->GetBool(BoolSetting::kSpeechOn);
  m_taskSwitch = settings_->GetInt(IntSetting::kTaskSwitchLevel) == 2 ? 1 : 0;
  m_focusSwitch = settings_->GetBool(BoolSetting::kAnnounceTaskSwitch);
  m_voiceSwitch = settings_->GetBool(BoolSetting::kVoiceFlag);
  m_echoChars = settings_->GetBool(BoolSetting::kEchoCharacters);
  m_echoWords = settings_->GetBool(BoolSetting::kEchoWords);
  m_rate = std::clamp(70 - settings_->GetInt(IntSetting::kPageVoiceRate) / 10, 0, kRates - 1);
  m_volume = VolumeIndexOf(settings_->GetInt(IntSetting::kPageVoiceVolume));
  rateMoved_ = false;
  volumeMoved_ = false;
  m_announcement = settings_->GetInt(IntSetting::kEventAnnouncement);
}

std::string CSettingsDlg::ComboText(int id, int index) {
  CWnd* combo = GetDlgItem(id);
  if (!combo || index < 0) return std::string();
  const LRESULT length = combo->SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return std::string();
  std::string text(static_cast<size_t>(length) + 1, '\0');
  combo->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

int CSettingsDlg::SoundEntry(const std::string& name) {
  CWnd* combo = GetDlgItem(289);
  if (name.empty() || !combo) return 0;
  const int count = static_cast<int>(combo->SendMessage(CB_GETCOUNT, 0, 0));
  for (int k = 1; k < count; ++k) {
    if (ComboText(289, k) == name) return k;
  }
  return 0;
}

void CSettingsDlg::LoadClass(int cls) {
  if (cls < 0 || cls >= kClasses) return;
  const SpeechClassSettings& own = kSpeechClasses[cls];
  m_rateOffset = 20;
  m_volumeStep = 4;
  m_likePage = cls == 0 ? 1 : settings_->GetBool(own.likeBool);
  if (m_likePage) {
    m_before.Empty();
    m_after.Empty();
    m_sound = 0;
    m_voice = std::clamp(settings_->GetInt(IntSetting::kPageVoice), 0, kVoices - 1);
    m_style = 0;
    return;
  }
  m_sound = own.soundString != kNoStringSetting ? SoundEntry(settings_->GetString(own.soundString)) : 0;
  m_before = own.beforeString != kNoStringSetting ? settings_->GetString(own.beforeString).c_str() : "";
  m_after = own.afterString != kNoStringSetting ? settings_->GetString(own.afterString).c_str() : "";
  m_voice = std::clamp(settings_->GetInt(own.firstInt), 0, kVoices - 1);
  m_style = std::clamp(settings_->GetInt(own.firstInt + 1), 0, 2);
  if (const int offset = settings_->GetInt(own.firstInt + 2)) m_rateOffset = std::clamp(20 - offset / 10, 0, kRateOffsets - 1);
  if (const int step = settings_->GetInt(own.firstInt + 3)) m_volumeStep = std::clamp(4 - step, 0, kVolumeSteps - 1);
}

void CSettingsDlg::StoreClass(int cls) {
  if (cls < 0 || cls >= kClasses) return;
  auto write = [this](int k) {
    const SpeechClassSettings& c = kSpeechClasses[k];
    if (c.soundString != kNoStringSetting)
      settings_->SetString(c.soundString, m_sound > 0 ? ComboText(289, m_sound) : std::string());
    if (c.beforeString != kNoStringSetting) settings_->SetString(c.beforeString, m_before.Str());
    if (c.afterString != kNoStringSetting) settings_->SetString(c.afterString, m_after.Str());
    settings_->SetInt(c.firstInt, m_voice);
    settings_->SetInt(c.firstInt + 1, m_style);
    settings_->SetInt(c.firstInt + 2, 200 - 10 * m_rateOffset);
    settings_->SetInt(c.firstInt + 3, 4 - m_volumeStep);
  };
  if (cls == 0) {
    settings_->SetInt(IntSetting::kPageVoice, m_voice);
    for (int k = 1; k < kClasses; ++k) {
      if (settings_->GetBool(kSpeechClasses[k].likeBool)) write(k);
    }
    return;
  }
  settings_->SetBool(kSpeechClasses[cls].likeBool, m_likePage);
  write(cls);
}

void CSettingsDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, 256, m_speechOn);
  DDX_Check(dx, 294, m_taskSwitch);
  DDX_Check(dx, 296, m_focusSwitch);
  DDX_Check(dx, 263, m_voiceSwitch);
  DDX_Check(dx, 338, m_echoChars);
  DDX_Check(dx, 340, m_echoWords);
  DDX_CBIndex(dx, 243, m_rate);
  DDX_CBIndex(dx, 244, m_volume);
  DDX_CBIndex(dx, 247, m_class);
  DDX_Check(dx, 280, m_likePage);
  DDX_CBIndex(dx, 249, m_voice);
  DDX_Radio(dx, 344, m_style);
  DDX_CBIndex(dx, 251, m_rateOffset);
  DDX_CBIndex(dx, 253, m_volumeStep);
  DDX_CBIndex(dx, 289, m_sound);
  DDX_CBIndex(dx, 259, m_announcement);
  DDX_Text(dx, 242, m_before);
  DDX_Text(dx, 255, m_after);
}

bool CSettingsDlg::ListSounds(int id) {
  CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(id));
  if (!combo) return false;
  const std::string folder = settings_->GetString(StringSetting::kProgramFolder);
  char previous[MAX_PATH] = {};
  const DWORD kept = GetCurrentDirectoryA(sizeof previous, previous);
  int result = CB_ERRSPACE;
  if (!folder.empty() && SetCurrentDirectoryA(folder.c_str())) {
    result = combo->Dir(0, "*.mid");
    if (kept > 0 && kept < sizeof previous) SetCurrentDirectoryA(previous);
  }
  if (result == CB_ERRSPACE) result = combo->Dir(0, (folder + "*.mid").c_str());
  if (result != CB_ERRSPACE) return true;
  MessageBox(kNoStorageText, kNoStorageCaption, MB_OK | MB_ICONERROR);
  return false;
}

BOOL CSettingsDlg::OnInitDialog() {
  auto fill = [this](int id, std::initializer_list<UINT> strings) {
    if (CWnd* combo = GetDlgItem(id)) {
      for (UINT s : strings) combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadResString(s).c_str()));
    }
  };
  auto fillRange = [this](int id, UINT first, UINT last) {
    CWnd* combo = GetDlgItem(id);
    if (!combo) return;
    const int step = first <= last ? 1 : -1;
    for (int s = static_cast<int>(first);; s += step) {
      combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadResString(static_cast<UINT>(s)).c_str()));
      if (s == static_cast<int>(last)) break;
    }
  };
  fillRange(247, 1181, 1189);
  fill(249, {1249, 1252, 1254, 1250, 1251, 1253, 1256, 1255});
  fillRange(251, 1198, 1218);
  fillRange(251, 1238, 1219);
  fill(253, {1239, 1240, 1241, 1242, 1243, 1247, 1246, 1245, 1244});
  fillRange(243, 1322, 1385);
  fillRange(244, 1263, 1272);
  if (CWnd* combo = GetDlgItem(259)) {
    for (UINT s : {1218u, 1262u, 1261u}) {
      combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FormatResText(LoadResString(s), {}).c_str()));
    }
  }
  ListSounds(259);
  if (m_announcement >= kAnnouncementStyles) {
    const std::string named = settings_->GetString(StringSetting::kActivateableCue);
    const int count = static_cast<int>(SendDlgItemMessage(259, CB_GETCOUNT, 0, 0));
    for (int k = kAnnouncementStyles; k < count && !named.empty(); ++k) {
      if (ComboText(259, k) == named) {
        m_announcement = k;
        break;
      }
    }
  }
  fill(289, {1243});
  m_sound = 0;
  CDialog::OnInitDialog();
  return TRUE;
}

void CSettingsDlg::Enable(int id, bool on) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

void CSettingsDlg::UpdateControls() {
  const bool on = m_speechOn != 0;
  for (int id : kSpeechDependentControls) Enable(id, on);
  if (CWnd* like = GetDlgItem(280)) like->ShowWindow(m_class == 0 ? SW_HIDE : SW_SHOW);
  const bool page = m_class == 0;
  const bool own = on && !page && !m_likePage;
  Enable(248, on && (page || !m_likePage));
  Enable(249, on && (page || !m_likePage));
  for (int id : kVoiceDetailControls) Enable(id, own);
  for (int id : kTextControls) Enable(id, on && !page && ClassHasTexts(m_class));
  for (int id : kSoundControls) Enable(id, on && !page && ClassHasSound(m_class));
}

void CSettingsDlg::OnShowWindow(BOOL show, UINT status) {
  CDialog::OnShowWindow(show, status);
  if (!show) return;
  if (!soundsListed_) {
    soundsListed_ = true;
    ListSounds(289);
    SendDlgItemMessage(289, CB_SETCURSEL, 0, 0);
    m_sound = 0;
  }
  if (CWnd* focus = GetDlgItem(296)) focus->ShowWindow(SW_SHOW);
  UpdateControls();
  if (CWnd* first = GetDlgItem(m_speechOn ? 247 : 256)) GotoDlgCtrl(first);
}

void CSettingsDlg::OnDestroy() {
  CloseMedia();
  CDialog::OnDestroy();
}

void CSettingsDlg::OnReset() {
  if (AfxMessageBox(LoadResString(StringId::kAskRestoreSpeechSettings).c_str(), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return;
  settings_->ResetSpeechDefaults();
  TakeInitialValues();
  settings_->SetInt(IntSetting::kEventAnnouncement, 1);
  m_announcement = 1;
  LoadClass(m_class);
  UpdateData(FALSE);
  UpdateControls();
  OnSpeechOn();
}

void CSettingsDlg::OnSpeechOn() {
  UpdateData(TRUE);
  if (!m_speechOn &&
      AfxMessageBox(LoadResString(StringId::kAskSpeechOff).c_str(), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) {
    m_speechOn = 1;
    CheckDlgButton(256, BST_CHECKED);
    return;
  }
  StoreClass(m_class);
  LoadClass(m_class);
  settings_->SetBool(BoolSetting::kSpeechOn, m_speechOn);
  UpdateData(FALSE);
  UpdateControls();
}

void CSettingsDlg::OnFocusSwitch() {
  settings_->SetBool(BoolSetting::kAnnounceTaskSwitch, IsDlgButtonChecked(296) == BST_CHECKED ? 1 : 0);
}

void CSettingsDlg::OnTaskSwitch() {
  settings_->SetInt(IntSetting::kTaskSwitchLevel, IsDlgButtonChecked(294) == BST_CHECKED ? 2 : 0);
}

void CSettingsDlg::OnVoiceSwitch() {
  settings_->SetBool(BoolSetting::kVoiceFlag, IsDlgButtonChecked(263) == BST_CHECKED ? 1 : 0);
}

void CSettingsDlg::OnClassChange() {
  const int previous = m_class;
  UpdateData(TRUE);
  const int next = m_class;
  StoreClass(previous);
  LoadClass(next);
  UpdateData(FALSE);
  UpdateControls();
}

void CSettingsDlg::OnLikePage() {
  if (m_class == 0) {
    CheckDlgButton(280, BST_CHECKED);
    m_likePage = 1;
    return;
  }
  m_likePage = IsDlgButtonChecked(280) == BST_CHECKED ? 1 : 0;
  settings_->SetBool(kSpeechClasses[m_class].likeBool, m_likePage);
  LoadClass(m_class);
  UpdateData(FALSE);
  UpdateControls();
}

bool CSettingsDlg::ChooseDictionaryLanguage(LANGID* language) {
  CListSelectDialog dialog(language, this);
  return dialog.DoModal() == IDOK;
}

void CSettingsDlg::RunDictionaryDialog(LANGID language, const std::string& userName) {
  CDictionaryDlg dictionary(language, userName, settings_, speech_, this);
  dictionary.DoModal();
}

void CSettingsDlg::OnDictionary() {
  LANGID language = static_cast<LANGID>(settings_->GetInt(IntSetting::kInstallLanguage));
  const int primary = language & 0x3FF;
  if (primary != 0x04 && primary != 0x12 && !ChooseDictionaryLanguage(&language)) return;
  char user[128] = {};
  DWORD size = sizeof user;
  if (!GetUserNameA(user, &size) || !user[0]) return;
  RunDictionaryDialog(language, user);
}

void CSettingsDlg::Speak(const std::string& text, int language, int voice, int style, int rate, int volume,
                         bool cue) {
  if (speech_) speech_->SpeakText(text.c_str(), language, voice, style, rate, volume, cue);
}

void CSettingsDlg::PlaySoundFile(const std::string& path) {
  if (!media_) return;
  MCIWndClose(media_);
  if (MCIWndOpen(media_, path.c_str(), 0) != 0) return;
  MCIWndHome(media_);
  MCIWndPlay(media_);
}

void CSettingsDlg::OnPreview() {
  UpdateData(TRUE);
  const std::string folder = settings_->GetString(StringSetting::kProgramFolder);
  std::string text = m_before.Str() + FormatResText(LoadResString(StringId::kVoiceSample), {ComboText(247, m_class)}) + m_after.Str();
  if (m_announcement == 1) {
    text += " " + LoadResString(StringId::kClickable);
  } else if (m_announcement == 2) {
    text = LoadResString(StringId::kClickable) + " " + text;
  } else if (m_announcement >= kAnnouncementStyles) {
    PlaySoundFile(folder + ComboText(259, m_announcement));
  }
  if (m_sound > 0) PlaySoundFile(folder + ComboText(289, m_sound));
  const CVoiceParams range;
  const int rate = std::clamp((90 - m_rate - m_rateOffset) * 10, range.rateMin, range.rateMax);
  long volume = 65535L >> m_volume;
  if (m_volumeStep < 5) {
    volume = std::min(volume << (4 - m_volumeStep), 65535L);
  } else {
    volume = std::max(volume >> (m_volumeStep - 4), 127L);
  }
  Speak(text, settings_->GetInt(IntSetting::kInstallLanguage), m_voice, m_style, rate, static_cast<int>(volume),
        m_announcement >= kAnnouncementStyles);
}

void CSettingsDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (!m_speechOn && SavedSpeechOn()) {
    settings_->SetInt(IntSetting::kDefaultReadingMode, 1);
    settings_->SetInt(IntSetting::kReadingMode, 1);
  }
  if (rateMoved_ && m_rate >= 0) settings_->SetInt(IntSetting::kPageVoiceRate, 700 - 10 * m_rate);
  if (volumeMoved_ && m_volume >= 0) settings_->SetInt(IntSetting::kPageVoiceVolume, 65535 >> m_volume);
  settings_->SetBool(BoolSetting::kEchoCharacters, m_echoChars);
  settings_->SetBool(BoolSetting::kEchoWords, m_echoWords);
  settings_->SetBool(BoolSetting::kVoiceFlag, m_voiceSwitch);
  StoreClass(m_class);
  if (m_announcement >= 0) {
    settings_->SetInt(IntSetting::kEventAnnouncement, m_announcement);
    settings_->SetString(StringSetting::kActivateableCue,
                         m_announcement >= kAnnouncementStyles ? ComboText(259, m_announcement) : std::string());
  }
  settings_->Save();
  EndDialog(IDOK);
}

void CSettingsDlg::OnCancel() {
  settings_->Reload();
  EndDialog(IDCANCEL);
}

BOOL CSettingsDlg::OnHelpInfo(HELPINFO* info) { return ShowPopupHelp(this, info, kSettingsHelp); }

SettingsDialogOutcome RunSettingsDialog(CSettings* settings, CSpeechManager* speech, CWnd* parent) {
  SettingsDialogOutcome outcome;
  if (!settings) return outcome;
  const int mode = settings->GetInt(IntSetting::kDefaultReadingMode);
  const int announcement = settings->GetInt(IntSetting::kEventAnnouncement);
  CSettingsDlg dialog(settings, speech, parent);
  outcome.ok = dialog.DoModal() == IDOK;
  if (outcome.ok) {
    outcome.readingModeChanged = settings->GetInt(IntSetting::kDefaultReadingMode) != mode;
    outcome.announcementChanged = settings->GetInt(IntSetting::kEventAnnouncement) != announcement;
  }
  return outcome;
}
