// The Qt side of the test programs that show windows: one QApplication for the whole process (offscreen, as
// TestMain sets), and pumping Qt's events together with the window layer's messages, as the program's own loop
// does.
#pragma once

#include <functional>

class QApplication;

namespace zelora::test {

// The process's application, made on the first call and kept until the process ends. Any application made
// before is taken as it is.
QApplication& StartQt();

// Handles Qt's events and the layer's pending messages a few rounds, so that what each posts to the other is
// handled too.
void Pump();

// Pumps until `done` holds (true) or `timeoutMs` have passed (false); generous by default for a loaded machine.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000);

}  // namespace zelora::test
