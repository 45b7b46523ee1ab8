// CSettingsDlg: the speech settings. Speech on or off, the page voice with its rate and volume, the voice,
// style, rate and volume offsets, sound and spoken texts of each class of speech (page, search result,
// visited link, link, list item, heading, meta text, status, messages), how activateable elements are
// announced, the hook library's task-switch and echo options; a preview of the class shown, the defaults,
// and the pronunciation dictionary. Some checks write to the settings at once; OK saves, Cancel reloads
// what was saved.
//
// Decisions:
// - The page rate and volume shown at opening are the nearest entries of their lists; OK writes INT 7 and
//   INT 8 only when the user chose an entry, so a stored value between two entries is kept.
// - The voice, style and offsets of a class are shown as the nearest entry of their lists.
// - The preview's rate is held within the voice engine's range.
// - Switching speech on or off keeps the changes made to the class shown: they are stored before the class
//   is shown again.
// - The announcement entry of a sound is found by its file name (STRING 10) when that is listed, so that a
//   changed folder listing does not swap the sound; OK leaves INT 42 and STRING 10 as they were when no
//   entry is selected.
// - Only a listing that fails counts as a failure: a folder without sound files is an empty list.
#pragma once

#include <string>

#include "mfc/Dialog.h"
#include "mfc/String.h"
#include "win/language.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSettings;
class CSpeechManager;

class CSettingsDlg : public CDialog {
 public:
  enum { IDD = 151 };
  static constexpr int kClasses = 9;
  static constexpr int kRates = 64;
  static constexpr int kVolumes = 10;

  // Takes the initial values from `settings` and creates the hidden media window for the sounds.
  CSettingsDlg(CSettings* settings, CSpeechManager* speech, CWnd* parent = nullptr);
  ~CSettingsDlg() override;
  CSettingsDlg(const CSettingsDlg&) = delete;
  CSettingsDlg& operator=(const CSettingsDlg&) = delete;

  // The dialog state, by control.
  int speechOn_ = 1;     // 256
  int taskSwitch_ = 0;   // 294
  int focusSwitch_ = 0;  // 296
  int voiceSwitch_ = 0;  // 263
  int echoChars_ = 0;    // 338
  int echoWords_ = 0;    // 340
  int rate_ = 0;         // 243: 700 - 10 * index words per minute
  int volume_ = 0;       // 244: 65535 >> index
  int class_ = 0;        // 247
  int likePage_ = 1;     // 280
  int voice_ = 0;        // 249
  int style_ = 0;        // 344-346
  int rateOffset_ = 20;  // 251: 200 - 10 * index
  int volumeStep_ = 4;   // 253: 4 - index
  int sound_ = 0;        // 289: 0 none, else a sound file
  int announcement_ = 1; // 259: three styles, then sound files
  CString before_;       // 242
  CString after_;        // 255

  // Shows class `cls` in the dialog state from the settings.
  void LoadClass(int cls);
  // Writes the dialog state into the settings of class `cls` (for the page, also into the classes like it).
  void StoreClass(int cls);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void DoDataExchange(CDataExchange* dx) override;

 protected:
  // The speech of the preview.
  virtual void Speak(const std::string& text, int language, int voice, int style, int rate, int volume, bool cue);
  // Plays a sound file in the media window (a later one replaces an earlier one).
  virtual void PlaySoundFile(const std::string& path);
  // Lets the user pick the language of the dictionary to edit; false when none was picked.
  virtual bool ChooseDictionaryLanguage(LANGID* language);
  // Runs the dictionary dialog of `language` for `userName`.
  virtual void RunDictionaryDialog(LANGID language, const std::string& userName);

  void OnShowWindow(BOOL show, UINT status);
  void OnDestroy();
  void OnReset();
  void OnSpeechOn();
  void OnFocusSwitch();
  void OnTaskSwitch();
  void OnVoiceSwitch();
  void OnClassChange();
  void OnLikePage();
  void OnDictionary();
  void OnPreview();
  void OnRateChosen() { rateMoved_ = true; }
  void OnVolumeChosen() { volumeMoved_ = true; }
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  void TakeInitialValues();
  // Adds the sound files of the data folder to the combo box `id`; false when they could not be listed.
  bool ListSounds(int id);
  int SoundEntry(const std::string& name);
  std::string ComboText(int id, int index);
  void UpdateControls();
  void Enable(int id, bool on);
  void CloseMedia();

  CSettings* settings_;
  CSpeechManager* speech_;
  HWND media_ = nullptr;
  bool rateMoved_ = false;  // the user chose an entry of the page rate or volume
  bool volumeMoved_ = false;
  bool soundsListed_ = false;
};

// What the caller of the dialog needs to know.
struct SettingsDialogOutcome {
  bool ok = false;                   // closed with OK (the settings were saved)
  bool readingModeChanged = false;   // INT 3 differs from before
  bool announcementChanged = false;  // INT 42 differs from before
};

// The frame's settings command: the dialog, modal, over `parent`.
SettingsDialogOutcome RunSettingsDialog(CSettings* settings, CSpeechManager* speech, CWnd* parent);

ZELORA_API_END
