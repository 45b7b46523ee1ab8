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
  class_ = 0;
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
  speechOn_ = settings_->GetBool(BoolSetting::kSpeechOn);
  taskSwitch_ = settings_->GetInt(IntSetting::kTaskSwitchLevel) == 2 ? 1 : 0;
  focusSwitch_ = settings_->GetBool(BoolSetting::kAnnounceTaskSwitch);
  voiceSwitch_ = settings_->GetBool(BoolSetting::kVoiceFlag);
  echoChars_ = settings_->GetBool(BoolSetting::kEchoCharacters);
  echoWords_ = settings_->GetBool(BoolSetting::kEchoWords);
  rate_ = std::clamp(70 - settings_->GetInt(IntSetting::kPageVoiceRate) / 10, 0, kRates - 1);
  volume_ = VolumeIndexOf(settings_->GetInt(IntSetting::kPageVoiceVolume));
  rateMoved_ = false;
  volumeMoved_ = false;
  announcement_ = settings_->GetInt(IntSetting::kEventAnnouncement);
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
  rateOffset_ = 20;
  volumeStep_ = 4;
  likePage_ = cls == 0 ? 1 : settings_->GetBool(own.likeBool);
  if (likePage_) {
    before_.Empty();
    after_.Empty();
    sound_ = 0;
    voice_ = std::clamp(settings_->GetInt(IntSetting::kPageVoice), 0, kVoices - 1);
    style_ = 0;
    return;
  }
  sound_ = own.soundString != kNoStringSetting ? SoundEntry(settings_->GetString(own.soundString)) : 0;
  before_ = own.beforeString != kNoStringSetting ? settings_->GetString(own.beforeString).c_str() : "";
  after_ = own.afterString != kNoStringSetting ? settings_->GetString(own.afterString).c_str() : "";
  voice_ = std::clamp(settings_->GetInt(own.firstInt), 0, kVoices - 1);
  style_ = std::clamp(settings_->GetInt(own.firstInt + 1), 0, 2);
  if (const int offset = settings_->GetInt(own.firstInt + 2)) rateOffset_ = std::clamp(20 - offset / 10, 0, kRateOffsets - 1);
  if (const int step = settings_->GetInt(own.firstInt + 3)) volumeStep_ = std::clamp(4 - step, 0, kVolumeSteps - 1);
}

void CSettingsDlg::StoreClass(int cls) {
  if (cls < 0 || cls >= kClasses) return;
  auto write = [this](int k) {
    const SpeechClassSettings& c = kSpeechClasses[k];
    if (c.soundString != kNoStringSetting)
      settings_->SetString(c.soundString, sound_ > 0 ? ComboText(289, sound_) : std::string());
    if (c.beforeString != kNoStringSetting) settings_->SetString(c.beforeString, before_.Str());
    if (c.afterString != kNoStringSetting) settings_->SetString(c.afterString, after_.Str());
    settings_->SetInt(c.firstInt, voice_);
    settings_->SetInt(c.firstInt + 1, style_);
    settings_->SetInt(c.firstInt + 2, 200 - 10 * rateOffset_);
    settings_->SetInt(c.firstInt + 3, 4 - volumeStep_);
  };
  if (cls == 0) {
    settings_->SetInt(IntSetting::kPageVoice, voice_);
    for (int k = 1; k < kClasses; ++k) {
      if (settings_->GetBool(kSpeechClasses[k].likeBool)) write(k);
    }
    return;
  }
  settings_->SetBool(kSpeechClasses[cls].likeBool, likePage_);
  write(cls);
}

void CSettingsDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, 256, speechOn_);
  DDX_Check(dx, 294, taskSwitch_);
  DDX_Check(dx, 296, focusSwitch_);
  DDX_Check(dx, 263, voiceSwitch_);
  DDX_Check(dx, 338, echoChars_);
  DDX_Check(dx, 340, echoWords_);
  DDX_CBIndex(dx, 243, rate_);
  DDX_CBIndex(dx, 244, volume_);
  DDX_CBIndex(dx, 247, class_);
  DDX_Check(dx, 280, likePage_);
  DDX_CBIndex(dx, 249, voice_);
  DDX_Radio(dx, 344, style_);
  DDX_CBIndex(dx, 251, rateOffset_);
  DDX_CBIndex(dx, 253, volumeStep_);
  DDX_CBIndex(dx, 289, sound_);
  DDX_CBIndex(dx, 259, announcement_);
  DDX_Text(dx, 242, before_);
  DDX_Text(dx, 255, after_);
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
  if (announcement_ >= kAnnouncementStyles) {
    const std::string named = settings_->GetString(StringSetting::kActivateableCue);
    const int count = static_cast<int>(SendDlgItemMessage(259, CB_GETCOUNT, 0, 0));
    for (int k = kAnnouncementStyles; k < count && !named.empty(); ++k) {
      if (ComboText(259, k) == named) {
        announcement_ = k;
        break;
      }
    }
  }
  fill(289, {1243});
  sound_ = 0;
  CDialog::OnInitDialog();
  return TRUE;
}

void CSettingsDlg::Enable(int id, bool on) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

void CSettingsDlg::UpdateControls() {
  const bool on = speechOn_ != 0;
  for (int id : kSpeechDependentControls) Enable(id, on);
  if (CWnd* like = GetDlgItem(280)) like->ShowWindow(class_ == 0 ? SW_HIDE : SW_SHOW);
  const bool page = class_ == 0;
  const bool own = on && !page && !likePage_;
  Enable(248, on && (page || !likePage_));
  Enable(249, on && (page || !likePage_));
  for (int id : kVoiceDetailControls) Enable(id, own);
  for (int id : kTextControls) Enable(id, on && !page && ClassHasTexts(class_));
  for (int id : kSoundControls) Enable(id, on && !page && ClassHasSound(class_));
}

void CSettingsDlg::OnShowWindow(BOOL show, UINT status) {
  CDialog::OnShowWindow(show, status);
  if (!show) return;
  if (!soundsListed_) {
    soundsListed_ = true;
    ListSounds(289);
    SendDlgItemMessage(289, CB_SETCURSEL, 0, 0);
    sound_ = 0;
  }
  if (CWnd* focus = GetDlgItem(296)) focus->ShowWindow(SW_SHOW);
  UpdateControls();
  if (CWnd* first = GetDlgItem(speechOn_ ? 247 : 256)) GotoDlgCtrl(first);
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
  announcement_ = 1;
  LoadClass(class_);
  UpdateData(FALSE);
  UpdateControls();
  OnSpeechOn();
}

void CSettingsDlg::OnSpeechOn() {
  UpdateData(TRUE);
  if (!speechOn_ &&
      AfxMessageBox(LoadResString(StringId::kAskSpeechOff).c_str(), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) {
    speechOn_ = 1;
    CheckDlgButton(256, BST_CHECKED);
    return;
  }
  StoreClass(class_);
  LoadClass(class_);
  settings_->SetBool(BoolSetting::kSpeechOn, speechOn_);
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
  const int previous = class_;
  UpdateData(TRUE);
  const int next = class_;
  StoreClass(previous);
  LoadClass(next);
  UpdateData(FALSE);
  UpdateControls();
}

void CSettingsDlg::OnLikePage() {
  if (class_ == 0) {
    CheckDlgButton(280, BST_CHECKED);
    likePage_ = 1;
    return;
  }
  likePage_ = IsDlgButtonChecked(280) == BST_CHECKED ? 1 : 0;
  settings_->SetBool(kSpeechClasses[class_].likeBool, likePage_);
  LoadClass(class_);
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
  std::string text = before_.Str() + FormatResText(LoadResString(StringId::kVoiceSample), {ComboText(247, class_)}) + after_.Str();
  if (announcement_ == 1) {
    text += " " + LoadResString(StringId::kClickable);
  } else if (announcement_ == 2) {
    text = LoadResString(StringId::kClickable) + " " + text;
  } else if (announcement_ >= kAnnouncementStyles) {
    PlaySoundFile(folder + ComboText(259, announcement_));
  }
  if (sound_ > 0) PlaySoundFile(folder + ComboText(289, sound_));
  const CVoiceParams range;
  const int rate = std::clamp((90 - rate_ - rateOffset_) * 10, range.rateMin, range.rateMax);
  long volume = 65535L >> volume_;
  if (volumeStep_ < 5) {
    volume = std::min(volume << (4 - volumeStep_), 65535L);
  } else {
    volume = std::max(volume >> (volumeStep_ - 4), 127L);
  }
  Speak(text, settings_->GetInt(IntSetting::kInstallLanguage), voice_, style_, rate, static_cast<int>(volume),
        announcement_ >= kAnnouncementStyles);
}

void CSettingsDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (!speechOn_ && SavedSpeechOn()) {
    settings_->SetInt(IntSetting::kDefaultReadingMode, 1);
    settings_->SetInt(IntSetting::kReadingMode, 1);
  }
  if (rateMoved_ && rate_ >= 0) settings_->SetInt(IntSetting::kPageVoiceRate, 700 - 10 * rate_);
  if (volumeMoved_ && volume_ >= 0) settings_->SetInt(IntSetting::kPageVoiceVolume, 65535 >> volume_);
  settings_->SetBool(BoolSetting::kEchoCharacters, echoChars_);
  settings_->SetBool(BoolSetting::kEchoWords, echoWords_);
  settings_->SetBool(BoolSetting::kVoiceFlag, voiceSwitch_);
  StoreClass(class_);
  if (announcement_ >= 0) {
    settings_->SetInt(IntSetting::kEventAnnouncement, announcement_);
    settings_->SetString(StringSetting::kActivateableCue,
                         announcement_ >= kAnnouncementStyles ? ComboText(259, announcement_) : std::string());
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
