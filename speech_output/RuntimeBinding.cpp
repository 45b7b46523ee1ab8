#include "speech_output/RuntimeBinding.h"

#include <cstring>

namespace zelora::vek {

namespace {

const char kRuntimeKey[] = "Software\\Orv\\Marlune TTS";
const char kAppPathKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\orvtts50.dll";
const char kFolderValue[] = "Path";

std::string ModulePath(const std::string& folder, const char* name) {
  const char last = folder.back();
  return folder + (last == '\\' || last == '/' ? "" : "\\") + name;
}

template <class F>
bool Bind(HMODULE module, int ordinal, F& function) {
  function = reinterpret_cast<F>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)));
  return function != nullptr;
}

}  // namespace

std::string RuntimeBinding::ReadFolder(HKEY root, const char* key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return {};
  char value[kMaxFolderBytes] = {};
  DWORD size = sizeof value;
  DWORD type = 0;
  const LONG rc = RegQueryValueExA(handle, kFolderValue, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(handle);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size > sizeof value) return {};
  // The stored text need not end in a NUL: take what lies before the first one, within the size read.
  return std::string(value, strnlen(value, size));
}

std::unique_ptr<RuntimeBinding> RuntimeBinding::Load() {
  for (const char* key : {kRuntimeKey, kAppPathKey}) {
    const std::string folder = ReadFolder(HKEY_LOCAL_MACHINE, key);
    if (folder.empty()) continue;
    if (auto binding = LoadFrom(folder)) return binding;
  }
  return nullptr;
}

std::unique_ptr<RuntimeBinding> RuntimeBinding::LoadFrom(const std::string& folder) {
  std::unique_ptr<RuntimeBinding> binding(new RuntimeBinding);
  binding->folder_ = folder;
  binding->utility_ = LoadLibraryA(ModulePath(folder, TSI_UTILITY_MODULE).c_str());
  if (!binding->utility_) return nullptr;
  binding->runtime_ = LoadLibraryA(ModulePath(folder, TSI_RUNTIME_MODULE).c_str());
  // A failed load or a runtime without every function gives both libraries back (the destructor).
  if (!binding->runtime_ || !binding->BindAll()) return nullptr;
  return binding;
}

bool RuntimeBinding::BindAll() {
  HMODULE m = runtime_;
  return Bind(m, TSI_ORD_NEW_ENGINE, newEngine_) && Bind(m, TSI_ORD_DELETE_ENGINE, deleteEngine_) &&
         Bind(m, TSI_ORD_VERSION, version_) && Bind(m, TSI_ORD_ERROR_STATUS, errorStatus_) &&
         Bind(m, TSI_ORD_CLEAR_ERRORS, clearErrors_) && Bind(m, TSI_ORD_GET_PARAM, getParam_) &&
         Bind(m, TSI_ORD_SET_PARAM, setParam_) && Bind(m, TSI_ORD_COPY_VOICE, copyVoice_) &&
         Bind(m, TSI_ORD_GET_VOICE_PARAM, getVoiceParam_) && Bind(m, TSI_ORD_SET_VOICE_PARAM, setVoiceParam_) &&
         Bind(m, TSI_ORD_ADD_TEXT, addText_) && Bind(m, TSI_ORD_INSERT_INDEX, insertIndex_) &&
         Bind(m, TSI_ORD_SYNTHESIZE, synthesize_) && Bind(m, TSI_ORD_STOP, stop_) &&
         Bind(m, TSI_ORD_SPEAKING, speaking_) && Bind(m, TSI_ORD_REGISTER_CALLBACK, registerCallback_) &&
         Bind(m, TSI_ORD_AVAILABLE_LANGUAGES, availableLanguages_);
}

RuntimeBinding::~RuntimeBinding() {
  if (runtime_) FreeLibrary(runtime_);
  if (utility_) FreeLibrary(utility_);
}

std::string RuntimeBinding::Version() const {
  char area[kVersionArea] = {};
  version_(area);
  return std::string(area, strnlen(area, kVersionSize - 1));
}

}  // namespace zelora::vek
