// CFileTypeRecord: one file type of the shell's per-type registration (HKEY_CLASSES_ROOT "." + extension and
// its program id), with the values the file-type guard writes and the type's own values it puts back.
//
// Decisions:
// - The type's own "EditFlags" value is kept whole (present or not, its value type and any bytes after the
//   first four): writing puts the flags into the first four bytes under the value's own type, and putting
//   the own flags back restores the value exactly, removing it again when the type had none.
// - Restoring is also possible from a note of the own values (a copy kept under the profile's "temp" key
//   while the changed values are in the registry), so a process that ended in between can be mended later.
#pragma once

#include <string>
#include <vector>

#include "mfc/String.h"
#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CFileTypeRecord {
 public:
  explicit CFileTypeRecord(const CString& extension);
  virtual ~CFileTypeRecord();
  CFileTypeRecord(const CFileTypeRecord&) = delete;
  CFileTypeRecord& operator=(const CFileTypeRecord&) = delete;

  // Reads the type's registration; false when the extension's key exists without a program id.
  bool Load();
  // Writes the current flags to the program id's key (only once the own values were taken).
  void Write();
  // Puts the own flags back when the current ones differ; true when something was written.
  bool Restore();
  // Whether the current flags differ from the type's own.
  bool IsChanged() const { return editFlags_ != savedEditFlags_ || browserFlags_ != savedBrowserFlags_; }

  // The note of the own values: written under `noteKey` (an open key) before the flags are changed,
  // removed once they are back.
  void WriteNote(HKEY noteKey) const;
  static void DeleteNote(HKEY noteKey);
  // Puts back the own values a note names, then removes the note; true when there was one.
  static bool RestoreFromNote(HKEY noteKey);

  const CString& Extension() const { return extension_; }
  const CString& ProgramId() const { return programId_; }
  const CString& ContentType() const { return contentType_; }
  DWORD EditFlags() const { return editFlags_; }
  DWORD BrowserFlags() const { return browserFlags_; }
  DWORD SavedEditFlags() const { return savedEditFlags_; }
  DWORD SavedBrowserFlags() const { return savedBrowserFlags_; }
  void SetFlags(DWORD editFlags, DWORD browserFlags) {
    editFlags_ = editFlags;
    browserFlags_ = browserFlags;
  }

 private:
  CString extension_;
  CString programId_;
  CString contentType_ = "NONE";
  DWORD editFlags_ = 0;
  DWORD savedEditFlags_ = 0;
  DWORD browserFlags_ = 0;
  DWORD savedBrowserFlags_ = 0;
  bool saved_ = false;
  // The type's own "EditFlags" value as it was at the first look-up.
  bool editPresent_ = false;
  DWORD editType_ = 0;
  std::vector<BYTE> editData_;
};

ZELORA_API_END
