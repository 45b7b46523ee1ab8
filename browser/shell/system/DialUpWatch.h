// The receiver of NetworkManager's state changes of one active connection, for the dial-up helper.
#pragma once

#include <QObject>

class CDialUpHelper;

class CDialUpWatch : public QObject {
  Q_OBJECT

 public:
  explicit CDialUpWatch(CDialUpHelper* helper) : helper_(helper) {}

 public Q_SLOTS:
  void OnStateChanged(uint state, uint reason);

 private:
  CDialUpHelper* helper_;
};
