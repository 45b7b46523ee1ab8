// CSettings: the browser's numbered settings (BOOL n, INT n, STRING n) in memory, loaded from and saved to the
// registry under HKEY_CURRENT_USER "<profile key>\Settings", with the defaults installer and the change stamp
// (INT 116) that keeps several stores of the station in step.
//
// Decisions:
// - Indices are checked: an index outside an array reads 0 or "" and writes nothing.
// - Save writes only the values this store was asked to change (Set*, resets, SetVoiceDefaults) since it
//   last saved, so values that other programs write into the same keys (the hook library's BOOL 86-88 and
//   INT 114) are not overwritten with stale copies; a reload after another store's save keeps this store's
//   unsaved changes, while Reload (the cancel of the dialogs and of the spoken menu) drops them. Save raises
//   the stored stamp to max(stored, cached) + 1, so the stamp only grows; a store that is destroyed writes
//   nothing.
// - The installer rewrites everything only when no "Version" is stored; a store of another build only adds
//   the defaults that are missing, so an update keeps the user's settings.
// - A registry value of the wrong type or size reads as absent.
// - The start page of the platform's browser control is written under HKEY_CURRENT_USER only.
// - STRING 32, the program folder, is the installation's top folder (the browser's folder, station.h) with a
//   trailing '/', whichever of the system's programs runs.
// - The other programs' set-up (InstallMissingDefaults: the desktop reader's start on an account where the
//   browser never ran) writes the defaults of the browser's first start where values are missing and never
//   overwrites a value that is there.
#pragma once

#include <bitset>
#include <functional>
#include <string>
#include <vector>

#include "speech_services/settings/SettingsCatalogue.h"
#include "win/language.h"
#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

// What the display defaults are computed from: the system's icon-title font, the screen's vertical dots per
// inch and the window text and window background colours (red in the low byte).
struct SettingsDisplayMetrics {
  int fontHeight = -16;          // pixels; negative: character height
  std::string faceName = "Sans";
  int dpi = 96;
  COLORREF textColour = 0x000000;
  COLORREF windowColour = 0xFFFFFF;
};

class CSettings {
 public:
  static constexpr int kBoolCount = zelora::settings::kBoolCount;
  static constexpr int kIntCount = zelora::settings::kIntCount;
  static constexpr int kStringCount = zelora::settings::kStringCount;
  static constexpr int kSavedBools = 89;    // BOOL 0 to 88
  static constexpr int kSavedInts = 115;    // INT 0 to 114
  static constexpr int kSavedStrings = 31;  // STRING 0 to 30
  static constexpr int kStampIndex = Number(IntSetting::kChangeStamp);
  static constexpr const char* kDefaultProfileKey = "Software\\Orv\\Zelora 3.04";

  explicit CSettings(const char* profileKey = kDefaultProfileKey);
  // Writes the first start's defaults that are missing, keeping every stored value; nothing once this build's
  // "Version" is stored.
  static void InstallMissingDefaults(const char* profileKey = kDefaultProfileKey);
  virtual ~CSettings();
  CSettings(const CSettings&) = delete;
  CSettings& operator=(const CSettings&) = delete;

  // By number, for code that walks a block of settings; everything else names the setting.
  int GetBool(int index);
  int GetInt(int index);
  std::string GetString(int index);
  void SetBool(int index, int value);
  void SetInt(int index, int value);
  void SetString(int index, const std::string& text);
  int GetBool(BoolSetting id) { return GetBool(Number(id)); }
  int GetInt(IntSetting id) { return GetInt(Number(id)); }
  std::string GetString(StringSetting id) { return GetString(Number(id)); }
  void SetBool(BoolSetting id, int value) { SetBool(Number(id), value); }
  void SetInt(IntSetting id, int value) { SetInt(Number(id), value); }
  void SetString(StringSetting id, const std::string& text) { SetString(Number(id), text); }

  // Writes what this store changed and raises the stamp; ERROR_SUCCESS or the first failure.
  LONG Save();
  // Drops this store's unsaved changes and reads every stored value again (the cancel of the dialogs).
  void Reload();
  // Reads the stored values again, keeping this store's unsaved changes.
  void LoadAll();

  void ResetSpeechDefaults();
  void ResetReadingDefaults();
  void ResetKeypadOptions();
  void ResetDisplayDefaults();
  void SetVoiceDefaults(LANGID language);

  static const char* GetBuildVersion() { return "3.0420041114"; }
  // The LANGID of a two-letter installation code (resource string 1133); 0x409 for any other text.
  static LANGID InstallLanguage(const std::string& code);

  // Where display defaults come from (the platform's system metrics once they exist); tests inject values.
  static void SetDisplayMetricsSource(std::function<SettingsDisplayMetrics()> source);

 private:
  CSettings(const char* profileKey, bool keepStored);
  std::string Path(const char* sub) const;
  DWORD StoredStamp();
  void RefreshIfStale();
  void ReadStored();
  void Install(bool full);
  void PerStartValues();
  void SetDisplayDefaults(const SettingsDisplayMetrics& m);
  void SetLanguageTexts(LANGID language, bool reset);

  std::string profile_;
  bool keepStored_ = false;  // the other programs' set-up: no stored value is overwritten
  std::string programFolder_;
  std::string classFont_;  // resource string 1167
  std::vector<int> bools_;
  std::vector<int> ints_;
  std::vector<std::string> strings_;
  std::bitset<kSavedBools> boolChanged_;
  std::bitset<kSavedInts> intChanged_;
  std::bitset<kSavedStrings> stringChanged_;
  DWORD cachedStamp_ = 0;
  HKEY stampKey_ = nullptr;  // "Settings\INT", kept open: every get reads the stamp
};

ZELORA_API_END
