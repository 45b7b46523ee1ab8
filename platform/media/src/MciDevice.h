// One MCI sequencer device: what an alias of the command strings or an MCI window holds. Thread-safe.
// Internal to the media layer.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "media/Sequencer.h"

namespace zelora::media {

class MciDevice {
 public:
  ~MciDevice();
  // Opens a MIDI file (a system path), closing what was open. 0 or an MCIERR_ code.
  uint32_t Open(std::u16string_view file);
  void Close();
  bool IsOpen() const;
  uint32_t Play(bool wait);
  uint32_t Stop();
  uint32_t SeekToStart();
  // MCI_MODE_NOT_READY, MCI_MODE_STOP or MCI_MODE_PLAY.
  int Mode() const;
  static const char* ModeText(int mode);

 private:
  mutable std::mutex mu_;
  std::shared_ptr<Sequencer> seq_;
};

}  // namespace zelora::media
