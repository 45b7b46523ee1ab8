#include "dax/com/VisitedUrlList.h"

CVisitedUrlList& CVisitedUrlList::The() {
  static CVisitedUrlList list;
  return list;
}
