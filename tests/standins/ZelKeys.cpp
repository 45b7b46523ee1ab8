// zelkeys: injects key combinations with SendInput, in order: zelkeys "Ctrl+Alt+Right" Tab "Ctrl+F3".
// Each argument holds combinations separated by blanks: modifiers Ctrl+, Alt+, Shift+ before one key (a letter,
// a digit, F1 to F24, or Left, Right, Up, Down, Home, End, PageUp, PageDown, Tab, Enter, Escape, Space,
// Backspace, Delete, Insert, CapsLock, Pause, or a code as 0xNN). Answers 2 for a key it does not know.
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "win/keys.h"

namespace {

int KeyCode(const std::string& name) {
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return std::toupper(static_cast<unsigned char>(name[0]));
  if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) return std::stoi(name, nullptr, 16);
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f') && std::isdigit(static_cast<unsigned char>(name[1]))) {
    int n = std::stoi(name.substr(1));
    if (n >= 1 && n <= 24) return VK_F1 + n - 1;
  }
  static const struct {
    const char* name;
    int vk;
  } kNames[] = {{"Left", VK_LEFT},     {"Right", VK_RIGHT},   {"Up", VK_UP},         {"Down", VK_DOWN},
                {"Home", VK_HOME},     {"End", VK_END},       {"PageUp", VK_PRIOR},  {"PageDown", VK_NEXT},
                {"Tab", VK_TAB},       {"Enter", VK_RETURN},  {"Escape", VK_ESCAPE}, {"Space", VK_SPACE},
                {"Backspace", VK_BACK}, {"Delete", VK_DELETE}, {"Insert", VK_INSERT}, {"CapsLock", VK_CAPITAL},
                {"Pause", VK_PAUSE},   {"Ctrl", VK_CONTROL},  {"Alt", VK_MENU},      {"Shift", VK_SHIFT}};
  for (const auto& k : kNames)
    if (name == k.name) return k.vk;
  return 0;
}

INPUT Key(int vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = static_cast<WORD>(vk);
  bool extended = vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN || vk == VK_HOME ||
                  vk == VK_END || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_DELETE || vk == VK_INSERT;
  in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
  return in;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<INPUT> inputs;
  for (int i = 1; i < argc; ++i) {
    std::istringstream words(argv[i]);
    for (std::string combo; words >> combo;) {
      std::vector<int> keys;
      std::size_t start = 0;
      for (;;) {
        std::size_t plus = combo.find('+', start);
        std::string part = combo.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        int vk = KeyCode(part);
        if (!vk) {
          std::fprintf(stderr, "zelkeys: unknown key %s\n", part.c_str());
          return 2;
        }
        keys.push_back(vk);
        if (plus == std::string::npos) break;
        start = plus + 1;
      }
      for (int vk : keys) inputs.push_back(Key(vk, false));
      for (auto it = keys.rbegin(); it != keys.rend(); ++it) inputs.push_back(Key(*it, true));
    }
  }
  if (inputs.empty()) return 0;
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size() ? 0 : 1;
}
