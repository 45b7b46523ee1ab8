#include "speech_services/settings/SearchEngineList.h"

#include <map>

#include "res/resources.h"
#include "win/module.h"
#include "win/registry.h"

namespace {

struct BuiltInEngine {
  const char* name;
  const char* title;
  const char* control;  // the name of the text control that takes the terms
  const char* further;  // further controls; null: a definition of six fields
};

const char* const kEngineHidden = "<INPUT type='hidden' name='";

std::string EngineHiddenInput(const char* name, const std::string& value) {
  return std::string(kEngineHidden) + name + "' value='" + value + "'>";
}

std::string EngineSelection(const char* name, const char* option) {
  return std::string("<SELECT name='") + name + "'><OPTION value='" + option + "' selected></SELECT>";
}

// The table's lines: name, TAB, value.
std::map<std::string, std::string> ParseEngineTable(const std::string& table) {
  std::map<std::string, std::string> values;
  size_t at = 0;
  while (at < table.size()) {
    size_t end = table.find('\n', at);
    if (end == std::string::npos) end = table.size();
    std::string line = table.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    values[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return values;
}

std::string LoadEngineTable() {
  HMODULE module = LoadLibraryA("zelres.dll");
  if (!module) return {};
  std::string text;
  if (HRSRC found = FindResourceA(module, "SearchEngines", RT_RCDATA)) {
    if (HGLOBAL data = LoadResource(module, found)) {
      if (const void* bytes = LockResource(data))
        text.assign(static_cast<const char*>(bytes), SizeofResource(module, found));
    }
  }
  return text;  // the library stays loaded, as the resource strings keep it
}

bool EngineSetText(HKEY key, const char* name, const std::string& text) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

bool WriteEngineKey(HKEY engines, const char* sub, const std::string& name, const std::string& definition) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(engines, sub, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const bool written = EngineSetText(key, nullptr, name) && EngineSetText(key, "String", definition);
  RegCloseKey(key);
  return written;
}

}  // namespace

const CSearchEngineList& CSearchEngineList::The() {
  static const CSearchEngineList list(LoadEngineTable());
  return list;
}

CSearchEngineList::CSearchEngineList(const std::string& table) {
  const std::map<std::string, std::string> values = ParseEngineTable(table);
  auto value = [&values](const char* key) {
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
  };
  const std::string altaVista = EngineHiddenInput("pg", "q") + EngineHiddenInput("sc", "on") +
                                EngineHiddenInput("hl", "on") + EngineHiddenInput("act", "2006") +
                                EngineHiddenInput("par", "0") + "<INPUT type='radio' name='stype' checked>" +
                                EngineSelection("kl", "XX");
  const std::string askJeeves = EngineHiddenInput("origin", "0") + EngineHiddenInput("site_name", "Jeeves") +
                                EngineHiddenInput("metasearch", "yes") + EngineHiddenInput("ads", "");
  const std::string dogpile = EngineHiddenInput("geo", "no") + EngineHiddenInput("refer", "dp-search") +
                              "<INPUT type='radio' name='fs' checked>";
  const std::string hotBot = EngineSelection("SM", "MC") + EngineSelection("DV", "0") + EngineSelection("LG", "any") +
                             EngineSelection("DC", "10") + EngineSelection("DE", "2");
  const std::string lookSmart = EngineHiddenInput("look", "") + EngineHiddenInput("pin", value("LookSmart pin"));
  const std::string lycos = EngineHiddenInput("lpv", "1") + EngineHiddenInput("loc", "searchhp");
  const std::string northernLight = EngineHiddenInput("cb", "0") + EngineSelection("orl", "");
  const std::string google = EngineSelection("meta", "lr=&hl=en");
  const std::string goTo = EngineHiddenInput("type", "home");
  const BuiltInEngine engines[] = {
      {"Yahoo!", "Yahoo!", "p", ""},
      {"Northern Light Search", "Northern Light Search", "qr", northernLight.c_str()},
      {"Lycos", "Lycos", "query", lycos.c_str()},
      {"Google", "Google", "q", google.c_str()},
      {"Dogpile", "Dogpile", "q", dogpile.c_str()},
      {"Excite", "My Excite Start Page", "search", ""},
      {"Ask Jeeves!", "Ask Jeeves - Ask.com", "ask", askJeeves.c_str()},
      {"HotBot", "HotBot", "MT", hotBot.c_str()},
      {"LookSmart", "LookSmart", "key", lookSmart.c_str()},
      {"Britannica", "Britannica.com", "query", nullptr},
      {"WebCrawler", "WebCrawler", "searchText", ""},
      {"GoTo", "GoTo - Search made simple", "Keywords", goTo.c_str()},
      {"AltaVista", "AltaVista - Search", "q", altaVista.c_str()},
  };
  for (const BuiltInEngine& e : engines) {
    std::string definition = std::string(e.title) + '\n' + value(e.name) +
                             "\nget\napplication/x-www-form-urlencoded\n" + "<INPUT type='text' value='\n' name='" +
                             e.control + "'>";
    if (e.further) definition += std::string("\n") + e.further;
    entries_.emplace_back(e.name, std::move(definition));
  }
}

std::string CSearchEngineList::Find(const std::string& name) const {
  for (const Entry& e : entries_) {
    if (e.first == name) return e.second;
  }
  return {};
}

bool CSearchEngineList::WriteDefaults(HKEY root, const std::string& enginesKey) const {
  const LONG removed = RegDeleteTreeA(root, enginesKey.c_str());
  if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND) return false;
  HKEY engines = nullptr;
  if (RegCreateKeyExA(root, enginesKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &engines, nullptr) !=
      ERROR_SUCCESS)
    return false;
  bool written = WriteEngineKey(engines, "Default", kDefaultName, Find(kDefaultName));
  int count = 0;
  for (const Entry& e : entries_) {
    ++count;
    written = WriteEngineKey(engines, std::to_string(count).c_str(), e.first, e.second) && written;
  }
  written = EngineSetText(engines, nullptr, std::to_string(count)) && written;
  RegCloseKey(engines);
  return written;
}
