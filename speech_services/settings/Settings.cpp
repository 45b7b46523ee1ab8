#include "speech_services/settings/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/SearchEngineList.h"
#include "win/display.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/station.h"
#include "zelres/StringIds.h"

namespace {

constexpr const char* kVersionAbsent = "0.0000000000";

std::mutex gMetricsLock;
std::function<SettingsDisplayMetrics()> gMetricsSource;

// The system's own values: its icon-title font, the screen's vertical dots per inch and the window colours.
SettingsDisplayMetrics SystemDisplayMetrics() {
  SettingsDisplayMetrics m;
  LOGFONTA font{};
  if (SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0)) {
    if (font.lfHeight != 0) m.fontHeight = font.lfHeight;
    font.lfFaceName[LF_FACESIZE - 1] = '\0';
    if (font.lfFaceName[0]) m.faceName = font.lfFaceName;
  }
  if (int dpi = GetDeviceCaps(nullptr, LOGPIXELSY); dpi > 0) m.dpi = dpi;
  m.textColour = GetSysColor(COLOR_WINDOWTEXT);
  m.windowColour = GetSysColor(COLOR_WINDOW);
  return m;
}

SettingsDisplayMetrics DisplayMetrics() {
  std::lock_guard<std::mutex> lock(gMetricsLock);
  return gMetricsSource ? gMetricsSource() : SystemDisplayMetrics();
}

std::string Name(int index) { return std::to_string(index); }

// Whether a key is opened as it stands (read only) or created when missing (read and write).
enum class RegKeyAccess { kOpen, kCreate };

// An open registry key, closed with the object.
class RegKey {
 public:
  RegKey(HKEY root, const std::string& path, RegKeyAccess access) {
    LONG r = access == RegKeyAccess::kCreate
                 ? RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr)
                 : RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key_);
    if (r != ERROR_SUCCESS) {
      key_ = nullptr;
      status_ = r;
    }
  }
  ~RegKey() {
    if (key_) RegCloseKey(key_);
  }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  explicit operator bool() const { return key_ != nullptr; }
  LONG status() const { return status_; }

  bool ReadDword(const std::string& name, int* value) const {
    if (!key_) return false;
    DWORD type = 0, v = 0, size = sizeof v;
    if (RegQueryValueExA(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof v) {
      return false;
    }
    *value = static_cast<int>(v);
    return true;
  }
  bool ReadString(const std::string& name, std::string* text, DWORD limit = 0) const {
    if (!key_) return false;
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
      return false;
    }
    std::string data(size, '\0');
    if (size && RegQueryValueExA(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
                    ERROR_SUCCESS) {
      return false;
    }
    data.resize(std::min<size_t>(size, data.size()));
    data.resize(strnlen(data.c_str(), data.size()));
    if (limit && data.size() >= limit) data.resize(limit - 1);
    *text = std::move(data);
    return true;
  }
  bool Has(const std::string& name) const {
    return key_ && RegQueryValueExA(key_, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  }
  LONG WriteDword(const std::string& name, int value) const {
    if (!key_) return status_;
    DWORD v = static_cast<DWORD>(value);
    return RegSetValueExA(key_, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  }
  LONG WriteString(const std::string& name, const std::string& text) const {
    if (!key_) return status_;
    return RegSetValueExA(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
  }

 private:
  HKEY key_ = nullptr;
  LONG status_ = ERROR_FILE_NOT_FOUND;
};

bool IsLanguage(LANGID id, int primary) { return (id & 0x3FF) == primary; }

constexpr int kChinese = 0x04, kJapanese = 0x11, kKorean = 0x12, kThai = 0x1E;

using zelora::settings::kBoolDefaults;
using zelora::settings::kClassFonts;
using zelora::settings::kClassSizes;
using zelora::settings::kIntDefaults;
using zelora::settings::kStringDefaults;

// The display classes after normal text: their texts before and after, their voice-like-the-page flag and
// their drawn-like-normal-text flag, in class order.
struct ClassTexts {
  StringSetting before;
  StringSetting after;
  BoolSetting voiceLikePage;
  BoolSetting likeNormal;
};
constexpr ClassTexts kClassTexts[] = {
    {StringSetting::kVisitedLinkTextBefore, StringSetting::kVisitedLinkTextAfter,
     BoolSetting::kVisitedLinkVoiceLikePage, BoolSetting::kVisitedLinkLikeNormal},
    {StringSetting::kLinkTextBefore, StringSetting::kLinkTextAfter, BoolSetting::kLinkVoiceLikePage,
     BoolSetting::kLinkLikeNormal},
    {StringSetting::kListItemTextBefore, StringSetting::kListItemTextAfter, BoolSetting::kListItemVoiceLikePage,
     BoolSetting::kListItemLikeNormal},
    {StringSetting::kHeadingTextBefore, StringSetting::kHeadingTextAfter, BoolSetting::kHeadingVoiceLikePage,
     BoolSetting::kHeadingLikeNormal},
};

// The texts before and after of the display classes.
constexpr StringSetting kClassTextsBeforeAfter[] = {
    StringSetting::kVisitedLinkTextBefore, StringSetting::kVisitedLinkTextAfter, StringSetting::kLinkTextBefore,
    StringSetting::kLinkTextAfter,         StringSetting::kListItemTextBefore,   StringSetting::kListItemTextAfter,
    StringSetting::kHeadingTextBefore,     StringSetting::kHeadingTextAfter};

const char* const kApps[] = {"notepad",  "WINHLP32", "mplayer2", "winamp", "realplay", "Rundll32",
                             "ie5setup", "Quellor",  "RNAAPP",   "MPREXE", "UTILW",    "WMPLAYER",
                             "ICWCONN1", "mobsync",  "KAVO40CLS", "wordpad"};

}  // namespace

void CSettings::SetDisplayMetricsSource(std::function<SettingsDisplayMetrics()> source) {
  std::lock_guard<std::mutex> lock(gMetricsLock);
  gMetricsSource = std::move(source);
}

LANGID CSettings::InstallLanguage(const std::string& code) {
  static const struct {
    const char* code;
    LANGID id;
  } kCodes[] = {{"es", 0x40A}, {"me", 0x80A}, {"fr", 0x40C}, {"fc", 0xC0C}, {"de", 0x407}, {"it", 0x410},
                {"pt", 0x416}, {"nl", 0x413}, {"no", 0x414}, {"se", 0x41D}, {"fi", 0x40B}, {"dk", 0x406},
                {"jp", 0x411}, {"ct", 0x804}, {"cm", 0x404}, {"ch", 0xC04}, {"kr", 0x412}, {"th", 0x41E},
                {"uk", 0x809}};
  for (const auto& c : kCodes) {
    if (code == c.code) return c.id;
  }
  return zelora::win::kLangEnglishUs;
}

CSettings::CSettings(const char* profileKey) : CSettings(profileKey, /*keepStored=*/false) {}

CSettings::CSettings(const char* profileKey, bool keepStored)
    : profile_(profileKey ? profileKey : kDefaultProfileKey),
      keepStored_(keepStored),
      bools_(kBoolCount, 0),
      ints_(kIntCount, 0),
      strings_(kStringCount) {
  classFont_ = LoadResString(StringId::kClassFont);
  programFolder_ = zelora::station::ProgramDir();
  if (programFolder_.empty() || programFolder_.back() != '/') programFolder_ += '/';

  std::string version = kVersionAbsent;
  bool hasVersion = RegKey(HKEY_CURRENT_USER, Path("Settings"), RegKeyAccess::kOpen).ReadString("Version", &version);
  if (version != GetBuildVersion()) Install(!hasVersion && !keepStored);
  LoadAll();
  PerStartValues();
}

void CSettings::InstallMissingDefaults(const char* profileKey) { CSettings settings(profileKey, /*keepStored=*/true); }

CSettings::~CSettings() {
  if (stampKey_) RegCloseKey(stampKey_);
}

std::string CSettings::Path(const char* sub) const { return profile_ + "\\" + sub; }

DWORD CSettings::StoredStamp() {
  // The key stays open between gets; a key deleted or replaced meanwhile is opened again once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!stampKey_ && RegOpenKeyExA(HKEY_CURRENT_USER, Path("Settings\\INT").c_str(), 0, KEY_QUERY_VALUE,
                                     &stampKey_) != ERROR_SUCCESS) {
      stampKey_ = nullptr;
      return 0;
    }
    DWORD type = 0, value = 0, size = sizeof value;
    LONG r =
        RegQueryValueExA(stampKey_, Name(kStampIndex).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (r == ERROR_SUCCESS) return (type == REG_DWORD && size == sizeof value) ? value : 0;
    if (r == ERROR_FILE_NOT_FOUND) return 0;
    RegCloseKey(stampKey_);
    stampKey_ = nullptr;
  }
  return 0;
}

void CSettings::RefreshIfStale() {
  if (static_cast<int>(StoredStamp()) > static_cast<int>(cachedStamp_)) LoadAll();
}

int CSettings::GetBool(int index) {
  if (index < 0 || index >= kBoolCount) return 0;
  RefreshIfStale();
  return bools_[index];
}

int CSettings::GetInt(int index) {
  if (index == kStampIndex) return static_cast<int>(StoredStamp());
  if (index < 0 || index >= kIntCount) return 0;
  RefreshIfStale();
  return ints_[index];
}

std::string CSettings::GetString(int index) {
  if (index < 0 || index >= kStringCount) return {};
  RefreshIfStale();
  return strings_[index];
}

void CSettings::SetBool(int index, int value) {
  if (index < 0 || index >= kBoolCount) return;
  bools_[index] = value != 0;
  if (index < kSavedBools) boolChanged_.set(index);
}

void CSettings::SetInt(int index, int value) {
  if (index == kStampIndex) {
    RegKey(HKEY_CURRENT_USER, Path("Settings\\INT"), RegKeyAccess::kCreate).WriteDword(Name(kStampIndex), value);
    return;
  }
  if (index < 0 || index >= kIntCount) return;
  ints_[index] = value;
  if (index < kSavedInts) intChanged_.set(index);
}

void CSettings::SetString(int index, const std::string& text) {
  if (index < 0 || index >= kStringCount) return;
  strings_[index] = text;
  if (index < kSavedStrings) stringChanged_.set(index);
}

void CSettings::Reload() {
  boolChanged_.reset();
  intChanged_.reset();
  stringChanged_.reset();
  LoadAll();
}

void CSettings::ReadStored() {
  RegKey b(HKEY_CURRENT_USER, Path("Settings\\BOOL"), RegKeyAccess::kOpen);
  RegKey i(HKEY_CURRENT_USER, Path("Settings\\INT"), RegKeyAccess::kOpen);
  RegKey s(HKEY_CURRENT_USER, Path("Settings\\STRING"), RegKeyAccess::kOpen);
  for (int k = 0; k < kSavedBools; ++k) {
    if (boolChanged_.test(k)) continue;
    int v = 1;
    b.ReadDword(Name(k), &v);
    bools_[k] = v;
  }
  for (int k = 0; k < kSavedInts; ++k) {
    if (intChanged_.test(k)) continue;
    int v = 0;
    i.ReadDword(Name(k), &v);
    ints_[k] = v;
  }
  for (int k = 0; k < kSavedStrings; ++k) {
    if (stringChanged_.test(k)) continue;
    std::string v;
    s.ReadString(Name(k), &v);
    strings_[k] = std::move(v);
  }
}

void CSettings::LoadAll() {
  ReadStored();
  cachedStamp_ = StoredStamp();
}

LONG CSettings::Save() {
  // A class with a before or after text is neither spoken like the page nor shown like normal text.
  for (const ClassTexts& c : kClassTexts) {
    if (!strings_[Number(c.before)].empty() || !strings_[Number(c.after)].empty()) {
      if (bools_[Number(c.voiceLikePage)]) SetBool(c.voiceLikePage, 0);
      if (bools_[Number(c.likeNormal)]) SetBool(c.likeNormal, 0);
    }
  }
  LONG first = ERROR_SUCCESS;
  auto note = [&first](LONG r) {
    if (r != ERROR_SUCCESS && first == ERROR_SUCCESS) first = r;
    return r == ERROR_SUCCESS;
  };
  {
    RegKey b(HKEY_CURRENT_USER, Path("Settings\\BOOL"), RegKeyAccess::kCreate);
    for (int k = 0; k < kSavedBools; ++k) {
      if (boolChanged_.test(k) && note(b.WriteDword(Name(k), bools_[k]))) boolChanged_.reset(k);
    }
    RegKey i(HKEY_CURRENT_USER, Path("Settings\\INT"), RegKeyAccess::kCreate);
    for (int k = 0; k < kSavedInts; ++k) {
      if (intChanged_.test(k) && note(i.WriteDword(Name(k), ints_[k]))) intChanged_.reset(k);
    }
    RegKey s(HKEY_CURRENT_USER, Path("Settings\\STRING"), RegKeyAccess::kCreate);
    for (int k = 0; k < kSavedStrings; ++k) {
      if (stringChanged_.test(k) && note(s.WriteString(Name(k), strings_[k]))) stringChanged_.reset(k);
    }
    DWORD stamp = std::max(StoredStamp(), cachedStamp_) + 1;
    if (note(i.WriteDword(Name(kStampIndex), static_cast<int>(stamp)))) cachedStamp_ = stamp;
  }
  return first;
}

void CSettings::PerStartValues() {
  for (BoolSetting id :
       {BoolSetting::kPunctuationByName, BoolSetting::kSpeakCharacterName, BoolSetting::kSearchSelection,
        BoolSetting::kSearchMatchCase, BoolSetting::kSearchCarriedOption, BoolSetting::kLastSearchWeb,
        BoolSetting::kFrameActive, BoolSetting::kSpaceReading}) {
    bools_[Number(id)] = kBoolDefaults[Number(id)];
  }
  ints_[Number(IntSetting::kSearchDirection)] = kIntDefaults[Number(IntSetting::kSearchDirection)];
  ints_[Number(IntSetting::kCurrentLanguage)] = ints_[Number(IntSetting::kSpeechLanguage)];
  strings_[Number(StringSetting::kProgramFolder)] = programFolder_;
  strings_[Number(StringSetting::kSearchText)].clear();
  strings_[Number(StringSetting::kSearchEngineDefinition)].clear();
}

void CSettings::SetVoiceDefaults(LANGID language) {
  using enum IntSetting;
  int v[kIntCount];
  std::copy(std::begin(kIntDefaults), std::end(kIntDefaults), v);
  auto set = [&v](IntSetting id, int value) { v[Number(id)] = value; };
  if (IsLanguage(language, kChinese)) {
    set(kStatusVoice, 1), set(kStatusVoiceRateOffset, -30), set(kSearchResultVoice, 0);
    set(kSearchResultVoiceRateOffset, -30);
  } else if (IsLanguage(language, kJapanese)) {
    set(kStatusVoice, 1), set(kStatusVoiceRateOffset, 30), set(kSearchResultVoice, 0);
    set(kSearchResultVoiceRateOffset, -30), set(kVisitedLinkVoiceRateOffset, 30);
  } else if (IsLanguage(language, kKorean)) {
    set(kStatusVoice, 1), set(kSearchResultVoice, 0), set(kSearchResultVoiceStyle, 1);
  } else if (IsLanguage(language, kThai)) {
    set(kPageVoiceRate, 300), set(kPageVoice, 1), set(kMessageVoice, 1), set(kStatusVoice, 1);
    set(kSearchResultVoice, 0), set(kSearchResultVoiceStyle, 1), set(kVisitedLinkVoice, 0), set(kLinkVoice, 0);
  }
  for (int k = Number(kPageVoiceRate); k <= Number(kMetaTextVoiceVolumeStep); ++k) SetInt(k, v[k]);
}

void CSettings::SetDisplayDefaults(const SettingsDisplayMetrics& m) {
  int dpi = m.dpi > 0 ? m.dpi : 96;
  int size = static_cast<int>(std::abs(m.fontHeight) * 72.0 / dpi + 0.5);
  size = std::max(size, 8);
  auto red = [](COLORREF c) { return static_cast<int>(c & 0xFF); };
  auto green = [](COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); };
  auto blue = [](COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); };
  auto colour = [&](IntSetting first, COLORREF c) {
    SetInt(first, red(c));
    SetInt(first + 1, green(c));
    SetInt(first + 2, blue(c));
  };
  SetInt(IntSetting::kNormalSize, size);
  colour(IntSetting::kNormalRed, m.textColour);
  colour(IntSetting::kBackgroundRed, m.windowColour);
  // Each class's size is followed by its red, green and blue.
  for (IntSetting first : kClassSizes) {
    SetInt(first, first == IntSetting::kHeadingSize ? size + 4 : size);
    colour(first + 1, m.textColour);
  }
}

void CSettings::SetLanguageTexts(LANGID language, bool reset) {
  static const char kJapaneseDelimiters[] =
      "\x09\x0D\x0B\x0C\x0A\x20\xA0"
      "\x81\x40\x81\x69\x81\x6B\x81\x6D\x81\x6F\x81\x71\x81\x73\x81\x75\x81\x77\x81\x79\x81\x65\x81\x67"
      "\x81\x41\x81\x42\x81\x43\x81\x44\x81\x6A\x81\x6C\x81\x6E\x81\x70\x81\x72\x81\x74\x81\x76\x81\x78"
      "\x81\x7A\x81\x66\x81\x68\x81\x46\x81\x47\x81\x49";
  if (IsLanguage(language, kJapanese)) {
    SetString(StringSetting::kWordDelimiters, kJapaneseDelimiters);
  } else if (IsLanguage(language, kKorean)) {
    SetString(StringSetting::kWordDelimiters, "\x09\x0D\x0B\x0C\x0A\x20\x20");
  } else if (IsLanguage(language, kThai)) {
    SetString(StringSetting::kWordDelimiters, "\x09\x0D\x0B\x0C\x0A\x20\xA0\xE6");
  } else if (!IsLanguage(language, kChinese)) {
    SetString(StringSetting::kWordDelimiters, "\x09\x0D\x0B\x0C\x0A\x20\xA0");
  } else if (!reset) {
    SetString(StringSetting::kWordDelimiters, "");
  }
  if (IsLanguage(language, kKorean)) {
    SetString(StringSetting::kEngineName, "Orv TTS Korean");
  } else if (IsLanguage(language, kThai)) {
    SetString(StringSetting::kEngineName, "Orv TTS Thai");
  } else {
    SetString(StringSetting::kEngineName, "Orv Marlune Text-to-Speech");
  }
  if (IsLanguage(language, kChinese) || IsLanguage(language, kJapanese)) {
    SetString(StringSetting::kBlankCharacters, "\x09\x0D\x0B\x0C\x0A\x20\xA0\x81\x40");
  } else if (IsLanguage(language, kKorean)) {
    SetString(StringSetting::kBlankCharacters, "\x09\x0D\x0B\x0C\x0A\x20\x20\xA8\xCF\xA2\xE6");
  } else if (IsLanguage(language, kThai)) {
    SetString(StringSetting::kBlankCharacters, "\x09\x0D\x0B\x0C\x0A\x20\xA0");
  } else {
    SetString(StringSetting::kBlankCharacters, "\x09\x0D\x0B\x0C\x0A\x20\xA0\xAB\xBB");
  }
}

void CSettings::ResetSpeechDefaults() {
  static const int kSpeechFlags[] = {1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1, 0, 1};
  for (int k = 0; k < 14; ++k) SetBool(BoolSetting::kAnnounceTaskSwitch + k, kSpeechFlags[k]);
  SetInt(IntSetting::kTaskSwitchLevel, kIntDefaults[Number(IntSetting::kTaskSwitchLevel)]);
  SetInt(IntSetting::kEventAnnouncement, kIntDefaults[Number(IntSetting::kEventAnnouncement)]);
  SetInt(IntSetting::kRepeatedCharacterRun, kIntDefaults[Number(IntSetting::kRepeatedCharacterRun)]);
  LANGID language = static_cast<LANGID>(ints_[Number(IntSetting::kInstallLanguage)]);
  SetVoiceDefaults(language);
  SetLanguageTexts(language, /*reset=*/true);
  SetString(StringSetting::kSpokenByName, "\\<");
  for (StringSetting id : {StringSetting::kSearchResultCue, StringSetting::kVisitedLinkCue, StringSetting::kLinkCue,
                           StringSetting::kListItemCue, StringSetting::kMetaTextCue, StringSetting::kActivateableCue}) {
    SetString(id, "");
  }
  for (StringSetting id : kClassTextsBeforeAfter) SetString(id, "");
  SetString(StringSetting::kHeadingCue, kStringDefaults[Number(StringSetting::kHeadingCue)]);
  if (IsLanguage(language, kJapanese)) {
    SetString(StringSetting::kSearchResultCue, "Funk-2.mid");
    SetString(StringSetting::kVisitedLinkCue, "Funk-1.mid");
  }
}

void CSettings::ResetReadingDefaults() {
  // From the default-browser offer to the access keys; the cell information then comes after the cell.
  for (int k = Number(BoolSetting::kOfferDefaultBrowser); k <= Number(BoolSetting::kAnnounceAccessKeys); ++k) {
    SetBool(k, kBoolDefaults[k]);
  }
  SetBool(BoolSetting::kCellInfoAfter, 1);
  for (IntSetting id : {IntSetting::kHistoryEntries, IntSetting::kMetaRefreshSeconds, IntSetting::kAnnounceRubyText,
                        IntSetting::kNewWindows}) {
    SetInt(id, kIntDefaults[Number(id)]);
  }
}

void CSettings::ResetKeypadOptions() {
  SetBool(BoolSetting::kKeypadReading, 0);
  SetInt(IntSetting::kDefaultReadingMode, 0);
}

void CSettings::ResetDisplayDefaults() {
  SettingsDisplayMetrics m = DisplayMetrics();
  for (int k = Number(BoolSetting::kSystemColours); k <= Number(BoolSetting::kMetaTextStrikeout); ++k) {
    SetBool(k, kBoolDefaults[k]);
  }
  SetDisplayDefaults(m);
  SetString(StringSetting::kNormalFont, m.faceName);
  for (StringSetting id : kClassFonts) SetString(id, m.faceName);
  for (StringSetting id : kClassTextsBeforeAfter) SetString(id, "");
}

// Writes the defaults: all of them into emptied keys (full), or only those that are missing (an update).
void CSettings::Install(bool full) {
  HKEY user = HKEY_CURRENT_USER;
  SettingsDisplayMetrics m = DisplayMetrics();
  int oldTaskSwitch = 2, oldKeypad = 0, layout = 2;
  {
    RegKey b(user, Path("Settings\\BOOL"), RegKeyAccess::kOpen);
    RegKey i(user, Path("Settings\\INT"), RegKeyAccess::kOpen);
    i.ReadDword(Name(Number(IntSetting::kTaskSwitchLevel)), &oldTaskSwitch);
    b.ReadDword("101", &oldKeypad);  // the keypad option of older builds
    i.ReadDword(Name(Number(IntSetting::kInstallLayout)), &layout);
  }
  if (layout < 0 || layout > 2) layout = 2;

  {
    RegKey ie(user, "Software\\Microsoft\\Internet Explorer\\Main", RegKeyAccess::kCreate);
    if (ie && !(keepStored_ && ie.Has("Start Page"))) ie.WriteString("Start Page", programFolder_ + "zel4intro.html");
  }
  LANGID language = InstallLanguage(LoadResString(StringId::kInstallLanguage));
  if (full) {
    for (const char* sub : {"Settings\\BOOL", "Settings\\INT", "Settings\\STRING"}) {
      RegDeleteTreeA(user, Path(sub).c_str());
    }
  }

  // The defaults go through the arrays, then out to the registry.
  for (int k = 0; k < kSavedBools; ++k) bools_[k] = kBoolDefaults[k];
  bools_[Number(BoolSetting::kHistoryPaneShown)] = bools_[Number(BoolSetting::kStatusPaneShown)] = layout == 1 ? 0 : 1;
  bools_[Number(BoolSetting::kKeypadReading)] = oldKeypad != 0;
  for (int k = 0; k < kSavedInts; ++k) ints_[k] = kIntDefaults[k];
  ints_[Number(IntSetting::kTaskSwitchLevel)] = (oldTaskSwitch == 1 || oldTaskSwitch == 2) ? oldTaskSwitch : 2;
  SetVoiceDefaults(language);
  SetDisplayDefaults(m);
  ints_[Number(IntSetting::kInstallLanguage)] = ints_[Number(IntSetting::kSpeechLanguage)] = language;
  ints_[Number(IntSetting::kLargeToolbarImages)] = layout == 1 ? 1 : 0;
  ints_[Number(IntSetting::kInstallLayout)] = layout;
  for (int k = 0; k < kSavedStrings; ++k) strings_[k] = kStringDefaults[k];
  SetLanguageTexts(language, /*reset=*/false);
  strings_[Number(StringSetting::kNormalFont)] = m.faceName;
  for (StringSetting id : kClassFonts) strings_[Number(id)] = classFont_;
  RegKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE",
         RegKeyAccess::kOpen)
      .ReadString("", &strings_[Number(StringSetting::kPlatformBrowserPath)], 256);

  {
    RegKey b(user, Path("Settings\\BOOL"), RegKeyAccess::kCreate);
    RegKey i(user, Path("Settings\\INT"), RegKeyAccess::kCreate);
    RegKey s(user, Path("Settings\\STRING"), RegKeyAccess::kCreate);
    // The meta text's size-follows flag is left absent: it reads 1.
    for (int k = 0; k < kSavedBools; ++k) {
      if (k != Number(BoolSetting::kMetaTextSizeFollows) && (full || !b.Has(Name(k)))) b.WriteDword(Name(k), bools_[k]);
    }
    for (int k = 0; k < kSavedInts; ++k) {
      if (k == Number(IntSetting::kUnused44) || k == Number(IntSetting::kUnused45)) continue;
      if (full || !i.Has(Name(k))) i.WriteDword(Name(k), ints_[k]);
    }
    for (int k = 0; k < kSavedStrings; ++k) {
      if (k == Number(StringSetting::kWordDelimiters) && IsLanguage(language, kChinese)) continue;
      if (full || !s.Has(Name(k))) s.WriteString(Name(k), strings_[k]);
    }
    if (full) i.WriteDword(Name(kStampIndex), 0);
    RegKey(user, Path("Settings"), RegKeyAccess::kCreate).WriteString("Version", GetBuildVersion());
  }

  if (full || !RegKey(user, Path("Apps"), RegKeyAccess::kOpen)) {
    std::string version;
    RegKey(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion", RegKeyAccess::kOpen)
        .ReadString("CurrentVersion", &version);
    int count = version == "5.0" ? 15 : 16;
    RegKey apps(user, Path("Apps"), RegKeyAccess::kCreate);
    apps.WriteString("", std::to_string(count));
    for (int k = 1; k <= count; ++k) {
      RegKey(user, Path("Apps") + "\\" + Name(k), RegKeyAccess::kCreate).WriteString("", kApps[k - 1]);
    }
  }
  if (full || !RegKey(user, Path("Engines\\Default"), RegKeyAccess::kOpen))
    CSearchEngineList::The().WriteDefaults(user, Path("Engines"));
  boolChanged_.reset();
  intChanged_.reset();
  stringChanged_.reset();
}
