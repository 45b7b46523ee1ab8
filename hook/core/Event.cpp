#include "Event.h"

#include "Accessible.h"
#include "BrowserPanes.h"
#include "DllInstance.h"
#include "ErrorSound.h"
#include "EventRouter.h"
#include "KeyEvent.h"
#include "MessageEvent.h"
#include "MsaaEvent.h"
#include "Hook.h"
#include "ResourceUtils.h"
#include "Speech.h"
#include "ZELRegistry.h"
#include "tovres/StringIds.h"

namespace {

}  // namespace

bool CEvent::IsReportableWindow(HWND hwnd) {
  if (CHook::The().IsExcluded()) return false;
  if (!CDllInstance::The().IsBrowserProcess()) return CZELRegistry::GetInt6() == 2;
  return CZELRegistry::GetBool18() && !IsBrowserPane(hwnd);
}

void CEvent::HandleRequest(HWND hwnd, int code, LPARAM data, bool fromKey) {
  if (ToHookCommand(code) == HookCommand::kToggleExcluded) {
    if (fromKey) ToggleExcludedApp();
    return;
  }
  if (!IsReportableWindow(hwnd)) return;
  CEventRouter& router = CEventRouter::The();
  CObserverRef observer = router.FindObserver(hwnd);
  if (!observer) observer = router.FindObserver(router.FindObservedWindow(hwnd));
  if (observer) observer->OnRequest(CAccessible(hwnd), code, data);
}

void CEvent::ToggleExcludedApp() {
  CDllInstance& instance = CDllInstance::The();
  CWideString title = instance.GetModuleTitle();
  CWideString lower = title;
  lower.MakeLower();
  if (lower == u"zel" || lower == u"tov") return;
  CSpeech& speech = instance.GetSpeech();
  unsigned said = 0;
  if (CZELRegistry::IsExcludedApp(title)) {
    if (CZELRegistry::RemoveExcludedApp(title)) {
      CHook::The().SetExcluded(/*excluded=*/false);
      said = TovStringId::kReadAgain;
    }
  } else if (CZELRegistry::AddExcludedApp(title)) {
    CHook::The().SetExcluded(/*excluded=*/true);
    said = TovStringId::kNoLongerRead;
  }
  if (!said) {
    // The list could not be changed: the flag stays as it was, and the user hears that it failed.
    speech.Stop();
    PlayErrorSound();
    return;
  }
  speech.Speak(CResourceUtils::FormatString(said, title, CWideString(), CWideString()), TEXT_AS_IS, /*interrupt=*/true,
               /*notify=*/false, nullptr);
}

std::unique_ptr<CEvent> MakeKeyEvent(HWND focus, int code, WPARAM vk, LPARAM flags) {
  return std::make_unique<CKeyEvent>(focus, code, static_cast<UINT>(vk), static_cast<DWORD>(flags));
}

bool KeyEventPassesOn(CEvent& keyEvent) { return static_cast<CKeyEvent&>(keyEvent).PassOn(); }

std::unique_ptr<CEvent> MakeMessageEvent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return std::make_unique<CMessageEvent>(hwnd, message, wParam, lParam);
}

std::unique_ptr<CEvent> MakeMsaaEvent(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG idObject, LONG idChild,
                                      DWORD thread, DWORD time) {
  return std::make_unique<CMsaaEvent>(hook, event, hwnd, idObject, idChild, thread, time);
}

void RemoveAllObservers() { CEventRouter::The().RemoveAll(); }

std::u16string AccessibleNameOf(HWND hwnd, LONG idObject, LONG idChild) {
  zelora::com::ComPtr<IAccessible> acc;
  zelora::com::ComVariant child;
  if (FAILED(AccessibleObjectFromEvent(hwnd, static_cast<DWORD>(idObject), static_cast<DWORD>(idChild), acc.Out(),
                                       &child)) ||
      !acc) {
    return {};
  }
  return CAccessible(acc.Get(), child.vt == VT_I4 ? child.lVal : CHILDID_SELF).GetName().str();
}
