// CDllInstance: what the hook library knows of the process it is in: its own module, the process's module
// title and folder, the process's attach slot, the mutex handle, the last key, and the process's CSpeech.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Speech.h"
#include "WideString.h"
#include "win/types.h"

class CDllInstance {
 public:
  static CDllInstance& The();

  void SetInstance(HINSTANCE module) { module_ = module; }
  HINSTANCE GetInstance() const { return module_; }

  // Title: the file name after the last '/' or '\' without its extension, lower case. Folder: the path
  // before that separator (empty when there is none or it is the first character).
  void SetModulePath(const CWideString& path);
  const CWideString& GetModuleTitle() const { return title_; }
  const CWideString& GetDirectory() const { return folder_; }
  static CWideString TitleOf(const CWideString& path);
  static CWideString FolderOf(const CWideString& path);

  bool IsBrowserProcess() const { return browser_; }
  bool IsKavoderProcess() const { return title_ == u"kavo40cls"; }
  bool IsExplorerProcess() const { return title_ == u"explorer"; }
  bool IsSetupProcess() const { return title_ == u"setup"; }
  bool IsSetupOrKavoder() const { return IsSetupProcess() || IsKavoderProcess(); }
  // The reading program, or its recording stand-in.
  bool IsReadingProcess() const { return title_ == u"tov" || title_ == u"brisel"; }
  static bool IsReadingTitle(const CWideString& title) { return title == u"tov" || title == u"brisel"; }

  CSpeech& GetSpeech() { return speech_; }

  void RecordKey(unsigned vk, HWND focus);
  unsigned GetLastKey() const { return lastKey_.load(std::memory_order_relaxed); }
  HWND GetLastKeyWindow() const { return lastKeyWindow_.load(std::memory_order_relaxed); }
  std::uint32_t GetLastKeyTick() const { return lastKeyTick_.load(std::memory_order_relaxed); }
  // |GetTickCount - start tick| in milliseconds.
  std::uint32_t GetElapsedTicks() const;

  // The attach slot (1 to 127; 0 when none was claimed).
  int GetSlot() const { return slot_.load(std::memory_order_acquire); }
  void SetSlot(int slot) { slot_.store(slot, std::memory_order_release); }

  // This process's handle of "TOVHookMutex" (null when it has none).
  HANDLE GetMutex() const { return mutex_.load(std::memory_order_acquire); }
  void SetMutex(HANDLE mutex) { mutex_.store(mutex, std::memory_order_release); }

  // The folder of the hook library's own file (set at attach; tests may set it).
  const CWideString& GetLibraryFolder() const { return libraryFolder_; }
  void SetLibraryFolder(const CWideString& folder) { libraryFolder_ = folder; }

 private:
  CDllInstance();

  HINSTANCE module_ = nullptr;
  CWideString title_;
  CWideString folder_;
  CWideString libraryFolder_;
  bool browser_ = false;
  CSpeech speech_;
  std::atomic<unsigned> lastKey_{0};
  std::atomic<HWND> lastKeyWindow_{nullptr};
  std::atomic<std::uint32_t> lastKeyTick_{0};
  std::uint32_t startTick_;
  std::atomic<int> slot_{0};
  std::atomic<HANDLE> mutex_{nullptr};
};
