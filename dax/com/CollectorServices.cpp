#include "dax/com/CollectorServices.h"

DAXERR ICollectorServices::ErrorFromCode(long code) {
  if (code >= 1 && code <= 5) return DAXERR_NAV_NoCurrent;
  if (code >= 6 && code <= 17) return static_cast<DAXERR>(code);
  switch (code) {
    case 18: return DAXERR_EmptyPage;
    case 19: return DAXERR_DOMMutated;
    case 100: return DAXERR_FormNotEntry;
    case 101: return DAXERR_SearchNotFound;
    default: return DAXERR_Internal_Fail;
  }
}
