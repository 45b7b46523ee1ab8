#include "ErrorSound.h"

#include "media/sound.h"
#include "ResourceUtils.h"

void PlayErrorSound() {
  CWideString folder = CResourceUtils::GetLibraryFolder();
  if (folder.IsEmpty()) return;
  CWideString path = folder + u"/../zelerror.wav";
  PlaySoundW(path.c_str(), nullptr, SND_ASYNC | SND_FILENAME);
}
