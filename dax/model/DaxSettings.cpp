#include "dax/model/DaxSettings.h"

#include <string>
#include <string_view>

#include "res/resources.h"
#include "win/language.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/text.h"

namespace {

// Message number to string number, as runs of consecutive numbers that advance together, in load order.
struct MessageRun {
  long message;
  UINT string;
  long count;
};
constexpr MessageRun kMessageRuns[] = {
    {1, 2, 1}, {2, 1, 1}, {3, 58, 1}, {4, 65, 1}, {5, 36, 1}, {6, 50, 1}, {7, 52, 1}, {8, 54, 1}, {9, 51, 1},
    {10, 53, 1}, {11, 55, 1}, {12, 64, 1}, {13, 63, 1}, {14, 66, 1}, {15, 56, 2}, {17, 35, 1}, {18, 59, 1},
    {19, 67, 1}, {20, 32, 1}, {21, 17, 12}, {33, 10, 7}, {40, 37, 1}, {41, 40, 1}, {42, 43, 1}, {43, 38, 1},
    {44, 41, 1}, {45, 44, 1}, {46, 39, 1}, {47, 42, 1}, {48, 45, 2}, {50, 70, 2}, {52, 47, 1}, {53, 3, 2},
    {55, 29, 2}, {57, 61, 1}, {58, 31, 1}, {59, 48, 2}, {61, 62, 1}, {62, 68, 1}, {63, 34, 1}, {64, 33, 1},
    {65, 69, 1}, {66, 60, 1}, {67, 5, 5}, {72, 72, 1}, {73, 132, 3}, {76, 73, 2}, {78, 122, 1}, {79, 77, 2},
    {81, 75, 2}, {83, 79, 8}, {91, 88, 1}, {92, 90, 1}, {93, 92, 1}, {94, 94, 1}, {95, 96, 1}, {96, 98, 1},
    {97, 100, 1}, {98, 102, 1}, {99, 87, 1}, {100, 89, 1}, {101, 91, 1}, {102, 93, 1}, {103, 95, 1}, {104, 97, 1},
    {105, 99, 1}, {106, 101, 1}, {107, 103, 1}, {108, 135, 1}, {109, 104, 2}, {111, 129, 3}, {114, 106, 14},
    {128, 127, 1}, {129, 126, 1}, {130, 128, 1}, {131, 136, 1}, {132, 125, 1}, {133, 123, 2}, {135, 120, 2},
    {137, 137, 12}, {150, 150, 2}, {149, 149, 1}, {152, 152, 6},
};

// The folder of the component's module with "OrvDaxRe.dll" appended, or the bare name (the program folder)
// when the component's code is not running from that module.
std::string ResourceLibraryPath() {
  HMODULE component = GetModuleHandleA("OrvDax.dll");
  if (component) {
    char path[1024] = {};
    DWORD n = GetModuleFileNameA(component, path, sizeof path);
    std::string file(path, n < sizeof path ? n : 0);
    size_t slash = file.find_last_of("/\\");
    if (slash != std::string::npos) return file.substr(0, slash + 1) + "OrvDaxRe.dll";
  }
  return "OrvDaxRe.dll";
}

// Holds the store's lock for one scope.
class Locked {
 public:
  explicit Locked(CRITICAL_SECTION* section) : section_(section) { EnterCriticalSection(section_); }
  ~Locked() { LeaveCriticalSection(section_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  CRITICAL_SECTION* section_;
};

}  // namespace

CDaxSettings::CDaxSettings() {
  InitializeCriticalSection(&lock_);
  bools_.fill(1);
  PutBool(BLUR_ACTIVE_ELEMENTS, 0);
  PutBool(TRACK_ACTIVE_ELEMENT, 0);
  PutInt(TABLE_ROWS_THRESHOLD, 3);
  PutInt(TABLE_COLUMNS_THRESHOLD, 3);
  PutInt(BLOCK_NAV_THRESHOLD, 10);
  PutInt(INSTALL_LANGUAGE, zelora::win::kLangEnglishUs);
  PutInt(CURRENT_LANGUAGE, zelora::win::kLangEnglishUs);
  PutInt(OBJECT_ACTIVATION_STYLE, 1);
  PutInt(PLAY_RATE, 2700);
  PutString(WORD_DELIMITER_CHARS, CDaxString(u"\t\r\n "));
  LoadBrowserPath();
  LoadMessages();
}

CDaxSettings::~CDaxSettings() { DeleteCriticalSection(&lock_); }

void CDaxSettings::LoadBrowserPath() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE", 0,
                    KEY_READ, &key) != ERROR_SUCCESS)
    return;
  char buffer[256] = {};
  DWORD size = sizeof buffer;
  if (RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size) == ERROR_SUCCESS) {
    // The type is not checked: the bytes are read as text up to the first NUL or the end of the data.
    std::string_view text(buffer, size <= sizeof buffer ? size : sizeof buffer);
    text = text.substr(0, text.find('\0'));
    PutString(IEXPLORE_PATH, CDaxString(std::u16string_view(zelora::win::AnsiToWide(text))));
  }
  RegCloseKey(key);
}

void CDaxSettings::LoadMessages() {
  HMODULE library = LoadLibraryA(ResourceLibraryPath().c_str());
  if (!library) return;
  for (const MessageRun& run : kMessageRuns) {
    for (long i = 0; i < run.count; ++i) {
      WCHAR buffer[256] = {};
      int n = LoadStringW(library, run.string + static_cast<UINT>(i), buffer, 256);
      PutMessage(run.message + i, CDaxString(std::u16string_view(buffer, n > 0 ? static_cast<size_t>(n) : 0)));
    }
  }
  FreeLibrary(library);
}

UINT CDaxSettings::StringIdOfMessage(long message) {
  for (const MessageRun& run : kMessageRuns)
    if (message >= run.message && message < run.message + run.count)
      return run.string + static_cast<UINT>(message - run.message);
  return 0;
}

BYTE CDaxSettings::GetBool(long setting) const {
  return setting > DAX_FIRST_BOOL && setting < DAX_LAST_BOOL ? bools_[static_cast<size_t>(setting)] : 0;
}

void CDaxSettings::PutBool(long setting, BYTE value) {
  if (setting > DAX_FIRST_BOOL && setting < DAX_LAST_BOOL) bools_[static_cast<size_t>(setting)] = value;
}

long CDaxSettings::GetInt(long setting) const {
  if (setting <= DAX_INT_FIRST || setting >= DAX_INT_LAST) return -1;
  if (setting == PLAY_RATE) {
    Locked hold(&lock_);
    return ints_[PLAY_RATE];
  }
  return ints_[static_cast<size_t>(setting)];
}

void CDaxSettings::PutInt(long setting, long value) {
  if (setting <= DAX_INT_FIRST || setting >= DAX_INT_LAST) return;
  if (setting == PLAY_RATE) {
    Locked hold(&lock_);
    ints_[PLAY_RATE] = static_cast<LONG>(value);
    return;
  }
  ints_[static_cast<size_t>(setting)] = static_cast<LONG>(value);
}

CDaxString CDaxSettings::GetString(long setting) const {
  if (setting <= DAX_STR_FIRST || setting >= DAX_STR_LAST) return CDaxString();
  return strings_[static_cast<size_t>(setting)];
}

void CDaxSettings::PutString(long setting, CDaxString value) {
  if (setting > DAX_STR_FIRST && setting < DAX_STR_LAST) strings_[static_cast<size_t>(setting)] = std::move(value);
}

CDaxString CDaxSettings::GetMessage(long message) const {
  if (message < 1 || message > DaxMessage::kCount) return CDaxString();
  return messages_[static_cast<size_t>(message)];
}

void CDaxSettings::PutMessage(long message, CDaxString value) {
  if (message >= 1 && message <= DaxMessage::kCount) messages_[static_cast<size_t>(message)] = std::move(value);
}
