// The runtime's utility library "orvtsu.dll" (orvtsu.so, beside the runtime in the program folder's tts/
// sub-folder), which the speech-output library loads before the runtime.
//
// Set-up. The runtime is found through HKEY_LOCAL_MACHINE "Software\Orv\Marlune TTS" value "Path" (REG_SZ):
// the runtime's folder as an absolute Linux path with a trailing '/', so that both "<Path>orvtsi.dll" and
// "<Path>\orvtsi.dll" name the runtime. The install step writes it by running the program tts/tsisetup
// (tsisetup /u removes it), or by calling tsuRegisterRuntime. Readers of the value take at most 260 bytes,
// so a longer folder is refused.
//
// The runtime's own INI file is "orvtsi.ini" in the runtime's folder (written through the layer's file
// functions, so it really lands in the data folder; see win/files.h). Plug-in synthesis engines record
// themselves there (section "LanguageIndependent", key "Path_Cat<n>", the module's path) through IniWriter.
//
// Services for plug-in synthesis engines, which link this library by name: a levelled log, a reader of text
// files and buffer ciphers (the identity: nothing the runtime or its engines keep is secret), the INI writer,
// one process-wide lock, pitch conversions and the conversion of words per minute into the speed scale.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#define TSU_API __attribute__((visibility("default")))

#define TSU_RUNTIME_KEY "Software\\Orv\\Marlune TTS"
#define TSU_RUNTIME_VALUE "Path"
#define TSU_RUNTIME_INI "orvtsi.ini"
#define TSU_MAX_PATH_VALUE 260

extern "C" {

// Writes the "Path" value for `folder` (null: the folder of the utility library itself). 1 on success, 0
// when the folder is not absolute, too long, or the registry refused.
TSU_API int tsuRegisterRuntime(const char* folder);
// Removes the "Path" value (and the key when it is left empty). 1 on success or when it was not there.
TSU_API int tsuUnregisterRuntime(void);

}  // extern "C"

namespace zelora::tts {

// The folder of the utility library (and the runtime), with a trailing '/'.
TSU_API std::string RuntimeFolder();
// The runtime's own INI file.
TSU_API std::string RuntimeIniFile();

// Writes the runtime's INI file (or another one). Every call opens, changes and closes the file through
// the layer's profile functions, so concurrent writers never lose an entry.
class TSU_API IniWriter {
 public:
  // A null or empty file name means the runtime's own INI file.
  explicit IniWriter(const char* fileName = nullptr);
  const std::string& File() const { return file_; }
  // Non-zero on success.
  int WriteString(const char* section, const char* key, const char* value);
  int DeleteSection(const char* section);
  int DeleteKey(const char* section, const char* key);

 private:
  std::string file_;
};

// The log. Levels: 1 error, 2 warning, 3 trace. A message is written (one line on the standard error stream)
// only when the current level is at least its level; the level starts at 1.
enum { TSU_LOG_ERROR = 1, TSU_LOG_WARNING = 2, TSU_LOG_TRACE = 3 };
class TSU_API Log {
 public:
  static int Level();
  static void SetLevel(int level);
  // "<component> <level letter> <method> (<file>:<line>): <message>". With `formatted` 0 the format is the
  // message itself, taken as it stands.
  static void Write(int level, const char* component, const char* method, const char* file, int line,
                    int formatted, const char* format, ...) __attribute__((format(printf, 7, 8)));
  static void WriteV(int level, const char* component, const char* method, const char* file, int line,
                     int formatted, const char* format, va_list args);
};

// Reads the runtime's text files line by line (the scheme number names the cipher; every scheme is the
// identity). Lines longer than the caller's buffer come back in pieces, as fgets gives them.
class TSU_API CipherFile {
 public:
  explicit CipherFile(unsigned short scheme) : scheme_(scheme) {}
  FILE* Open(const char* path, const char* mode);
  char* ReadLine(char* buffer, int size, FILE* file);
  int Eof(FILE* file);
  void Rewind(FILE* file);
  int Close(FILE* file);
  unsigned short Scheme() const { return scheme_; }

 private:
  unsigned short scheme_;
};

// Buffer ciphers, in place, keeping the length.
class TSU_API Cipher {
 public:
  explicit Cipher(unsigned short scheme) : scheme_(scheme) {}
  void Encipher(char* buffer, size_t length);
  void Decipher(char* buffer, size_t length);

 private:
  unsigned short scheme_;
};

// The one process-wide lock. Wait answers 1 when the lock was taken (timeout in ms, -1 without limit); the
// lock is recursive, and every successful Wait is matched by one Release.
class TSU_API ProcessLock {
 public:
  static int Wait(int timeoutMs);
  static void Release();
};

// Pitch conversions (12 semitones an octave, semitone 0 at 1 Hz): whole Hz to hundredths of a semitone,
// whole semitones to hundredths of Hz. Hz below 1 gives 0.
TSU_API int HzToSemitones(int hz);
TSU_API int SemitonesToHz(int semitones);

// The runtime's real-world value in its own scale. For voice parameter 6 (speed) of kind 1, words per minute
// become the speed value x whose rate 0.014 x^2 + 1.406 x + 70.25 is nearest, within low..high (high at most
// 250). Any other kind or parameter gives the value unchanged, clamped the same way.
TSU_API int RealWorldToEngine(int kind, int param, int value, int low, int high);
// The words per minute of a speed value.
TSU_API double SpeedRate(double speed);

}  // namespace zelora::tts
