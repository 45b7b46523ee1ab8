#include "browser/shell/system/FileTypeRecord.h"

#include <cstring>

#include "win/registry.h"

namespace {

constexpr const char* kNoteProgramId = "FileTypeProgId";
constexpr const char* kNoteEditFlags = "FileTypeEditFlags";
constexpr const char* kNoteBrowserFlags = "FileTypeBrowserFlags";

// A value of at most `limit` bytes read as text (its terminating NUL dropped); false when absent or longer.
bool QueryText(HKEY key, const char* name, DWORD limit, std::string* text) {
  std::vector<char> buffer(limit + 1, '\0');
  DWORD size = limit;
  DWORD type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size) != ERROR_SUCCESS) {
    return false;
  }
  *text = std::string(buffer.data(), strnlen(buffer.data(), size));
  return true;
}

// A value's raw bytes and type; false when absent.
bool QueryRaw(HKEY key, const char* name, DWORD* type, std::vector<BYTE>* data) {
  DWORD size = 0;
  if (RegQueryValueExA(key, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS) return false;
  data->assign(size, 0);
  if (RegQueryValueExA(key, name, nullptr, type, data->data(), &size) != ERROR_SUCCESS) return false;
  data->resize(size);
  return true;
}

DWORD FirstWord(const std::vector<BYTE>& data) {
  return static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 | static_cast<DWORD>(data[2]) << 16 |
         static_cast<DWORD>(data[3]) << 24;
}

void SetBrowserFlags(HKEY key, DWORD flags) {
  if (flags != 0) {
    RegSetValueExA(key, "BrowserFlags", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags), sizeof flags);
  } else {
    RegDeleteValueA(key, "BrowserFlags");
  }
}

}  // namespace

CFileTypeRecord::CFileTypeRecord(const CString& extension) : extension_(extension) {}

CFileTypeRecord::~CFileTypeRecord() = default;

bool CFileTypeRecord::Load() {
  programId_ = "";
  contentType_ = "NONE";
  editFlags_ = 0;
  browserFlags_ = 0;
  DWORD editType = REG_BINARY;
  std::vector<BYTE> editData;
  bool editPresent = false;
  HKEY key = nullptr;
  const std::string name = "." + extension_.Str();
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, name.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
    std::string text;
    if (QueryText(key, nullptr, 64, &text)) programId_ = text;
    if (QueryText(key, "Content Type", 64, &text) && !text.empty()) {
      contentType_ = text;
      contentType_.MakeLower();
    }
    RegCloseKey(key);
    if (programId_.IsEmpty()) return false;
  }
  if (!programId_.IsEmpty() && RegOpenKeyExA(HKEY_CLASSES_ROOT, programId_, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (QueryRaw(key, "EditFlags", &type, &data)) {
      editPresent = true;
      editType = type;
      editData = data;
      if (data.size() >= 4) editFlags_ = FirstWord(data);
    }
    if (QueryRaw(key, "BrowserFlags", &type, &data) && data.size() >= 4) browserFlags_ = FirstWord(data);
    RegCloseKey(key);
  }
  if (!saved_) {
    saved_ = true;
    savedEditFlags_ = editFlags_;
    savedBrowserFlags_ = browserFlags_;
    editPresent_ = editPresent;
    editType_ = editType;
    editData_ = editData;
  }
  return true;
}

void CFileTypeRecord::Write() {
  if (!saved_ || programId_.IsEmpty()) return;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, programId_, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  if (!editPresent_ && editFlags_ == savedEditFlags_) {
    RegDeleteValueA(key, "EditFlags");  // the type had none
  } else {
    std::vector<BYTE> data = editData_;
    if (data.size() < 4) data.assign(4, 0);
    for (int i = 0; i < 4; ++i) data[static_cast<size_t>(i)] = static_cast<BYTE>(editFlags_ >> (8 * i));
    // A text-typed value shorter than its flags is no text any more: it is written as binary.
    const DWORD type = editPresent_ && editData_.size() >= 4 ? editType_ : REG_BINARY;
    RegSetValueExA(key, "EditFlags", 0, type, data.data(), static_cast<DWORD>(data.size()));
  }
  SetBrowserFlags(key, browserFlags_);
  RegCloseKey(key);
}

bool CFileTypeRecord::Restore() {
  if (!IsChanged()) return false;
  editFlags_ = savedEditFlags_;
  browserFlags_ = savedBrowserFlags_;
  Write();
  return true;
}

void CFileTypeRecord::WriteNote(HKEY noteKey) const {
  if (!saved_ || programId_.IsEmpty()) return;
  // The copies first and the program id last: a note without its program id is no note.
  if (editPresent_) {
    RegSetValueExA(noteKey, kNoteEditFlags, 0, editType_, editData_.data(), static_cast<DWORD>(editData_.size()));
  } else {
    RegDeleteValueA(noteKey, kNoteEditFlags);
  }
  RegSetValueExA(noteKey, kNoteBrowserFlags, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&savedBrowserFlags_),
                 sizeof savedBrowserFlags_);
  RegSetValueExA(noteKey, kNoteProgramId, 0, REG_SZ, reinterpret_cast<const BYTE*>(programId_.GetString()),
                 static_cast<DWORD>(programId_.GetLength() + 1));
}

void CFileTypeRecord::DeleteNote(HKEY noteKey) {
  RegDeleteValueA(noteKey, kNoteProgramId);
  RegDeleteValueA(noteKey, kNoteEditFlags);
  RegDeleteValueA(noteKey, kNoteBrowserFlags);
}

bool CFileTypeRecord::RestoreFromNote(HKEY noteKey) {
  std::string programId;
  if (!QueryText(noteKey, kNoteProgramId, 255, &programId)) return false;
  HKEY key = nullptr;
  if (!programId.empty() && RegOpenKeyExA(HKEY_CLASSES_ROOT, programId.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (QueryRaw(noteKey, kNoteEditFlags, &type, &data)) {
      RegSetValueExA(key, "EditFlags", 0, type, data.data(), static_cast<DWORD>(data.size()));
    } else {
      RegDeleteValueA(key, "EditFlags");
    }
    const DWORD flags = QueryRaw(noteKey, kNoteBrowserFlags, &type, &data) && data.size() >= 4 ? FirstWord(data) : 0;
    SetBrowserFlags(key, flags);
    RegCloseKey(key);
  }
  DeleteNote(noteKey);
  return true;
}
