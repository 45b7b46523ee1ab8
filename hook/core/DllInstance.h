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

  void SetInstance(HINSTANCE module) { m_module = module; }
  HINSTANCE GetInstance() const { return m_module; }

  // Title: the file name after the last '/' or '\' without its extension, lower case. Folder: the path
  // before that separator (empty when there is none or it is the first character).
  void SetModulePath(const CWideString& path);
  const CWideString& GetModuleTitle() const { return m_title; }
  const CWideString& GetDirectory() const { return m_folder; }
  static CWideString TitleOf(const CWideString& path);
  static CWideString FolderOf(const CWideString& path);

  bool IsBrowserProcess() const { return m_browser; }
  bool IsKavoderProcess() const { return m_title == u"kavo40cls"; }
  bool IsExplorerProcess() const { return m_title == u"explorer"; }
  bool IsSetupProcess() const { return m_title == u"setup"; }
  bool IsSetupOrKavoder() const { return IsSetupProcess() || IsKavoderProcess(); }
  // The reading program, or its recording stand-in.
  bool IsReadingProcess() const { return m_title == u"tov" || m_title == u"brisel"; }
  static bool IsReadingTitle(const CWideString& title) { return title == u"tov" || title == u"brisel"; }

  CSpeech& GetSpeech() { return m_speech; }

  void RecordKey(unsigned vk, HWND focus);
  unsigned GetLastKey() const { return m_lastKey.load(std::memory_order_relaxed); }
  HWND GetLastKeyWindow() const { return m_lastKeyWindow.load(std::memory_order_relaxed); }
  std::uint32_t GetLastKeyTick() const { return m_lastKeyTick.load(std::memory_order_relaxed); }
  // |GetTickCount - start tick| in milliseconds.
  std::uint32_t GetElapsedTicks() const;

  // The attach slot (1 to 127; 0 when none was claimed).
  int GetSlot() const { return m_slot.load(std::memory_order_acquire); }
  void SetSlot(int slot) { m_slot.store(slot, std::memory_order_release); }

  // This process's handle of "TOVHookMutex" (null when it has none).
  HANDLE GetMutex() const { return m_mutex.load(std::memory_order_acquire); }
  void SetMutex(HANDLE mutex) { m_mutex.store(mutex, std::memory_order_release); }

  // The folder of the hook library's own file (set at attach; tests may set it).
  const CWideString& GetLibraryFolder() const { return m_libraryFolder; }
  void SetLibraryFolder(const CWideString& folder) { m_libraryFolder = folder; }

 private:
  CDllInstance();

  HINSTANCE m_module = nullptr;
  CWideString m_title;
  CWideString m_folder;
  CWideString m_libraryFolder;
  bool m_browser = false;
  CSpeech m_speech;
  std::atomic<unsigned> m_lastKey{0};
  std::atomic<HWND> m_lastKeyWindow{nullptr};
  std::atomic<std::uint32_t> m_lastKeyTick{0};
  std::uint32_t m_startTick;
  std::atomic<int> m_slot{0};
  std::atomic<HANDLE> m_mutex{nullptr};
};
