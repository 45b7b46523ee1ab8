// CMidiPlayer: plays short MIDI cue files on a hidden MCI window opened on the device "Sequencer" (no play
// bar, no menu, no error dialogs, no open command). One file is open at a time.
#pragma once

#include <string>

#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CMidiPlayer {
 public:
  CMidiPlayer();
  virtual ~CMidiPlayer();
  CMidiPlayer(const CMidiPlayer&) = delete;
  CMidiPlayer& operator=(const CMidiPlayer&) = delete;

  // Stops, closes the open file and opens another: the MCI result (0 success), -1 without a window. An empty
  // path only forgets the open file and gives 0.
  LONG Open(const std::string& path);
  // Plays the open file from its start: the MCI result of the seek when it failed, else that of the play.
  LONG Play();
  // Stops a playing file: the MCI result, -1 when nothing plays.
  LONG Stop();
  // True while the device reports the play mode.
  bool IsPlaying();
  const std::string& Path() const { return path_; }

 private:
  HWND window_ = nullptr;
  std::string path_;
};

ZELORA_API_END
