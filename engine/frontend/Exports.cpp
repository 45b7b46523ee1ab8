// The module's exports: its entry, getObject, printVersion and self-registration in the runtime's INI file.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "EngineLog.h"
#include "VandrelWrap.h"
#include "tts/utility.h"
#include "win/module.h"

#define VANDESK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005);
constexpr int kCategory = 31;

char moduleFileName[513];
int moduleFileNameLength = 0;

// The module's path: as DllMain was told, else where the dynamic linker found this code.
const char* ModulePath() {
  if (moduleFileNameLength == 0) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModulePath), &info) && info.dli_fname) {
      snprintf(moduleFileName, sizeof moduleFileName, "%s", info.dli_fname);
      moduleFileNameLength = static_cast<int>(strlen(moduleFileName));
    }
  }
  return moduleFileName;
}

std::string PathKey() {
  char key[32];
  snprintf(key, sizeof key, "%s%d", "Path_Cat", kCategory);
  return key;
}

}  // namespace

VANDESK_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DWORD n = GetModuleFileNameA(module, moduleFileName, 512);
    moduleFileName[n < 512 ? n : 512] = '\0';
    moduleFileNameLength = static_cast<int>(strlen(moduleFileName));
  }
  return TRUE;
}

VANDESK_EXPORT int getObject(int interfaceId, TsiPlugin** out) {
  if (!out) return 0;
  VLOG_TRACE("Vandrel-getObject", "getObject called with InterfaceId %d", interfaceId);
  if (interfaceId == TSI_PLUGIN_INTERFACE || interfaceId == TSI_PLUGIN_INTERFACE_ALT) {
    auto* wrap = new (std::nothrow) zelora::engine::VandrelWrap();
    if (!wrap) {
      VLOG_ERROR("Vandrel-getObject", "getObject failed to create VandrelWrap object");
    } else {
      wrap->AddRef();
      *out = wrap;
      VLOG_TRACE("Vandrel-getObject", "getObject created VandrelWrap object (%p)", static_cast<void*>(wrap));
    }
  }
  return *out ? 1 : 0;
}

VANDESK_EXPORT void printVersion() {}

VANDESK_EXPORT HRESULT DllRegisterServer() {
  zelora::tts::IniWriter ini(nullptr);
  return ini.WriteString("LanguageIndependent", PathKey().c_str(), ModulePath()) ? 0 : kFail;
}

// Removes only this engine's key: the section is shared with the other plug-in engines.
VANDESK_EXPORT HRESULT DllUnregisterServer() {
  zelora::tts::IniWriter ini(nullptr);
  return ini.DeleteKey("LanguageIndependent", PathKey().c_str()) ? 0 : kFail;
}
