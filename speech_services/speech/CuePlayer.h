// ICuePlayer: the hidden multimedia window on the device "Sequencer" in which the speech output manager plays
// its sound cues (one file open at a time).
#pragma once

#include <memory>
#include <string>
#include "zelora/export.h"

ZELORA_API_BEGIN

class ICuePlayer {
 public:
  virtual ~ICuePlayer() = default;
  // Opens a sound file in the window (the device is closed first); false when it does not open.
  virtual bool Open(const std::string& path) = 0;
  // Seeks to the start and plays, without waiting.
  virtual void Play() = 0;
  // Stops and closes the device.
  virtual void Close() = 0;
};

// The player of the program: a hidden MCI window on the device "Sequencer".
std::unique_ptr<ICuePlayer> CreateCuePlayer();

ZELORA_API_END
