#include "speech_services/settings/ResourceStrings.h"

#include "res/resources.h"
#include "win/module.h"

std::string LoadResString(UINT id) {
  HMODULE module = LoadLibraryA("zelres.dll");
  if (!module) return {};
  char buffer[500];
  int n = LoadStringA(module, id, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string FormatResText(const std::string& format, std::initializer_list<std::string> arguments) {
  std::string out;
  auto next = arguments.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%' || i + 1 >= format.size()) {
      out.push_back(c);
      continue;
    }
    char conversion = format[i + 1];
    if (conversion == '%') {
      out.push_back('%');
      ++i;
    } else if (conversion == 'd' || conversion == 'i' || conversion == 'u' || conversion == 's') {
      if (next != arguments.end()) out += *next++;
      ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}
