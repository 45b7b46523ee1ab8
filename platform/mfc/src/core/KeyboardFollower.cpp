#include "KeyboardFollower.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

#include "WndWidget.h"
#include "winqt/QtKeys.h"

namespace zelora::mfc {
namespace {

constexpr const char* kLayerKeysProperty = "zeloraLayerKeys";

}  // namespace

void KeyboardFollower::Install() {
  static KeyboardFollower* follower = [] {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return static_cast<KeyboardFollower*>(nullptr);
    auto* f = new KeyboardFollower;
    f->setParent(app);
    app->installEventFilter(f);
    return f;
  }();
  (void)follower;
}

void KeyboardFollower::TakesKeys(QObject* widget) {
  if (widget) widget->setProperty(kLayerKeysProperty, true);
}

bool KeyboardFollower::IsLayerKeyTaker(QObject* watched) {
  return dynamic_cast<WndWidget*>(watched) || watched->property(kLayerKeysProperty).toBool();
}

void KeyboardFollower::FollowDesktopModifiers() {
  const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
  win::user::FollowModifierKeys(held.testFlag(Qt::ShiftModifier), held.testFlag(Qt::ControlModifier),
                                held.testFlag(Qt::AltModifier));
}

bool KeyboardFollower::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // A key handed back to a control's widget is the control's default processing of a key the layer had.
      if (!watched->isWidgetType() || IsLayerKeyTaker(watched) || WndWidget::KeyHandBack::Active()) break;
      auto* key = static_cast<QKeyEvent*>(e);
      if (key->isAutoRepeat()) break;  // held all along
      const UINT vk = winqt::QtKeyToVirtualKey(key->key(), key->modifiers());
      if (vk) win::user::QueueKeyState(vk, e->type() == QEvent::KeyRelease);
      break;
    }
    case QEvent::ApplicationDeactivate:
      away_ = true;
      break;
    case QEvent::ApplicationActivate:
      // Back from another program, which had the keyboard meanwhile.
      if (away_) FollowDesktopModifiers();
      away_ = false;
      break;
    case QEvent::Hide:
      if (watched->isWidgetType() && static_cast<QWidget*>(watched)->windowType() == Qt::Popup)
        FollowDesktopModifiers();
      break;
    default:
      break;
  }
  return false;
}

}  // namespace zelora::mfc
