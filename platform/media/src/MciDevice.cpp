#include "MciDevice.h"

#include <vector>

#include "LayerFile.h"
#include "media/mci.h"

namespace zelora::media {

MciDevice::~MciDevice() { Close(); }

uint32_t MciDevice::Open(std::u16string_view file) {
  Close();
  std::vector<uint8_t> bytes;
  switch (ReadLayerFile(file, MidiReader::kMaxFileBytes, &bytes)) {
    case LayerFileResult::kMissing: return MCIERR_FILE_NOT_FOUND;
    case LayerFileResult::kTooBig: return MCIERR_INVALID_FILE;
    case LayerFileResult::kOk: break;
  }
  std::unique_ptr<Sequencer> seq;
  const uint32_t result = Sequencer::Open(bytes.data(), bytes.size(), SequencerOptions::Default(), &seq);
  if (result != 0) return result;
  std::lock_guard<std::mutex> lock(mu_);
  seq_ = std::move(seq);
  return 0;
}

void MciDevice::Close() {
  std::shared_ptr<Sequencer> seq;
  {
    std::lock_guard<std::mutex> lock(mu_);
    seq.swap(seq_);
  }
  // The last holder destroys it (stopping it first): here, or a play that waits on another thread.
  if (seq) seq->Stop();
}

bool MciDevice::IsOpen() const {
  std::lock_guard<std::mutex> lock(mu_);
  return seq_ != nullptr;
}

uint32_t MciDevice::Play(bool wait) {
  std::shared_ptr<Sequencer> seq;
  {
    std::lock_guard<std::mutex> lock(mu_);
    seq = seq_;
  }
  if (!seq) return MCIERR_DEVICE_NOT_READY;
  seq->Play();
  // The release tail may add up to a second to the piece; one more second covers the sink's delay.
  if (wait) seq->Wait(static_cast<int>(seq->LengthMillis() + 2000));
  return 0;
}

uint32_t MciDevice::Stop() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!seq_) return MCIERR_DEVICE_NOT_READY;
  seq_->Stop();
  return 0;
}

uint32_t MciDevice::SeekToStart() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!seq_) return MCIERR_DEVICE_NOT_READY;
  seq_->Rewind();
  return 0;
}

int MciDevice::Mode() const {
  std::lock_guard<std::mutex> lock(mu_);
  if (!seq_) return MCI_MODE_NOT_READY;
  return seq_->GetMode() == Sequencer::Mode::kPlaying ? MCI_MODE_PLAY : MCI_MODE_STOP;
}

const char* MciDevice::ModeText(int mode) {
  switch (mode) {
    case MCI_MODE_PLAY: return "playing";
    case MCI_MODE_STOP: return "stopped";
    default: return "not ready";
  }
}

}  // namespace zelora::media
