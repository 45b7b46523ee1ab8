#include "speech_services/CuePlayer.h"

namespace {

// Stands in until the multimedia layer offers its MCI window: no file opens, so no cue sounds.
class SilentCuePlayer : public ICuePlayer {
 public:
  bool Open(const std::string&) override { return false; }
  void Play() override {}
  void Close() override {}
};

}  // namespace

std::unique_ptr<ICuePlayer> CreateCuePlayer() { return std::make_unique<SilentCuePlayer>(); }
