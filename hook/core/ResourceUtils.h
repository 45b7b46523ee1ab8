// CResourceUtils: the hook library's user-visible texts, loaded by number from its resource bundle
// "tovres.dll" beside the library. A missing bundle or string reads as empty.
#pragma once

#include <mutex>

#include "WideString.h"
#include "win/types.h"

class CResourceUtils {
 public:
  static CResourceUtils& The();

  // The bundle's module, loaded on first use (null when it cannot be loaded).
  HMODULE GetModule();
  // Frees the bundle (the library is leaving the process); the next use loads it again.
  void Unload();

  static CWideString LoadString(unsigned id);
  // The string with %s placeholders filled by the three texts in order.
  static CWideString FormatString(unsigned id, const CWideString& first, const CWideString& second,
                                  const CWideString& third);
  // The folder of the hook library followed by "\tovres.dll".
  static CWideString GetResourceLibraryPath();
  // The folder of the hook library itself (empty when it cannot be found).
  static CWideString GetLibraryFolder();

 private:
  std::mutex lock_;
  HMODULE module_ = nullptr;
  bool tried_ = false;
};
