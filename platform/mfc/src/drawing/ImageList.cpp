// Image lists over Qt pixmaps: images of one size cut from the library's bitmaps, a mask colour made
// transparent.
#include <QBitmap>
#include <QPainter>
#include <QPixmap>
#include <vector>

#include "Control.h"
#include "win/controls.h"

struct _IMAGELIST {
  int cx = 0, cy = 0;
  std::vector<QPixmap> images;
};

namespace zelora::mfc {
const QPixmap* ImageListImage(HIMAGELIST list, int index) {
  if (!list || index < 0 || static_cast<size_t>(index) >= list->images.size()) return nullptr;
  return &list->images[static_cast<size_t>(index)];
}
}  // namespace zelora::mfc

namespace {
int AddCut(HIMAGELIST list, const QPixmap* source, const COLORREF* mask) {
  if (!list || !source || source->isNull() || list->cx <= 0) return -1;
  const int first = static_cast<int>(list->images.size());
  for (int x = 0; x + list->cx <= source->width(); x += list->cx) {
    QPixmap piece = source->copy(x, 0, list->cx, std::min(list->cy, source->height()));
    if (mask) piece.setMask(piece.createMaskFromColor(QColor(GetRValue(*mask), GetGValue(*mask), GetBValue(*mask))));
    list->images.push_back(piece);
  }
  return static_cast<int>(list->images.size()) > first ? first : -1;
}
}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto* l = new _IMAGELIST;
  l->cx = cx;
  l->cy = cy;
  return l;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  delete list;
  return list != nullptr;
}

int ImageList_GetImageCount(HIMAGELIST list) { return list ? static_cast<int>(list->images.size()) : 0; }

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  if (!list) return FALSE;
  if (cx) *cx = list->cx;
  if (cy) *cy = list->cy;
  return TRUE;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask) {
  return AddCut(list, reinterpret_cast<const QPixmap*>(bitmap), &mask);
}

int ImageList_Add(HIMAGELIST list, HBITMAP bitmap, HBITMAP) {
  return AddCut(list, reinterpret_cast<const QPixmap*>(bitmap), nullptr);
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT) {
  const QPixmap* p = zelora::mfc::ImageListImage(list, index);
  CDC* cdc = CDC::FromHandle(dc);
  if (!p || !cdc || !cdc->Painter()) return FALSE;
  cdc->Painter()->drawPixmap(x, y, *p);
  return TRUE;
}
