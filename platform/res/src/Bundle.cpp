// Loading and checking resource bundles.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "res/resources.h"
#include "win/text.h"

namespace zelora::res {
namespace {

struct BundleError {
  std::string message;
};

bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return !in.bad();
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.empty() || n[0] == '.') continue;  // ".", "..", hidden files
      names.push_back(n);
    }
    closedir(d);
  }
  return names;
}

std::u16string Upper(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return s;
}

bool ValidUtf8(const std::string& s) { return win::WideToUtf8(win::Utf8ToWide(s)) == s; }

// The canonical key of a type or resource name given as a file or folder name: "#<n>" for a number.
std::u16string KeyOfName(const std::string& name, const std::string& where) {
  if (name.empty()) throw BundleError{where + ": empty name"};
  if (std::all_of(name.begin(), name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    if (name.size() > 5 || std::stoul(name) > 0xFFFF) throw BundleError{where + ": id " + name + " is above 65535"};
    return u"#" + win::Utf8ToWide(std::to_string(std::stoul(name)));
  }
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
      throw BundleError{where + ": \"" + name + "\" is neither a number nor a plain name"};
  return Upper(win::Utf8ToWide(name));
}

std::u16string KeyOfType(const std::string& folder) {
  static const std::map<std::string, int> known = {
      {"cursor", 1},  {"bitmap", 2},  {"icon", 3},      {"menu", 4},          {"dialog", 5},  {"font", 8},
      {"accelerator", 9}, {"rcdata", 10}, {"messagetable", 11}, {"groupcursor", 12}, {"groupicon", 14},
      {"version", 16}, {"html", 23}};
  std::string lower = folder;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (auto it = known.find(lower); it != known.end()) return u"#" + win::Utf8ToWide(std::to_string(it->second));
  return KeyOfName(folder, folder);
}

void ParseManifest(const std::string& path, std::map<std::string, std::string>* out) {
  std::string text;
  if (!ReadFile(path, &text)) throw BundleError{path + ": cannot be read"};
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) throw BundleError{path + ":" + std::to_string(n) + ": expected key=value"};
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key != "folder") throw BundleError{path + ":" + std::to_string(n) + ": unknown key \"" + key + "\""};
    if (value.find("..") != std::string::npos || (!value.empty() && value[0] == '/'))
      throw BundleError{path + ":" + std::to_string(n) + ": the folder must lie inside the program folder"};
    (*out)[key] = value;
  }
}

// A name in a string table's name column: a letter, then letters and digits.
bool IsStringName(const std::string& name) {
  return !name.empty() && std::isalpha(static_cast<unsigned char>(name[0])) &&
         std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

void ParseStrings(const std::string& path, std::map<UINT, std::u16string>* out) {
  std::string text;
  if (!ReadFile(path, &text)) throw BundleError{path + ": cannot be read"};
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  size_t pos = 0;
  int n = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    ++n;
    const std::string where = path + ":" + std::to_string(n);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    if (tab == std::string::npos) throw BundleError{where + ": expected <id><TAB><text>"};
    std::string id = line.substr(0, tab);
    if (id.empty() || id.size() > 5 ||
        !std::all_of(id.begin(), id.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      throw BundleError{where + ": \"" + id + "\" is not a string id"};
    unsigned long value = std::stoul(id);
    if (value > 0xFFFF) throw BundleError{where + ": id " + id + " is above 65535"};
    size_t start = tab + 1;
    // The optional name column, "<id><TAB><name><TAB><text>": code names the string by it; it is not text.
    const size_t nameEnd = line.find('\t', start);
    if (nameEnd != std::string::npos && IsStringName(line.substr(start, nameEnd - start))) start = nameEnd + 1;
    std::string raw;
    for (size_t i = start; i < line.size(); ++i) {
      if (line[i] != '\\') {
        raw.push_back(line[i]);
        continue;
      }
      char next = i + 1 < line.size() ? line[i + 1] : '\0';
      switch (next) {
        case 'n': raw.push_back('\n'); break;
        case 'r': raw.push_back('\r'); break;
        case 't': raw.push_back('\t'); break;
        case '\\': raw.push_back('\\'); break;
        default: throw BundleError{where + ": unknown escape \"\\" + std::string(next ? 1 : 0, next) + "\""};
      }
      ++i;
    }
    if (!ValidUtf8(raw)) throw BundleError{where + ": the text is not valid UTF-8"};
    if (!out->emplace(static_cast<UINT>(value), win::Utf8ToWide(raw)).second)
      throw BundleError{where + ": id " + id + " appears twice"};
  }
}

}  // namespace

std::shared_ptr<Bundle> Bundle::Load(const std::string& folder, std::string* error) {
  auto bundle = std::make_shared<Bundle>();
  bundle->folder_ = folder;
  try {
    if (!IsDirectory(folder)) throw BundleError{folder + ": no such bundle folder"};
    ParseManifest(folder + "/bundle.txt", &bundle->manifest_);
    for (const std::string& entry : Entries(folder)) {
      const std::string path = folder + "/" + entry;
      if (entry == "bundle.txt") continue;
      if (entry == "strings.txt") {
        ParseStrings(path, &bundle->strings_);
        continue;
      }
      if (!IsDirectory(path)) throw BundleError{path + ": unknown file in a bundle"};
      const std::u16string type = KeyOfType(entry);
      for (const std::string& file : Entries(path)) {
        const std::string filePath = path + "/" + file;
        if (IsDirectory(filePath)) throw BundleError{filePath + ": resource types hold files only"};
        const std::u16string name = KeyOfName(file.substr(0, file.find('.')), filePath);
        Resource r{type, name, {}};
        std::string bytes;
        if (!ReadFile(filePath, &bytes)) throw BundleError{filePath + ": cannot be read"};
        r.data.assign(bytes.begin(), bytes.end());
        std::string reason;
        if (type == u"#4") {
          if (!MenuTemplate::Parse(bytes, filePath, &bundle->menus_[name], &reason)) throw BundleError{reason};
        } else if (type == u"#9") {
          if (!AcceleratorTemplate::Parse(bytes, filePath, &bundle->accelerators_[name], &reason))
            throw BundleError{reason};
        } else if (type == u"#5") {
          if (!DialogTemplate::Parse(bytes, filePath, &bundle->dialogs_[name], &reason)) throw BundleError{reason};
        }
        if (!bundle->resources_.emplace(type + u"/" + name, std::move(r)).second)
          throw BundleError{filePath + ": a resource of that type and name appears twice"};
      }
    }
  } catch (const BundleError& e) {
    if (error) *error = e.message;
    return nullptr;
  } catch (const std::exception& e) {
    if (error) *error = folder + ": " + e.what();
    return nullptr;
  }
  return bundle;
}

const std::u16string* Bundle::String(UINT id) const {
  auto it = strings_.find(id);
  return it == strings_.end() ? nullptr : &it->second;
}

namespace {
// The key of a type or name as the platform passes it: an integer resource, "#<n>", or a name.
std::u16string KeyOfArgument(const void* p, bool wide) {
  if (IS_INTRESOURCE(p)) return u"#" + win::Utf8ToWide(std::to_string(reinterpret_cast<ULONG_PTR>(p)));
  std::u16string text = wide ? std::u16string(static_cast<const char16_t*>(p))
                             : win::AnsiToWide(static_cast<const char*>(p));
  if (text.size() > 1 && text[0] == u'#') {
    std::string digits = win::WideToUtf8(text.substr(1));
    if (digits.size() <= 5 && std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      return u"#" + win::Utf8ToWide(std::to_string(std::stoul(digits)));
  }
  return Upper(text);
}
}  // namespace

const Resource* Bundle::Find(const void* type, const void* name, bool wide) const {
  if (!type || !name) return nullptr;
  auto it = resources_.find(KeyOfArgument(type, wide) + u"/" + KeyOfArgument(name, wide));
  return it == resources_.end() ? nullptr : &it->second;
}

const MenuTemplate* Bundle::Menu(const void* name, bool wide) const {
  if (!name) return nullptr;
  auto it = menus_.find(KeyOfArgument(name, wide));
  return it == menus_.end() ? nullptr : &it->second;
}

const AcceleratorTemplate* Bundle::Accelerators(const void* name, bool wide) const {
  if (!name) return nullptr;
  auto it = accelerators_.find(KeyOfArgument(name, wide));
  return it == accelerators_.end() ? nullptr : &it->second;
}

const DialogTemplate* Bundle::Dialog(const void* name, bool wide) const {
  if (!name) return nullptr;
  auto it = dialogs_.find(KeyOfArgument(name, wide));
  return it == dialogs_.end() ? nullptr : &it->second;
}

bool Bundle::Owns(const Resource* r) const {
  for (const auto& [key, res] : resources_)
    if (&res == r) return true;
  return false;
}

}  // namespace zelora::res
