#include "MsaaEvent.h"

#include "Accessible.h"
#include "EventGuard.h"
#include "DllInstance.h"
#include "EventRouter.h"
#include "Hook.h"
#include "Speech.h"
#include "TovException.h"
#include "WinWalker.h"
#include "win/user.h"

using zelora::com::ComPtr;
using zelora::com::ComVariant;

CMsaaEvent::~CMsaaEvent() = default;

void CMsaaEvent::Process() {
  RunEventStep([this] { Route(); });
}

void CMsaaEvent::Route() {
  if (!IsWindow(hwnd_) || !IsReportableWindow(hwnd_)) return;
  ComPtr<IAccessible> acc;
  ComVariant child;
  if (FAILED(AccessibleObjectFromEvent(hwnd_, static_cast<DWORD>(idObject_), static_cast<DWORD>(idChild_),
                                       acc.Out(), &child)) ||
      !acc) {
    return;
  }
  CAccessible object(acc.Get(), child.vt == VT_I4 ? child.lVal : CHILDID_SELF);
  HWND window = object.GetHwnd();
  CEventRouter& router = CEventRouter::The();
  CObserverRef observer = router.FindObserver(window);

  bool isWindowObject = idObject_ == OBJID_WINDOW || idObject_ == OBJID_CLIENT;
  if ((!observer || event_ == EVENT_OBJECT_DESTROY) && isWindowObject) {
    if (event_ == EVENT_OBJECT_SHOW) {
      router.GetObserver(object);
    } else if (event_ == EVENT_OBJECT_DESTROY) {
      if (window) router.RemoveObserver(window);
    } else if (window && IsWindowVisible(GetAncestor(window, GA_ROOT)) && IsWindowVisible(window)) {
      router.GetObserver(object);
    }
    observer = router.FindObserver(window);
  } else if (!observer && idObject_ == OBJID_CARET && IsWindowVisible(window) &&
             GetWindowClassName(window) == u"Edit" &&
             (event_ == EVENT_OBJECT_SHOW || event_ == EVENT_OBJECT_LOCATIONCHANGE)) {
    observer = router.GetObserver(CAccessible(window, OBJID_CLIENT));
  }

  if (observer) {
    observer->OnEvent(object, event_);
    return;
  }
  // A drop-down list item of a combo box that nobody observes is spoken when it is selected.
  if (event_ == EVENT_OBJECT_SELECTION && object.GetRole() == ROLE_SYSTEM_LISTITEM &&
      object.GetClassName() == u"ComboLBox" && (object.GetState() & STATE_SYSTEM_SELECTED) &&
      IsTopLevelWindow(window)) {
    CWideString text = object.GetName();
    CWideString value = object.GetValue();
    if (!text.IsEmpty() && !value.IsEmpty()) text += u" ";
    text += value;
    CDllInstance::The().GetSpeech().Speak(text, TEXT_AS_IS, /*interrupt=*/true, /*notify=*/false, nullptr);
  }
}
