#include "TovResources.h"

#include "win/module.h"
#include "win/text.h"
#include "res/resources.h"

CTovResources& CTovResources::The() {
  static CTovResources resources;
  return resources;
}

bool CTovResources::Load(const std::string& folder) {
  Free();
  std::u16string path = zelora::win::Utf8ToWide(folder + "tovres.dll");
  module_ = LoadLibraryW(path.c_str());
  return module_ != nullptr;
}

void CTovResources::Free() {
  if (module_) FreeLibrary(module_);
  module_ = nullptr;
}

std::string CTovResources::LoadText(UINT id) const {
  if (!module_) return {};
  char16_t buffer[kMaxChars + 1] = {};
  int n = LoadStringW(module_, id, buffer, kMaxChars + 1);
  if (n <= 0) return {};
  return zelora::win::WideToAnsi(std::u16string(buffer, static_cast<std::size_t>(n)));
}

std::string CTovResources::Fill(const std::string& pattern, const std::string* args, int count) {
  std::string out;
  int next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 1 >= pattern.size()) break;
    char k = pattern[++i];
    if (k == '%') {
      out += '%';
    } else if (k == 's' || (k >= '1' && k <= '8')) {
      if (next < count) out += args[next];
      ++next;
    }
    // Any other conversion writes nothing.
  }
  return out;
}

std::string CTovResources::FormatText(UINT id, const std::string& a, const std::string& b,
                                      const std::string& c) const {
  const std::string args[3] = {a, b, c};
  return Fill(LoadText(id), args, 3);
}
