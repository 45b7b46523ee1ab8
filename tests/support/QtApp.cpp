#include "testsupport/QtApp.h"

#include <chrono>
#include <thread>

#include "win/user.h"

// After the layer's headers: Qt's keywords are macros.
#include <QApplication>

namespace zelora::test {

QApplication& StartQt() {
  static int argc = 1;
  static char name[] = "zeloratest";
  static char* argv[] = {name, nullptr};
  if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return *running;
  static QApplication* app = new QApplication(argc, argv);  // lives until the process ends
  return *app;
}

void Pump() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    int code = 0;
    zelora::win::user::ProcessPendingMessages(1000, &code);
  }
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace zelora::test
