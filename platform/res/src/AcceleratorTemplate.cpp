// Accelerator files of resource bundles: parsing, and LoadAccelerators.
#include <cctype>
#include <map>
#include <sstream>

#include "res/resources.h"
#include "win/keys.h"

namespace zelora::res {

WORD AcceleratorTemplate::KeyOfName(const std::string& name) {
  if (name.size() == 1) {
    unsigned char c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    return 0;
  }
  static const std::map<std::string, WORD> kNames = {
      {"enter", VK_RETURN},   {"escape", VK_ESCAPE},  {"space", VK_SPACE},     {"tab", VK_TAB},
      {"backspace", VK_BACK}, {"insert", VK_INSERT},  {"delete", VK_DELETE},   {"home", VK_HOME},
      {"end", VK_END},        {"pageup", VK_PRIOR},   {"pagedown", VK_NEXT},   {"left", VK_LEFT},
      {"up", VK_UP},          {"right", VK_RIGHT},    {"down", VK_DOWN},       {"add", VK_ADD},
      {"subtract", VK_SUBTRACT}, {"multiply", VK_MULTIPLY}, {"divide", VK_DIVIDE}, {"decimal", VK_DECIMAL},
      {"pause", VK_PAUSE},    {"apps", VK_APPS}};
  std::string lower;
  for (char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (auto it = kNames.find(lower); it != kNames.end()) return it->second;
  auto number = [&](const std::string& prefix, int max) -> int {
    if (lower.compare(0, prefix.size(), prefix) != 0 || lower.size() == prefix.size() || lower.size() > prefix.size() + 2)
      return -1;
    for (size_t i = prefix.size(); i < lower.size(); ++i)
      if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return -1;
    int v = std::stoi(lower.substr(prefix.size()));
    return v <= max ? v : -1;
  };
  if (int f = number("f", 24); f >= 1) return static_cast<WORD>(VK_F1 + f - 1);
  if (int d = number("numpad", 9); d >= 0) return static_cast<WORD>(VK_NUMPAD0 + d);
  return 0;
}

bool AcceleratorTemplate::Parse(const std::string& text, const std::string& where, AcceleratorTemplate* out,
                                std::string* error) {
  out->entries.clear();
  std::istringstream lines(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream words(line);
    std::string keys, command, extra;
    words >> keys >> command;
    auto fail = [&](const std::string& why) {
      *error = where + ":" + std::to_string(n) + ": " + why;
      return false;
    };
    if (command.empty() || (words >> extra)) return fail("expected <keys> <command>");
    if (command.size() > 5 || !std::all_of(command.begin(), command.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
        std::stoul(command) > 0xFFFF)
      return fail("\"" + command + "\" is not a command id");
    ACCEL a{FVIRTKEY, 0, static_cast<WORD>(std::stoul(command))};
    size_t start = 0;
    for (;;) {
      size_t plus = keys.find('+', start);
      std::string part = keys.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
      if (plus == std::string::npos) {
        a.key = KeyOfName(part);
        if (!a.key) return fail("unknown key \"" + part + "\"");
        break;
      }
      BYTE mod = part == "Ctrl" ? FCONTROL : part == "Shift" ? FSHIFT : part == "Alt" ? FALT : 0;
      if (!mod) return fail("unknown modifier \"" + part + "\"");
      if (a.fVirt & mod) return fail("modifier \"" + part + "\" given twice");
      a.fVirt = static_cast<BYTE>(a.fVirt | mod);
      start = plus + 1;
    }
    out->entries.push_back(a);
  }
  return true;
}

}  // namespace zelora::res

namespace {
HACCEL LoadAccelerators(HINSTANCE instance, const void* name, bool wide) {
  std::shared_ptr<const zelora::res::Bundle> holder;
  auto* table = zelora::res::FindTemplate(instance, name, wide, &zelora::res::Bundle::Accelerators, &holder);
  if (!table) return nullptr;
  auto entries = table->entries;
  return CreateAcceleratorTableW(entries.data(), static_cast<int>(entries.size()));
}
}  // namespace

HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) { return LoadAccelerators(instance, name, false); }
HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) { return LoadAccelerators(instance, name, true); }
