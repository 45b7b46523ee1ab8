// A menu item's keyboard shortcut as its reading says it.
#include "ShortcutText.h"

#include <cctype>
#include <utility>

namespace zelora::msaa::atspi {
namespace {

// Modifier names as GTK writes them, and as they are said.
constexpr std::pair<const char*, const char*> kModifiers[] = {
    {"primary", "Ctrl"}, {"control", "Ctrl"}, {"ctrl", "Ctrl"}, {"ctl", "Ctrl"}, {"shift", "Shift"},
    {"alt", "Alt"},      {"mod1", "Alt"},     {"super", "Super"}, {"meta", "Meta"}, {"hyper", "Hyper"},
};
constexpr size_t kMaxShortcut = 64;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::u16string ShortcutText(const std::string& bindings) {
  const size_t first = bindings.find(';');
  const size_t second = first == std::string::npos ? std::string::npos : bindings.find(';', first + 1);
  if (second == std::string::npos) return {};
  std::string shortcut = bindings.substr(second + 1);
  if (const size_t end = shortcut.find(';'); end != std::string::npos) shortcut.resize(end);
  if (shortcut.empty() || shortcut.size() > kMaxShortcut) return {};
  std::string text;
  size_t at = 0;
  while (at < shortcut.size() && shortcut[at] == '<') {
    const size_t close = shortcut.find('>', at);
    if (close == std::string::npos) return {};
    const std::string name = Lower(shortcut.substr(at + 1, close - at - 1));
    const char* said = nullptr;
    for (const auto& [gtk, word] : kModifiers) {
      if (name == gtk) said = word;
    }
    if (!said) return {};
    text += said;
    text += '+';
    at = close + 1;
  }
  std::string key = shortcut.substr(at);
  if (key.empty()) return {};
  for (char& c : key) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || (!std::isalnum(u) && c != '_')) return {};  // a key named otherwise is not guessed at
    if (c == '_') c = ' ';
  }
  if (key.size() == 1) key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
  text += key;
  return std::u16string(text.begin(), text.end());
}

}  // namespace zelora::msaa::atspi
