#include "ResourceUtils.h"

#include "DllInstance.h"
#include "win/module.h"

CResourceUtils& CResourceUtils::The() {
  static CResourceUtils utils;
  return utils;
}

HMODULE CResourceUtils::GetModule() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_tried) {
    m_tried = true;
    CWideString path = GetResourceLibraryPath();
    if (!path.IsEmpty()) m_module = LoadLibraryW(path.c_str());
  }
  return m_module;
}

void CResourceUtils::Unload() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_module) FreeLibrary(m_module);
  m_module = nullptr;
  m_tried = false;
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
