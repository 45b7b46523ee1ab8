#include "winqt/QtMessagePump.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include "win/user.h"

namespace zelora::winqt {

QtMessagePump::QtMessagePump(QObject* parent) : QObject(parent) {
  notifier_ = new QSocketNotifier(win::user::QueueWakeFd(), QSocketNotifier::Read, this);
  QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { Pump(); });
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  QObject::connect(timer_, &QTimer::timeout, this, [this] { Pump(); });
  // Whatever was queued before the pump existed is handled as soon as the loop runs.
  QTimer::singleShot(0, this, [this] { Pump(); });
}

QtMessagePump::~QtMessagePump() = default;

bool QtMessagePump::Pump() {
  int code = 0;
  if (!win::user::ProcessPendingMessages(budget_, &code)) {
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
      QCoreApplication::exit(code);
    } else {
      QThread::currentThread()->exit(code);
    }
    return false;
  }
  ArmTimer();
  return true;
}

void QtMessagePump::ArmTimer() {
  const int due = win::user::NextTimerDueMs();
  if (due < 0) {
    timer_->stop();
  } else {
    timer_->start(due);
  }
}

}  // namespace zelora::winqt
