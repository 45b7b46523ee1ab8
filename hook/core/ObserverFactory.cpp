#include "ObserverFactory.h"

#include "Accessible.h"
#include "EditObserver.h"
#include "FlashObserver.h"
#include "Observer.h"
#include "PdfObserver.h"
#include "TovException.h"

int ObserverFactory::GetWindowKind(HWND hwnd) {
  CWideString name = GetWindowClassName(hwnd);
  name.MakeLower();
  if (name == u"edit" || name.Left(8) == u"richedit") return kKindEdit;
  if (name == u"macromediaflashplayeractivex") return kKindFlash;
  if (name == u"avl_avview") return kKindAcrobatView;
  return kKindPlain;
}

CObserver* ObserverFactory::CreateObserver(HWND hwnd) {
  switch (GetWindowKind(hwnd)) {
    case kKindPlain:
      return new CObserver(hwnd, /*withoutReader=*/false);
    case kKindEdit:
      return new CEditObserver(hwnd);
    case kKindAcrobatView:
      return new CPdfObserver(hwnd);
    case kKindFlash:
      return new CFlashObserver(hwnd);
    default:
      // GetWindowKind gives no other kind.
      throw CTovException(u"ObserverFactory", 58);
  }
}
