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
#pragma once

#include <string>

#include "zelora/export.h"

ZELORA_API_BEGIN

#define TSU_RUNTIME_KEY "Software\\Orv\\Marlune TTS"
#define TSU_RUNTIME_VALUE "Path"
#define TSU_RUNTIME_INI "orvtsi.ini"
#define TSU_MAX_PATH_VALUE 260

extern "C" {

// Writes the "Path" value for `folder` (null: the folder of the utility library itself). 1 on success, 0
// when the folder is not absolute, too long, or the registry refused.
int tsuRegisterRuntime(const char* folder);
// Removes the "Path" value (and the key when it is left empty). 1 on success or when it was not there.
int tsuUnregisterRuntime(void);

}  // extern "C"

namespace zelora::tts {

// The folder of the utility library (and the runtime), with a trailing '/'.
std::string RuntimeFolder();
// The runtime's own INI file.
std::string RuntimeIniFile();

// Writes the runtime's INI file (or another one). Every call opens, changes and closes the file through
// the layer's profile functions, so concurrent writers never lose an entry.
class IniWriter {
 public:
  // A null or empty file name means the runtime's own INI file.
  explicit IniWriter(const char* fileName = nullptr);
  const std::string& File() const { return file_; }
  // Non-zero on success.
  int WriteString(const char* section, const char* key, const char* value);
  int DeleteSection(const char* section);

 private:
  std::string file_;
};

}  // namespace zelora::tts

ZELORA_API_END
