// PlaySound: one short sound at a time, for the program's error cue.
//
// Decisions where Linux differs:
// - Only files are played: the sound is a file name (SND_FILENAME, or no kind flag), read through the layer's
//   file functions (files.h), so '\', "..", relative paths and the data folder apply. SND_ALIAS, SND_MEMORY,
//   SND_RESOURCE and SND_LOOP are not supported (FALSE, nothing played).
// - The file is a WAV file as WavReader reads it (PCM, 8 or 16 bits, 1 or 2 channels, 1 000 to 192 000 Hz,
//   at most 1 MB). A missing, unreadable or unplayable file plays a short beep made in memory unless
//   SND_NODEFAULT is given; the answer is FALSE either way.
// - One sound per process: a new sound stops the one playing, and PlaySound(NULL, ...) stops it.
// - SND_ASYNC returns at once; without it the call returns when the sound has been heard (at most its length
//   plus one second).
// - The sound plays through a PcmStream (media/PcmStream.h), so ZELORA_AUDIO_FILE, ZELORA_AUDIO_DEVICE,
//   ZELORA_AUDIO_FAST and the process volume apply.
#pragma once

#include "win/types.h"

#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_MEMORY 0x0004
#define SND_LOOP 0x0008
#define SND_NOSTOP 0x0010
#define SND_PURGE 0x0040
#define SND_NOWAIT 0x00002000L
#define SND_ALIAS 0x00010000L
#define SND_FILENAME 0x00020000L
#define SND_RESOURCE 0x00040004L

BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);
BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags);
inline BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags) { return PlaySoundA(sound, module, flags); }
inline BOOL PlaySound(LPCWSTR sound, HMODULE module, DWORD flags) { return PlaySoundW(sound, module, flags); }
inline BOOL PlaySound(std::nullptr_t, HMODULE module, DWORD flags) {
  return PlaySoundA(nullptr, module, flags);
}
