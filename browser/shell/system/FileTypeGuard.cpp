#include "browser/shell/system/FileTypeGuard.h"

#include "win/registry.h"

namespace {

// Drops the scheme of `text` (up to a colon and the slashes after it); true when a backslash followed it.
bool DropScheme(std::string* text, size_t colon) {
  size_t pos = colon + 1;
  const bool backslash = pos < text->size() && (*text)[pos] == '\\';
  while (pos < text->size() && ((*text)[pos] == '/' || (*text)[pos] == '\\')) ++pos;
  text->erase(0, pos);
  return backslash;
}

}  // namespace

CFileTypeGuard& CFileTypeGuard::The() {
  static CFileTypeGuard guard;
  return guard;
}

CFileTypeGuard::CFileTypeGuard(const char* profileKey) : noteKey_(std::string(profileKey) + "\\temp") {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, noteKey_.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  CFileTypeRecord::RestoreFromNote(key);
  DWORD subKeys = 0;
  DWORD values = 0;
  const bool empty = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                                      nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                     subKeys == 0 && values == 0;
  RegCloseKey(key);
  if (empty) RegDeleteKeyA(HKEY_CURRENT_USER, noteKey_.c_str());
}

CFileTypeGuard::~CFileTypeGuard() {
  std::lock_guard<std::mutex> hold(lock_);
  if (current_) RestoreLocked(current_);
  current_ = nullptr;
  for (auto& [extension, record] : types_) {
    if (record->IsChanged()) RestoreLocked(record.get());
  }
  types_.clear();
}

CString CFileTypeGuard::ExtensionOf(const CString& address) {
  std::string text = address.Str();
  bool backslash = false;
  size_t colon = text.find(':');
  if (colon != std::string::npos) {
    backslash = DropScheme(&text, colon);
    colon = text.find(':');
    if (colon != std::string::npos && colon < 3) backslash = DropScheme(&text, colon);
  }
  const size_t host = text.find(backslash ? '\\' : '/');
  if (host == std::string::npos) return "";  // no path
  text.erase(0, host + 1);
  const size_t cut = text.find_first_of("?#");
  if (cut != std::string::npos) text.erase(cut);
  const size_t dot = text.rfind('.');
  if (dot == std::string::npos) return "";
  CString extension(text.substr(dot + 1));
  if (extension.Str().find_first_of("/\\") != std::string::npos) return "";
  extension.MakeLower();
  return extension;
}

CFileTypeRecord* CFileTypeGuard::Lookup(const CString& extension) {
  std::lock_guard<std::mutex> hold(lock_);
  return LookupLocked(extension);
}

CFileTypeRecord* CFileTypeGuard::Current() {
  std::lock_guard<std::mutex> hold(lock_);
  return current_;
}

CFileTypeRecord* CFileTypeGuard::LookupLocked(const CString& extension) {
  if (extension.IsEmpty()) return nullptr;
  CString lower(extension);
  lower.MakeLower();
  auto found = types_.find(lower.Str());
  if (found != types_.end()) return found->second.get();
  auto record = std::make_unique<CFileTypeRecord>(lower);
  if (!record->Load()) return nullptr;
  CFileTypeRecord* result = record.get();
  types_.emplace(lower.Str(), std::move(record));
  return result;
}

void CFileTypeGuard::RestoreLocked(CFileTypeRecord* record) {
  if (!record->Restore()) return;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, noteKey_.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    CFileTypeRecord::DeleteNote(key);
    RegCloseKey(key);
  }
}

void CFileTypeGuard::OnNavigate(const CString& address) {
  std::lock_guard<std::mutex> hold(lock_);
  CFileTypeRecord* record = LookupLocked(ExtensionOf(address));
  if (current_ && current_ != record) RestoreLocked(current_);
  if (record) {
    const bool text = record->ContentType().Str().rfind("text", 0) == 0;
    const bool html = record->Extension().Str().rfind("htm", 0) == 0;
    if (!text && !html && (record->EditFlags() != 0 || (record->BrowserFlags() & 8) == 0)) {
      HKEY key = nullptr;
      if (RegCreateKeyExA(HKEY_CURRENT_USER, noteKey_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                          nullptr) == ERROR_SUCCESS) {
        record->WriteNote(key);
        RegCloseKey(key);
      }
      record->SetFlags(0, 8);
      record->Write();
    }
  }
  current_ = record;
}

void CFileTypeGuard::OnNavigationComplete(const CString& address) {
  std::lock_guard<std::mutex> hold(lock_);
  CFileTypeRecord* record = current_ ? current_ : LookupLocked(ExtensionOf(address));
  if (record) RestoreLocked(record);
  current_ = nullptr;
}
