#include "browser/reader/MidiPlayer.h"

#include "media/mci.h"
#include "win/user.h"

CMidiPlayer::CMidiPlayer() {
  window_ = MCIWndCreate(nullptr, nullptr, MCIWNDF_NOPLAYBAR | MCIWNDF_NOMENU | MCIWNDF_NOERRORDLG | MCIWNDF_NOOPEN,
                         "Sequencer");
  if (window_) ShowWindow(window_, SW_HIDE);
}

CMidiPlayer::~CMidiPlayer() {
  if (!window_) return;
  Stop();
  MCIWndClose(window_);
  MCIWndDestroy(window_);
}

LONG CMidiPlayer::Open(const std::string& path) {
  Stop();
  if (!window_) return -1;
  if (!path_.empty()) {
    MCIWndClose(window_);
    path_.clear();
  }
  if (path.empty()) return 0;
  LONG result = MCIWndOpen(window_, path.c_str(), 0);
  if (result == 0) path_ = path;
  return result;
}

LONG CMidiPlayer::Play() {
  if (!window_) return -1;
  LONG result = MCIWndSeek(window_, MCIWND_START);
  if (result != 0) return result;
  return MCIWndPlay(window_);
}

LONG CMidiPlayer::Stop() {
  if (!IsPlaying()) return -1;
  return MCIWndStop(window_);
}

bool CMidiPlayer::IsPlaying() {
  if (!window_) return false;
  char mode[260] = {};
  return MCIWndGetMode(window_, mode, sizeof mode) == MCI_MODE_PLAY;
}
