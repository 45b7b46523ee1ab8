// The runtime's utility library: set-up of the runtime's registry value and the runtime's INI file.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "tts/utility.h"
#include "win/files.h"
#include "win/registry.h"
#include "zelora/log.h"

namespace zelora::tts {

std::string RuntimeFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&tsuRegisterRuntime), &info) || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string RuntimeIniFile() { return RuntimeFolder() + TSU_RUNTIME_INI; }

IniWriter::IniWriter(const char* fileName) : file_(fileName && *fileName ? fileName : RuntimeIniFile()) {}

int IniWriter::WriteString(const char* section, const char* key, const char* value) {
  if (!section || !key) return 0;
  return WritePrivateProfileStringA(section, key, value ? value : "", file_.c_str()) ? 1 : 0;
}

int IniWriter::DeleteSection(const char* section) {
  if (!section) return 0;
  return WritePrivateProfileStringA(section, nullptr, nullptr, file_.c_str()) ? 1 : 0;
}

int IniWriter::DeleteKey(const char* section, const char* key) {
  if (!section || !key) return 0;
  return WritePrivateProfileStringA(section, key, nullptr, file_.c_str()) ? 1 : 0;
}

namespace {
std::atomic<int> logLevel{TSU_LOG_ERROR};
std::recursive_timed_mutex processLock;
}  // namespace

int Log::Level() { return logLevel.load(); }
void Log::SetLevel(int level) { logLevel.store(level); }

void Log::Write(int level, const char* component, const char* method, const char* file, int line, int formatted,
                const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteV(level, component, method, file, line, formatted, format, args);
  va_end(args);
}

void Log::WriteV(int level, const char* component, const char* method, const char* file, int line, int formatted,
                 const char* format, va_list args) {
  if (level < 1 || Level() < level || !format) return;
  std::string message;
  if (formatted) {
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
      message.resize(static_cast<size_t>(n) + 1);
      vsnprintf(message.data(), message.size(), format, args);
      message.resize(static_cast<size_t>(n));
    }
  } else {
    message = format;
  }
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  const char* base = file ? strrchr(file, '/') : nullptr;
  static const char kLetters[] = "?EWT";
  // One write per line, so that lines of several threads never mix.
  std::string text = std::string(component ? component : "") + " " + kLetters[level > 3 ? 0 : level] + " " +
                     (method ? method : "") + " (" + (base ? base + 1 : file ? file : "") + ":" +
                     std::to_string(line) + "): " + message + "\n";
  zelora::log::Write(text);
}

FILE* CipherFile::Open(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  return zelora::win::OpenFile(path, mode);
}

char* CipherFile::ReadLine(char* buffer, int size, FILE* file) {
  if (!buffer || size < 2 || !file) return nullptr;
  return fgets(buffer, size, file);
}

int CipherFile::Eof(FILE* file) { return file ? feof(file) : 1; }
void CipherFile::Rewind(FILE* file) {
  if (file) rewind(file);
}
int CipherFile::Close(FILE* file) { return file ? fclose(file) : EOF; }

void Cipher::Encipher(char*, size_t) {}
void Cipher::Decipher(char*, size_t) {}

int ProcessLock::Wait(int timeoutMs) {
  if (timeoutMs < 0) {
    processLock.lock();
    return 1;
  }
  return processLock.try_lock_for(std::chrono::milliseconds(timeoutMs)) ? 1 : 0;
}

void ProcessLock::Release() { processLock.unlock(); }

int HzToSemitones(int hz) {
  if (hz < 1) return 0;
  return static_cast<int>(std::lround(1200.0 * std::log2(static_cast<double>(hz))));
}

int SemitonesToHz(int semitones) {
  return static_cast<int>(std::lround(100.0 * std::exp2(static_cast<double>(semitones) / 12.0)));
}

double SpeedRate(double speed) { return 0.014 * speed * speed + 1.406 * speed + 70.25; }

int RealWorldToEngine(int kind, int param, int value, int low, int high) {
  if (high > 250) high = 250;
  if (low > high) low = high;
  double x = value;
  if (kind == 1 && param == 6) {
    // The root of 0.014 x^2 + 1.406 x + (70.25 - wpm) = 0 that lies in the scale.
    const double a = 0.014, b = 1.406, c = 70.25 - value;
    const double d = b * b - 4 * a * c;
    x = d < 0 ? low : (-b + std::sqrt(d)) / (2 * a);
  }
  if (x < low) x = low;
  if (x > high) x = high;
  return static_cast<int>(std::lround(x));
}

}  // namespace zelora::tts

extern "C" {

int tsuRegisterRuntime(const char* folder) {
  std::string path = folder ? folder : zelora::tts::RuntimeFolder();
  if (path.empty() || path[0] != '/') return 0;
  if (path.back() != '/') path.push_back('/');
  if (path.size() + 1 > TSU_MAX_PATH_VALUE) return 0;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, TSU_RUNTIME_KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return 0;
  }
  LONG rc = RegSetValueExA(key, TSU_RUNTIME_VALUE, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                           static_cast<DWORD>(path.size() + 1));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? 1 : 0;
}

int tsuUnregisterRuntime(void) {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, TSU_RUNTIME_KEY, 0, KEY_ALL_ACCESS, &key);
  if (rc == ERROR_FILE_NOT_FOUND) return 1;
  if (rc != ERROR_SUCCESS) return 0;
  rc = RegDeleteValueA(key, TSU_RUNTIME_VALUE);
  DWORD subKeys = 0, values = 0;
  bool empty = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                                nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
               subKeys == 0 && values == 0;
  RegCloseKey(key);
  if (empty) RegDeleteKeyA(HKEY_LOCAL_MACHINE, TSU_RUNTIME_KEY);
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? 1 : 0;
}

}  // extern "C"
