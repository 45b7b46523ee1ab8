// Runs the window layer's queue of a thread inside that thread's Qt event loop.
//
// A Qt program does not call GetMessage: its thread sits in Qt's event loop. The pump watches the thread's
// queue descriptor (zelora::win::user::QueueWakeFd) with a QSocketNotifier; the layer's background thread
// signals it for everything that arrives from other processes over the process's socket, and other threads
// signal it when they post or send. Each time it fires, the pump handles what is queued (messages sent to
// the thread, posted messages, input through the keyboard hooks, WinEvents) between Qt events, and arms a
// single-shot QTimer for the thread's next layer timer. WM_QUIT ends the thread's event loop with its code.
#pragma once

#include <QObject>

#include "zelora/export.h"

ZELORA_API_BEGIN

class QSocketNotifier;
class QTimer;

namespace zelora::winqt {

class QtMessagePump : public QObject {
 public:
  // Attaches to the calling thread, which must run a Qt event loop.
  explicit QtMessagePump(QObject* parent = nullptr);
  ~QtMessagePump() override;

  // Handles what the queue holds now (at most `budget` messages per turn, so Qt events are not starved).
  // Returns false when WM_QUIT was retrieved; the event loop has then been asked to exit with its code.
  bool Pump();

  void SetBudget(int messagesPerTurn) { budget_ = messagesPerTurn > 0 ? messagesPerTurn : 1; }

 private:
  void ArmTimer();

  QSocketNotifier* notifier_ = nullptr;
  QTimer* timer_ = nullptr;
  int budget_ = 200;
};

}  // namespace zelora::winqt

ZELORA_API_END
