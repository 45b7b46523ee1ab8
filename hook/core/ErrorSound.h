// The hook library's error sound: "zelerror.wav" in the folder above the library's own (the program folder),
// played without waiting. Never a path taken from the shared record.
#pragma once

void PlayErrorSound();
// How many error sounds this process has asked for (the tests' view of a sound they cannot hear).
unsigned ErrorSoundsPlayed();
