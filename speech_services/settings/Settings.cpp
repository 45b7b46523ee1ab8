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

// An open registry key, closed with the object.
class RegKey {
 public:
  RegKey(HKEY root, const std::string& path, bool create) {
    LONG r = create ? RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr)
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

// The flags after installation, BOOL 0 to 88; BOOL 0, 1 and 2 depend on the old values and are set apart.
constexpr int kBoolDefaults[CSettings::kSavedBools] = {
    1, 0, 1, 1, 0, 1, 0, 0, 0, 0,  // 0-9
    1, 0, 1, 0, 0, 1, 1, 1, 1, 1,  // 10-19
    0, 0, 1, 1, 1, 0, 0, 0, 0, 1,  // 20-29
    0, 1, 1, 1, 0, 0, 0, 0, 0, 1,  // 30-39
    1, 0, 0, 0, 0, 1, 0, 1, 1, 0,  // 40-49
    0, 1, 0, 0, 1, 0, 1, 1, 0, 0,  // 50-59
    0, 0, 0, 1, 0, 0, 0, 0, 1, 1,  // 60-69
    0, 0, 0, 0, 1, 0, 0, 1, 1, 1,  // 70-79
    1, 1, 1, 1, 1, 1, 0, 0, 0,     // 80-88
};

const char* const kFileTypeGroups =
    "/*MM*/ AIF AIFF ASF ASX AU AVI DIF IVF LSX M1V M3U "
    " MAC MID MIDI MMM MOV MP1 MP2 MP2V MP3 MP3U MPA MPE "
    " MPEG MPG MPGA MPV MPV2 PCT PIC PICT PLS PNTG PSD "
    " QDAT QPX QT ATI QTIF QTP QTS QTX RA RAM RF RJS RM RMM "
    " RMP RMX RNX RP RSML RSNML RT RV SDP SMI SMIL SSM "
    " WAV WAX WM WMA WMD WMP WMS WMV WMX WMZ WSF WVX XPL "
    "/*ZIP*/ ARC ARJ B64 BHX CAB EXE GZ HQX LZH MIM TAR TGZ UUE XXE Z ZIP "
    "/*Braille*/ BRF BRL ";

// The conversion form of STRING 26 (a form definition: title, address, method, encoding, markup before the
// terms, markup after them). It ships without a service address: the user supplies one.
const char* const kPdfConvertForm =
    "Conversion by Simple Form\n\npost\napplication/x-www-form-urlencoded\n<INPUT type='text' value='\n"
    "' name='url'>\n";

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
  return 0x409;
}

CSettings::CSettings(const char* profileKey) : CSettings(profileKey, false) {}

CSettings::CSettings(const char* profileKey, bool keepStored)
    : profile_(profileKey ? profileKey : kDefaultProfileKey),
      keepStored_(keepStored),
      bools_(kBoolCount, 0),
      ints_(kIntCount, 0),
      strings_(kStringCount) {
  classFont_ = LoadResString(1167);
  programFolder_ = zelora::station::ProgramDir();
  if (programFolder_.empty() || programFolder_.back() != '/') programFolder_ += '/';

  std::string version = kVersionAbsent;
  bool hasVersion = RegKey(HKEY_CURRENT_USER, Path("Settings"), false).ReadString("Version", &version);
  if (version != GetBuildVersion()) Install(!hasVersion && !keepStored);
  LoadAll();
  PerStartValues();
}

void CSettings::InstallMissingDefaults(const char* profileKey) { CSettings settings(profileKey, true); }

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
    LONG r = RegQueryValueExA(stampKey_, "116", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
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
    RegKey(HKEY_CURRENT_USER, Path("Settings\\INT"), true).WriteDword(Name(kStampIndex), value);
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
  RegKey b(HKEY_CURRENT_USER, Path("Settings\\BOOL"), false);
  RegKey i(HKEY_CURRENT_USER, Path("Settings\\INT"), false);
  RegKey s(HKEY_CURRENT_USER, Path("Settings\\STRING"), false);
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
  static const int kClassTexts[][4] = {{14, 15, 27, 44}, {17, 18, 28, 50}, {20, 21, 29, 56}, {23, 24, 30, 62}};
  for (const auto& c : kClassTexts) {
    if (!strings_[c[0]].empty() || !strings_[c[1]].empty()) {
      if (bools_[c[2]]) SetBool(c[2], 0);
      if (bools_[c[3]]) SetBool(c[3], 0);
    }
  }
  LONG first = ERROR_SUCCESS;
  auto note = [&first](LONG r) {
    if (r != ERROR_SUCCESS && first == ERROR_SUCCESS) first = r;
    return r == ERROR_SUCCESS;
  };
  {
    RegKey b(HKEY_CURRENT_USER, Path("Settings\\BOOL"), true);
    for (int k = 0; k < kSavedBools; ++k) {
      if (boolChanged_.test(k) && note(b.WriteDword(Name(k), bools_[k]))) boolChanged_.reset(k);
    }
    RegKey i(HKEY_CURRENT_USER, Path("Settings\\INT"), true);
    for (int k = 0; k < kSavedInts; ++k) {
      if (intChanged_.test(k) && note(i.WriteDword(Name(k), ints_[k]))) intChanged_.reset(k);
    }
    RegKey s(HKEY_CURRENT_USER, Path("Settings\\STRING"), true);
    for (int k = 0; k < kSavedStrings; ++k) {
      if (stringChanged_.test(k) && note(s.WriteString(Name(k), strings_[k]))) stringChanged_.reset(k);
    }
    DWORD stamp = std::max(StoredStamp(), cachedStamp_) + 1;
    if (note(i.WriteDword(Name(kStampIndex), static_cast<int>(stamp)))) cachedStamp_ = stamp;
  }
  return first;
}

void CSettings::PerStartValues() {
  for (int k = 90; k <= 95; ++k) bools_[k] = 0;
  bools_[96] = 1;
  bools_[97] = 0;
  ints_[118] = 1;
  ints_[117] = ints_[78];
  strings_[32] = programFolder_;
  strings_[33].clear();
  strings_[34].clear();
}

void CSettings::SetVoiceDefaults(LANGID language) {
  int v[42] = {};
  v[7] = 180;
  v[8] = 65535;
  v[14] = 6;
  v[18] = 2;
  v[22] = 1;
  v[23] = 1;
  v[26] = 1;
  v[36] = -30;
  if (IsLanguage(language, kChinese)) {
    v[14] = 1, v[16] = -30, v[18] = 0, v[20] = -30;
  } else if (IsLanguage(language, kJapanese)) {
    v[14] = 1, v[16] = 30, v[18] = 0, v[20] = -30, v[24] = 30;
  } else if (IsLanguage(language, kKorean)) {
    v[14] = 1, v[18] = 0, v[19] = 1;
  } else if (IsLanguage(language, kThai)) {
    v[7] = 300, v[9] = 1, v[10] = 1, v[14] = 1, v[18] = 0, v[19] = 1, v[22] = 0, v[26] = 0;
  }
  for (int k = 7; k <= 41; ++k) SetInt(k, v[k]);
}

void CSettings::SetDisplayDefaults(const SettingsDisplayMetrics& m) {
  int dpi = m.dpi > 0 ? m.dpi : 96;
  int size = static_cast<int>(std::abs(m.fontHeight) * 72.0 / dpi + 0.5);
  size = std::max(size, 8);
  auto red = [](COLORREF c) { return static_cast<int>(c & 0xFF); };
  auto green = [](COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); };
  auto blue = [](COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); };
  auto colour = [&](int first, COLORREF c) {
    SetInt(first, red(c));
    SetInt(first + 1, green(c));
    SetInt(first + 2, blue(c));
  };
  SetInt(46, size);
  colour(47, m.textColour);
  colour(50, m.windowColour);
  for (int first : {53, 57, 61, 65, 69, 73}) {
    SetInt(first, first == 69 ? size + 4 : size);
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
    SetString(0, kJapaneseDelimiters);
  } else if (IsLanguage(language, kKorean)) {
    SetString(0, "\x09\x0D\x0B\x0C\x0A\x20\x20");
  } else if (IsLanguage(language, kThai)) {
    SetString(0, "\x09\x0D\x0B\x0C\x0A\x20\xA0\xE6");
  } else if (!IsLanguage(language, kChinese)) {
    SetString(0, "\x09\x0D\x0B\x0C\x0A\x20\xA0");
  } else if (!reset) {
    SetString(0, "");
  }
  if (IsLanguage(language, kKorean)) {
    SetString(1, "Orv TTS Korean");
  } else if (IsLanguage(language, kThai)) {
    SetString(1, "Orv TTS Thai");
  } else {
    SetString(1, "Orv Marlune Text-to-Speech");
  }
  if (IsLanguage(language, kChinese) || IsLanguage(language, kJapanese)) {
    SetString(2, "\x09\x0D\x0B\x0C\x0A\x20\xA0\x81\x40");
  } else if (IsLanguage(language, kKorean)) {
    SetString(2, "\x09\x0D\x0B\x0C\x0A\x20\x20\xA8\xCF\xA2\xE6");
  } else if (IsLanguage(language, kThai)) {
    SetString(2, "\x09\x0D\x0B\x0C\x0A\x20\xA0");
  } else {
    SetString(2, "\x09\x0D\x0B\x0C\x0A\x20\xA0\xAB\xBB");
  }
}

void CSettings::ResetSpeechDefaults() {
  static const int kSpeechFlags[] = {1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1, 0, 1};
  for (int k = 0; k < 14; ++k) SetBool(18 + k, kSpeechFlags[k]);
  SetInt(6, 2);
  SetInt(42, 1);
  SetInt(43, 4);
  LANGID language = static_cast<LANGID>(ints_[77]);
  SetVoiceDefaults(language);
  SetLanguageTexts(language, true);
  SetString(3, "\\<");
  for (int k : {4, 5, 6, 7, 9, 10, 14, 15, 17, 18, 20, 21, 23, 24}) SetString(k, "");
  SetString(8, "Triple-2.mid");
  if (IsLanguage(language, kJapanese)) {
    SetString(4, "Funk-2.mid");
    SetString(5, "Funk-1.mid");
  }
}

void CSettings::ResetReadingDefaults() {
  static const int kReading[] = {1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1};  // BOOL 3 to 17
  for (int k = 0; k < 15; ++k) SetBool(3 + k, kReading[k]);
  SetInt(1, 25);
  SetInt(96, 2);
  SetInt(97, 0);
  SetInt(100, 0);
}

void CSettings::ResetKeypadOptions() {
  SetBool(1, 0);
  SetInt(3, 0);
}

void CSettings::ResetDisplayDefaults() {
  SettingsDisplayMetrics m = DisplayMetrics();
  for (int k = 33; k <= 73; ++k) SetBool(k, kBoolDefaults[k]);
  SetDisplayDefaults(m);
  for (int k : {11, 12, 13, 16, 19, 22, 25}) SetString(k, m.faceName);
  for (int k : {14, 15, 17, 18, 20, 21, 23, 24}) SetString(k, "");
}

// Writes the defaults: all of them into emptied keys (full), or only those that are missing (an update).
void CSettings::Install(bool full) {
  HKEY user = HKEY_CURRENT_USER;
  SettingsDisplayMetrics m = DisplayMetrics();
  int oldTaskSwitch = 2, oldKeypad = 0, layout = 2;
  {
    RegKey b(user, Path("Settings\\BOOL"), false);
    RegKey i(user, Path("Settings\\INT"), false);
    i.ReadDword("6", &oldTaskSwitch);
    b.ReadDword("101", &oldKeypad);
    i.ReadDword("98", &layout);
  }
  if (layout < 0 || layout > 2) layout = 2;

  {
    RegKey ie(user, "Software\\Microsoft\\Internet Explorer\\Main", true);
    if (ie && !(keepStored_ && ie.Has("Start Page"))) ie.WriteString("Start Page", programFolder_ + "zel4intro.html");
  }
  LANGID language = InstallLanguage(LoadResString(1133));
  if (full) {
    for (const char* sub : {"Settings\\BOOL", "Settings\\INT", "Settings\\STRING"}) {
      RegDeleteTreeA(user, Path(sub).c_str());
    }
  }

  // The defaults go through the arrays, then out to the registry.
  for (int k = 0; k < kSavedBools; ++k) bools_[k] = kBoolDefaults[k];
  bools_[0] = bools_[2] = layout == 1 ? 0 : 1;
  bools_[1] = oldKeypad != 0;
  static const int kInts[] = {100, 25, 10, 0, 2, 2};
  for (int k = 0; k < 6; ++k) ints_[k] = kInts[k];
  ints_[6] = (oldTaskSwitch == 1 || oldTaskSwitch == 2) ? oldTaskSwitch : 2;
  ints_[42] = 1;
  ints_[43] = 4;
  ints_[96] = 2;
  ints_[97] = 0;
  ints_[100] = 0;
  SetVoiceDefaults(language);
  SetDisplayDefaults(m);
  ints_[77] = ints_[78] = language;
  ints_[79] = 100;
  ints_[80] = ints_[81] = 1;
  for (int k = 82; k <= 95; ++k) ints_[k] = 0;
  ints_[99] = 972;
  ints_[101] = layout == 1 ? 1 : 0;
  ints_[102] = 1;
  for (int k = 103; k <= 113; ++k) ints_[k] = k - 103;
  ints_[114] = 0;
  ints_[98] = layout;
  for (int k = 0; k < kSavedStrings; ++k) strings_[k].clear();
  SetLanguageTexts(language, false);
  strings_[3] = "`\\";
  strings_[8] = "Triple-2.mid";
  strings_[11] = m.faceName;
  for (int k : {12, 13, 16, 19, 22, 25}) strings_[k] = classFont_;
  strings_[26] = kPdfConvertForm;
  strings_[27] = "JAVASCRIPT MAILTO TELNET";
  strings_[28] = kFileTypeGroups;
  RegKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE", false)
      .ReadString("", &strings_[29], 256);
  strings_[30] = "1.0";

  {
    RegKey b(user, Path("Settings\\BOOL"), true);
    RegKey i(user, Path("Settings\\INT"), true);
    RegKey s(user, Path("Settings\\STRING"), true);
    for (int k = 0; k < kSavedBools; ++k) {
      if (k != 69 && (full || !b.Has(Name(k)))) b.WriteDword(Name(k), bools_[k]);
    }
    for (int k = 0; k < kSavedInts; ++k) {
      if ((k == 44 || k == 45)) continue;
      if (full || !i.Has(Name(k))) i.WriteDword(Name(k), ints_[k]);
    }
    for (int k = 0; k < kSavedStrings; ++k) {
      if (k == 0 && IsLanguage(language, kChinese)) continue;
      if (full || !s.Has(Name(k))) s.WriteString(Name(k), strings_[k]);
    }
    if (full) i.WriteDword(Name(kStampIndex), 0);
    RegKey(user, Path("Settings"), true).WriteString("Version", GetBuildVersion());
  }

  if (full || !RegKey(user, Path("Apps"), false)) {
    std::string version;
    RegKey(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion", false)
        .ReadString("CurrentVersion", &version);
    int count = version == "5.0" ? 15 : 16;
    RegKey apps(user, Path("Apps"), true);
    apps.WriteString("", std::to_string(count));
    for (int k = 1; k <= count; ++k) {
      RegKey(user, Path("Apps") + "\\" + Name(k), true).WriteString("", kApps[k - 1]);
    }
  }
  if (full || !RegKey(user, Path("Engines\\Default"), false))
    CSearchEngineList::The().WriteDefaults(user, Path("Engines"));
  boolChanged_.reset();
  intChanged_.reset();
  stringChanged_.reset();
}
