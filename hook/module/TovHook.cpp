// The entry points of tovhook.so: DllMain, InstallHook and the four data exports. Nothing else leaves the
// library. The layer's global hooks load it into every process of the station; DllMain decides whether it
// stays.
#include <cstdint>
#include <cstdlib>

#include "DllInstance.h"
#include "Hook.h"
#include "SharedSection.h"
#include "win/module.h"
#include "zelora/export.h"

namespace {

bool g_attached = false;

// A process that ends by returning from main (not through ExitProcess) still gives its slot and its mutex
// handle back. Registered from the library, it runs when the process exits or when the library is unloaded,
// whichever comes first; after a detach it does nothing.
void DetachAtExit();

}  // namespace

extern "C" {

// The shared record and the browser count, in the station's mapping "TOVHookSection".
ZELORA_API TovSharedRecord* shared = nullptr;
ZELORA_API std::int32_t* nZEL = nullptr;
// The text block's text in UTF-16, beside the record's ANSI szText.
ZELORA_API char16_t* sharedText = nullptr;
// This process's handle of "TOVHookMutex" (null when it has none).
ZELORA_API HANDLE theMutex = nullptr;

ZELORA_API BOOL InstallHook(HWND window, UINT install, UINT reportMessage, UINT requestMessage);
ZELORA_API BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

BOOL InstallHook(HWND window, UINT install, UINT reportMessage, UINT requestMessage) {
  return CHook::InstallHook(window, install, reportMessage, requestMessage);
}

BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_attached = AttachProcess(module);
    if (!g_attached) return FALSE;
    TovHookSection* section = CSharedSection::The().Get();
    shared = &section->shared;
    nZEL = &section->nZEL;
    sharedText = section->szWideText;
    theMutex = CDllInstance::The().GetMutex();
    static const bool registered = std::atexit(DetachAtExit) == 0;
    (void)registered;
    return TRUE;
  }
  if (reason == DLL_PROCESS_DETACH && g_attached) {
    g_attached = false;
    theMutex = nullptr;
    DetachProcess(reserved != nullptr);
  }
  return TRUE;
}

}  // extern "C"

namespace {

void DetachAtExit() {
  if (!g_attached) return;
  g_attached = false;
  theMutex = nullptr;
  DetachProcess(/*processExit=*/true);
}

}  // namespace
