#include "speech_services/speech/CuePlayer.h"

#include "media/mci.h"
#include "win/user.h"

namespace {

// The hidden MCI window on the device "Sequencer": no play bar, menu, error dialogs or open command.
class SequencerCuePlayer : public ICuePlayer {
 public:
  SequencerCuePlayer() {
    window_ = MCIWndCreate(nullptr, nullptr, MCIWNDF_NOPLAYBAR | MCIWNDF_NOMENU | MCIWNDF_NOERRORDLG | MCIWNDF_NOOPEN,
                           "Sequencer");
    if (window_) ShowWindow(window_, SW_HIDE);
  }
  ~SequencerCuePlayer() override {
    if (window_) MCIWndDestroy(window_);
  }
  bool Open(const std::string& path) override {
    if (!window_) return false;
    MCIWndClose(window_);
    return MCIWndOpen(window_, path.c_str(), 0) == 0;
  }
  void Play() override {
    if (!window_) return;
    MCIWndSeek(window_, MCIWND_START);
    MCIWndPlay(window_);
  }
  void Close() override {
    if (window_) MCIWndClose(window_);
  }

 private:
  HWND window_ = nullptr;
};

}  // namespace

std::unique_ptr<ICuePlayer> CreateCuePlayer() { return std::make_unique<SequencerCuePlayer>(); }
