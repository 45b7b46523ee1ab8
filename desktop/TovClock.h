// The pauses of the reading program (start-up waits, sounds, the exit's slot wait). Tests replace them so
// that no test really waits; the tick clock is the window layer's process clock (SetClockForTesting).
#pragma once

#include <functional>

#include "win/types.h"

void TovSleep(DWORD milliseconds);
// Null restores the real Sleep.
void SetTovSleepForTesting(std::function<void(DWORD)> sleep);
