#include "browser/shell/ReadSearchEngine.h"

#include "browser/shell/SearchEngineDefinition.h"
#include "browser/shell/SearchEngineRegistry.h"

std::string ReadSearchEngine(HWND owner) {
  std::string name, definition;
  if (!CSearchEngineRegistry::ReadEntry("Default", &name, &definition) || definition.empty()) return {};
  if (!CSearchEngineDefinition::IsUsable(definition)) {
    CSearchEngineRegistry::ReportUnusable(owner, name);
    return {};
  }
  return definition;
}
