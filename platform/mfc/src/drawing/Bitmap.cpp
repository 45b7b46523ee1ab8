// Bitmaps and icons from resource bundles.
#include <QIcon>
#include <QPixmap>
#include <QWidget>
#include <mutex>
#include <vector>

#include "mfc/App.h"
#include "mfc/Image.h"
#include "res/resources.h"

namespace {

// The image data of a resource (a PNG or BMP file), or false.
bool LoadImage(HINSTANCE instance, UINT id, const char* type, QPixmap* out) {
  HINSTANCE module = instance ? instance : AfxGetResourceHandle();
  HRSRC r = FindResourceA(module, MAKEINTRESOURCE(id), type);
  if (!r) return false;
  const auto* data = static_cast<const uchar*>(LockResource(LoadResource(module, r)));
  return data && out->loadFromData(data, SizeofResource(module, r));
}

std::mutex gIconMutex;
// Handle n is icon n - 1. Icons live until the process ends (their pixmaps must not outlive Qt's own
// teardown, so they are never freed).
std::vector<QPixmap*>& Icons() {
  static auto* icons = new std::vector<QPixmap*>;
  return *icons;
}

}  // namespace

CBitmap::CBitmap() = default;
CBitmap::~CBitmap() { delete m_pixmap; }

BOOL CBitmap::LoadBitmap(UINT id) {
  auto* p = new QPixmap;
  if (!LoadImage(nullptr, id, RT_BITMAP, p)) {
    delete p;
    return FALSE;
  }
  delete m_pixmap;
  m_pixmap = p;
  return TRUE;
}

CSize CBitmap::GetSize() const { return m_pixmap ? CSize(m_pixmap->width(), m_pixmap->height()) : CSize(); }

namespace zelora::mfc {

HICON LoadIconResource(HINSTANCE instance, UINT id) {
  auto* p = new QPixmap;
  if (!LoadImage(instance, id, RT_ICON, p) && !LoadImage(instance, id, RT_GROUP_ICON, p)) {
    delete p;
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(gIconMutex);
  Icons().push_back(p);
  return reinterpret_cast<HICON>(static_cast<uintptr_t>(Icons().size()));
}

const QPixmap* IconPixmap(HICON icon) {
  std::lock_guard<std::mutex> lock(gIconMutex);
  const auto n = reinterpret_cast<uintptr_t>(icon);
  return n >= 1 && n <= Icons().size() ? Icons()[n - 1] : nullptr;
}

}  // namespace zelora::mfc

HICON CWinApp::LoadIcon(UINT id) const { return zelora::mfc::LoadIconResource(nullptr, id); }

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  HICON old = big ? m_bigIcon : m_smallIcon;
  (big ? m_bigIcon : m_smallIcon) = icon;
  if (const QPixmap* p = zelora::mfc::IconPixmap(icon); p && m_widget) m_widget->setWindowIcon(QIcon(*p));
  return old;
}
