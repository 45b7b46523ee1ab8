#include "ErrorSound.h"

#include <atomic>

#include "media/sound.h"
#include "ResourceUtils.h"

namespace {

std::atomic<unsigned> gErrorSounds{0};

}  // namespace

unsigned ErrorSoundsPlayed() { return gErrorSounds.load(); }

void PlayErrorSound() {
  ++gErrorSounds;
  CWideString folder = CResourceUtils::GetLibraryFolder();
  if (folder.IsEmpty()) return;
  CWideString path = folder + u"/../zelerror.wav";
  PlaySoundW(path.c_str(), nullptr, SND_ASYNC | SND_FILENAME);
}
