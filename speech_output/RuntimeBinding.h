// The binding of the outside text-to-speech runtime: its utility library and "orvtsi.dll", loaded by full
// path from the runtime's folder, and the runtime's functions by ordinal.
//
// The folder is the value "Path" of HKEY_LOCAL_MACHINE "Software\Orv\Marlune TTS", else that of the
// application-path entry "Software\Microsoft\Windows\CurrentVersion\App Paths\orvtts50.dll". A value is taken
// only when it is text that fits in 260 bytes with its NUL; a longer one, or an empty one, counts as missing.
//
// All ordinals are bound when the runtime is loaded: a runtime that lacks one of them counts as not loadable,
// so no call can ever reach a missing function.
//
// A binding holds one reference on each library and gives both back when it is destroyed (the runtime first,
// then the utility library). Every function may be called from any thread; the runtime serialises its
// engines itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tts/runtime.h"
#include "win/module.h"
#include "win/registry.h"

namespace zelora::vek {

class RuntimeBinding {
 public:
  // The bytes a folder value may take, with its NUL.
  static constexpr DWORD kMaxFolderBytes = 260;
  // The area handed to the runtime for its version text. The runtime promises at most kVersionSize bytes
  // with the NUL; the area is larger so that a runtime writing somewhat more does no harm, and only the first
  // kVersionSize - 1 characters are ever read.
  static constexpr int kVersionSize = TSI_VERSION_SIZE;
  static constexpr int kVersionArea = 256;

  // Null when neither registry entry leads to a runtime that loads.
  static std::unique_ptr<RuntimeBinding> Load();
  // The folder value of one registry entry ("" when missing, unreadable, not text, empty or too long).
  static std::string ReadFolder(HKEY root, const char* key);

  ~RuntimeBinding();
  RuntimeBinding(const RuntimeBinding&) = delete;
  RuntimeBinding& operator=(const RuntimeBinding&) = delete;

  const std::string& Folder() const { return folder_; }

  TsiEngine NewEngine() const { return newEngine_(); }
  void DeleteEngine(TsiEngine engine) const { deleteEngine_(engine); }
  // The runtime's version text, at most kVersionSize - 1 characters.
  std::string Version() const;
  int ErrorStatus(TsiEngine engine) const { return errorStatus_(engine); }
  void ClearErrors(TsiEngine engine) const { clearErrors_(engine); }
  int GetParam(TsiEngine engine, int param) const { return getParam_(engine, param); }
  int SetParam(TsiEngine engine, int param, int value) const { return setParam_(engine, param, value); }
  int CopyVoice(TsiEngine engine, int preset) const { return copyVoice_(engine, preset, 0); }
  int GetVoiceParam(TsiEngine engine, int param) const { return getVoiceParam_(engine, 0, param); }
  int SetVoiceParam(TsiEngine engine, int param, int value) const { return setVoiceParam_(engine, 0, param, value); }
  int AddText(TsiEngine engine, const char* text) const { return addText_(engine, text); }
  int InsertIndex(TsiEngine engine, int32_t mark) const { return insertIndex_(engine, mark); }
  int Synthesize(TsiEngine engine) const { return synthesize_(engine); }
  int Stop(TsiEngine engine) const { return stop_(engine); }
  int Speaking(TsiEngine engine) const { return speaking_(engine); }
  void RegisterCallback(TsiEngine engine, TsiCallback callback, void* data) const {
    registerCallback_(engine, callback, data);
  }
  // Fills values with up to *count available languages; *count becomes the number filled.
  void AvailableLanguages(int* values, int* count) const { availableLanguages_(values, count); }

 private:
  RuntimeBinding() = default;
  static std::unique_ptr<RuntimeBinding> LoadFrom(const std::string& folder);
  bool BindAll();

  std::string folder_;
  HMODULE utility_ = nullptr;
  HMODULE runtime_ = nullptr;

  TsiEngine (*newEngine_)() = nullptr;
  TsiEngine (*deleteEngine_)(TsiEngine) = nullptr;
  void (*version_)(char*) = nullptr;
  int (*errorStatus_)(TsiEngine) = nullptr;
  void (*clearErrors_)(TsiEngine) = nullptr;
  int (*getParam_)(TsiEngine, int) = nullptr;
  int (*setParam_)(TsiEngine, int, int) = nullptr;
  int (*copyVoice_)(TsiEngine, int, int) = nullptr;
  int (*getVoiceParam_)(TsiEngine, int, int) = nullptr;
  int (*setVoiceParam_)(TsiEngine, int, int, int) = nullptr;
  int (*addText_)(TsiEngine, const char*) = nullptr;
  int (*insertIndex_)(TsiEngine, int32_t) = nullptr;
  int (*synthesize_)(TsiEngine) = nullptr;
  int (*stop_)(TsiEngine) = nullptr;
  int (*speaking_)(TsiEngine) = nullptr;
  void (*registerCallback_)(TsiEngine, TsiCallback, void*) = nullptr;
  int (*availableLanguages_)(int*, int*) = nullptr;
};

}  // namespace zelora::vek
