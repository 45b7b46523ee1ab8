#include "ObserverFactory.h"

#include "Accessible.h"
#include "EditObserver.h"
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
      return new CObserver(hwnd, false);
    case kKindEdit:
      return new CEditObserver(hwnd);
    case kKindAcrobatView:
      return new CPdfObserver(hwnd);
    default:
      // The PDF and Flash observers are not part of this library yet.
      throw CTovException(u"ObserverFactory", 58);
  }
}
