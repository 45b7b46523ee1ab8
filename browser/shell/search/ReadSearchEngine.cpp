#include "browser/shell/search/ReadSearchEngine.h"

#include "browser/shell/search/SearchEngineDefinition.h"
#include "browser/shell/search/SearchEngineRegistry.h"

std::string ReadSearchEngine(HWND owner) {
  std::string name, definition;
  if (!CSearchEngineRegistry::ReadEntry("Default", &name, &definition) || definition.empty()) return {};
  if (!CSearchEngineDefinition::IsUsable(definition)) {
    CSearchEngineRegistry::ReportUnusable(owner, name);
    return {};
  }
  return definition;
}
