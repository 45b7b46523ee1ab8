#include "ResourceUtils.h"

#include "DllInstance.h"
#include "win/module.h"

CResourceUtils& CResourceUtils::The() {
  static CResourceUtils utils;
  return utils;
}

HMODULE CResourceUtils::GetModule() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!tried_) {
    tried_ = true;
    CWideString path = GetResourceLibraryPath();
    if (!path.IsEmpty()) module_ = LoadLibraryW(path.c_str());
  }
  return module_;
}

void CResourceUtils::Unload() {
  std::lock_guard<std::mutex> guard(lock_);
  if (module_) FreeLibrary(module_);
  module_ = nullptr;
  tried_ = false;
}

CWideString CResourceUtils::LoadString(unsigned id) {
  CWideString s;
  s.LoadString(id);
  return s;
}

CWideString CResourceUtils::FormatString(unsigned id, const CWideString& first, const CWideString& second,
                                         const CWideString& third) {
  CWideString pattern = LoadString(id);
  CWideString s;
  s.Format(pattern.c_str(), first, second, third);
  return s;
}

CWideString CResourceUtils::GetLibraryFolder() {
  CWideString folder = CDllInstance::The().GetLibraryFolder();
  if (!folder.IsEmpty()) return folder;
  HMODULE module = GetModuleHandleW(u"tovhook.dll");
  if (!module) return CWideString();
  CWideString path;
  DWORD n = GetModuleFileNameW(module, path.GetBuffer(1024), 1024);
  path.ReleaseBuffer(n < 1024 ? static_cast<int>(n) : 0);
  return CDllInstance::FolderOf(path);
}

CWideString CResourceUtils::GetResourceLibraryPath() {
  CWideString folder = GetLibraryFolder();
  if (folder.IsEmpty()) return CWideString();
  return folder + u"/tovres.dll";
}
