// Bitmaps and icons of resource bundles (PNG or BMP files under bitmap/ and icon/), as Qt pixmaps.
#pragma once

#include "mfc/Wnd.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class QPixmap;

class CBitmap : public CObject {
 public:
  CBitmap();
  ~CBitmap() override;
  // Loads bitmap `id` of the resource module; false when it has none or the file is no image.
  BOOL LoadBitmap(UINT id);
  CSize GetSize() const;
  const QPixmap* Pixmap() const { return m_pixmap; }
  // The handle image lists take (ImageList_Add, ImageList_AddMasked).
  HBITMAP GetSafeHandle() const { return reinterpret_cast<HBITMAP>(m_pixmap); }
  operator HBITMAP() const { return GetSafeHandle(); }

 private:
  QPixmap* m_pixmap = nullptr;
};

namespace zelora::mfc {
// An icon of a module (the resource module when null): a handle that lives until the process ends, or null.
HICON LoadIconResource(HINSTANCE instance, UINT id);
// The pixmap of an icon handle, or null.
const QPixmap* IconPixmap(HICON icon);
}  // namespace zelora::mfc

ZELORA_API_END
