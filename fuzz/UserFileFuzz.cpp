// The files the browser reads from its user's home against any bytes: the first byte picks a settings file to
// import, the history file, a pronunciation dictionary, a stored search engine definition or an Internet
// shortcut of the Favorites folder; the rest is the file. Nothing may crash, leak or hang, and a history file or
// a dictionary read and saved once is saved again unchanged (nothing of it is lost or altered by a second round).
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "browser/shell/history/HistoryList.h"
#include "browser/shell/search/SearchEngineDefinition.h"
#include "browser/shell/system/RegFile.h"
#include "speech_services/dictionary/UserDictionary.h"
#include "speech_services/settings/Settings.h"
#include "win/files.h"
#include "win/registry.h"

namespace {

const std::string& Folder() { return zelora::fuzz::Folder("userfilefuzz"); }

bool Put(const std::string& path, const uint8_t* data, size_t size) { return zelora::fuzz::PutFile(path, data, size); }

std::string Get(const std::string& path) {
  std::string bytes;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    fclose(f);
  }
  return bytes;
}

// Reads the history file and saves it; the bytes saved.
std::string HistoryRound(const std::string& path) {
  CHistoryList list(path);
  list.Load(INT_MAX / 2, time(nullptr), 100);
  list.Save();
  return Get(path);
}

std::string DictionaryRound(const std::string& folder) {
  CUserDictionary dictionary(0x0409, folder);
  dictionary.Load();
  std::string word, reading;
  dictionary.Lookup("the", &reading);
  for (int more = dictionary.First(&word, &reading), n = 0; more && n < 8; more = dictionary.Next(&word, &reading), ++n) {
    dictionary.Lookup(word, &reading);
  }
  dictionary.Save();
  return Get(dictionary.Path());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The dictionaries' shared change stamps belong to a station of this process.
  zelora::fuzz::UseStationIn(Folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t kind = data[0] % 5;
  ++data, --size;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  switch (kind) {
    case 0: {  // a settings file imported, then the settings read from it
      std::vector<zelora::win::RegistryBatchWrite> writes;
      std::string error;
      CRegFile::Parse(bytes, &writes, &error);
      const std::string path = Folder() + "/settings.reg";
      if (!Put(path, data, size) || CRegFile::Import(path) != CRegFile::Result::kDone) break;
      {
        CSettings settings;
        for (int i = 0; i < CSettings::kBoolCount; ++i) settings.GetBool(i);
        for (int i = 0; i < CSettings::kIntCount; ++i) settings.GetInt(i);
        for (int i = 0; i < CSettings::kStringCount; ++i) settings.GetString(i);
      }
      RegDeleteTreeA(HKEY_CURRENT_USER, CSettings::kDefaultProfileKey);
      break;
    }
    case 1: {  // the history file
      const std::string path = Folder() + "/history";
      if (!Put(path, data, size)) break;
      const std::string once = HistoryRound(path);
      if (HistoryRound(path) != once) __builtin_trap();
      unlink(path.c_str());
      break;
    }
    case 2: {  // a pronunciation dictionary
      const std::string folder = Folder() + "/data/";
      CUserDictionary probe(0x0409, folder);
      const std::string& path = probe.Path();
      CreateDirectoryA(folder.c_str(), nullptr);
      CreateDirectoryA(path.substr(0, path.find_last_of('/')).c_str(), nullptr);
      if (!Put(path, data, size)) break;
      const std::string once = DictionaryRound(folder);
      if (DictionaryRound(folder) != once) __builtin_trap();
      unlink(path.c_str());
      break;
    }
    case 3:  // a stored or imported search engine definition
      CSearchEngineDefinition::IsUsable(bytes);
      break;
    default: {  // an Internet shortcut
      const std::string path = Folder() + "/shortcut.url";
      if (!Put(path, data, size)) break;
      char buffer[2084];
      GetPrivateProfileStringA("InternetShortcut", "URL", "", buffer, sizeof buffer, path.c_str());
      GetPrivateProfileSectionNamesA(buffer, sizeof buffer, path.c_str());
      GetPrivateProfileSectionA("InternetShortcut", buffer, 16, path.c_str());
      GetPrivateProfileIntA("InternetShortcut", "IconIndex", 0, path.c_str());
      unlink(path.c_str());
      break;
    }
  }
  return 0;
}
