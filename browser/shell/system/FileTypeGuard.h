// CFileTypeGuard: keeps content that is neither HTML nor text out of the browser pane. For the time of one
// navigation it marks the file type of the address as "not browsed in place, ask before opening" in the shell's
// per-type registration, and puts the type's own values back when the new document is there (or at exit).
//
// Decisions:
// - Before changing a type, the guard notes the type's own values under the profile's "temp" key; the note is
//   removed when they are back. A guard that starts finds a note left by a process that ended in between and
//   puts those values back, so an abnormal end never leaves a type changed for good.
// - A navigation whose address has no known type while a changed type is current puts that type back too
//   (as a navigation to another type does), so at most one type is changed at any time.
// - The extension is that of the address's path: an address without a path (a bare host name) has none; the
//   query ("?") and the fragment ("#") are cut first; a "." followed by a further "/" or "\" gives none.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "browser/shell/system/FileTypeRecord.h"
#include "mfc/String.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CFileTypeGuard {
 public:
  // The process-wide guard: made at the first call (start-up calls it before the application runs), put back
  // and destroyed at process exit.
  static CFileTypeGuard& The();

  // A guard whose notes live under HKEY_CURRENT_USER `profileKey` "\temp"; puts back what a note there names.
  explicit CFileTypeGuard(const char* profileKey = "Software\\Orv\\Zelora 3.04");
  ~CFileTypeGuard();
  CFileTypeGuard(const CFileTypeGuard&) = delete;
  CFileTypeGuard& operator=(const CFileTypeGuard&) = delete;

  // A navigation to `address` was accepted.
  void OnNavigate(const CString& address);
  // The new document of the navigation is there.
  void OnNavigationComplete(const CString& address);

  // The lower-case extension of an address ("" when it has none).
  static CString ExtensionOf(const CString& address);
  // The record of an extension, loaded at its first use; null for "" or a type that cannot be loaded.
  CFileTypeRecord* Lookup(const CString& extension);
  // The record changed for the navigation under way, or null.
  CFileTypeRecord* Current();

 private:
  CFileTypeRecord* LookupLocked(const CString& extension);
  void RestoreLocked(CFileTypeRecord* record);

  std::string noteKey_;
  std::mutex lock_;
  CFileTypeRecord* current_ = nullptr;
  std::map<std::string, std::unique_ptr<CFileTypeRecord>> types_;
};

ZELORA_API_END
