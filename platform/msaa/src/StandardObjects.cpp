// The default objects of windows, kept while their windows live so that one window part is one object.
#include <map>
#include <mutex>
#include <utility>

#include "msaa/objectbase.h"
#include "ClientObject.h"
#include "ControlObject.h"
#include "MenuObject.h"
#include "WindowObject.h"
#include "WindowPart.h"
#include "com/ptr.h"

namespace zelora::msaa {
namespace {

struct Cache {
  std::mutex mutex;
  std::map<std::pair<HWND, LONG>, com::ComPtr<IAccessible>> objects;
  size_t sweepAt = 64;
  ClientSource source = nullptr;

  static Cache& The() {
    static Cache* cache = new Cache;  // objects may be released by other libraries' static destructors
    return *cache;
  }
  // Drops the objects of windows that are gone; called with the mutex held, when the cache has doubled.
  void SweepLocked() {
    if (objects.size() < sweepAt) return;
    for (auto it = objects.begin(); it != objects.end();) {
      it = IsWindow(it->first.first) ? std::next(it) : objects.erase(it);
    }
    sweepAt = std::max<size_t>(64, objects.size() * 2);
  }
};

com::ComPtr<IAccessible> MakeFresh(HWND hwnd, LONG idObject, ClientSource source) {
  switch (idObject) {
    case OBJID_WINDOW: return com::Make<WindowObject>(hwnd);
    case OBJID_CLIENT: {
      if (auto popup = MakeMenuPopupObject(hwnd)) return popup;
      if (auto control = MakeControlObject(hwnd)) return control;
      com::ComPtr<IAccessible> fromSource;
      if (source && source(hwnd, fromSource.Out()) == S_OK && fromSource) return fromSource;
      return com::Make<ClientObject>(hwnd);
    }
    case OBJID_MENU: return com::Make<MenuBarObject>(hwnd);
    case OBJID_SYSMENU:
    case OBJID_TITLEBAR:
    case OBJID_VSCROLL:
    case OBJID_HSCROLL:
    case OBJID_SIZEGRIP: return com::Make<WindowPart>(hwnd, idObject);
    default: return nullptr;
  }
}

}  // namespace

HRESULT MakeStandardObject(HWND hwnd, LONG idObject, IAccessible** out) {
  *out = nullptr;
  if (!IsWindow(hwnd)) return E_INVALIDARG;
  Cache& cache = Cache::The();
  ClientSource source;
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto it = cache.objects.find({hwnd, idObject});
    if (it != cache.objects.end()) {
      *out = com::ComPtr<IAccessible>(it->second).Detach();
      return S_OK;
    }
    source = cache.source;
  }
  com::ComPtr<IAccessible> made = MakeFresh(hwnd, idObject, source);  // outside the lock: a source may call back
  if (!made) return E_INVALIDARG;
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.SweepLocked();
  auto [it, inserted] = cache.objects.emplace(std::make_pair(hwnd, idObject), made);
  *out = com::ComPtr<IAccessible>(it->second).Detach();
  return S_OK;
}

void SetClientSource(ClientSource source) {
  Cache& cache = Cache::The();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.source = source;
  for (auto it = cache.objects.begin(); it != cache.objects.end();) {
    it = it->first.second == OBJID_CLIENT ? cache.objects.erase(it) : std::next(it);
  }
}

void ClientSourceChanged(HWND hwnd) {
  Cache& cache = Cache::The();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.objects.erase({hwnd, OBJID_CLIENT});
}

}  // namespace zelora::msaa
