// The hook library's error sound: "zelerror.wav" in the folder above the library's own (the program folder),
// played without waiting. Never a path taken from the shared record.
#pragma once

void PlayErrorSound();
