// Windows with a Qt widget behind them.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>
#include <mutex>

#include "QtClientObject.h"
#include "com/ptr.h"
#include "msaaqt/widget.h"

namespace zelora::msaa {
namespace {

struct Attached {
  std::mutex mutex;
  std::map<HWND, QPointer<QWidget>> widgets;
  static Attached& The() {
    static Attached* a = new Attached;
    return *a;
  }
};

HRESULT WidgetClient(HWND hwnd, IAccessible** out) {
  QWidget* widget = AttachedWidget(hwnd);
  if (!widget) return S_FALSE;
  auto acc = com::Make<QtClientObject>(hwnd, widget);
  if (!acc) return E_OUTOFMEMORY;
  *out = static_cast<IAccessible*>(acc.Detach());
  return S_OK;
}

}  // namespace

void AttachWidget(HWND hwnd, QWidget* widget) {
  static std::once_flag installed;
  std::call_once(installed, [] { SetClientSource(WidgetClient); });
  {
    Attached& a = Attached::The();
    std::lock_guard<std::mutex> lock(a.mutex);
    if (widget) {
      a.widgets[hwnd] = widget;
    } else {
      a.widgets.erase(hwnd);
    }
  }
  if (widget) {
    QObject::connect(widget, &QObject::destroyed, [hwnd] {
      {
        Attached& a = Attached::The();
        std::lock_guard<std::mutex> lock(a.mutex);
        auto it = a.widgets.find(hwnd);
        if (it != a.widgets.end() && it->second.isNull()) a.widgets.erase(it);
      }
      ClientSourceChanged(hwnd);
    });
  }
  ClientSourceChanged(hwnd);
}

QWidget* AttachedWidget(HWND hwnd) {
  Attached& a = Attached::The();
  std::lock_guard<std::mutex> lock(a.mutex);
  auto it = a.widgets.find(hwnd);
  return it == a.widgets.end() ? nullptr : it->second.data();
}

}  // namespace zelora::msaa
