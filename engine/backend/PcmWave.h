// The engine's own wave-out player: plays one buffer of 16-bit mono samples on the wave-out device, outside
// the text-to-speech runtime. One buffer plays at a time; a playback asked for while another is still playing
// starts when that one has finished. The device is reopened for every playback, at that playback's rate.
#pragma once

#include <cstdint>

namespace zelora::engine {

// Opens the device at `rate` samples a second (waiting for a buffer still playing). 0, or -1.
int pcm_wave_open(int rate);
// Plays `count` samples (copied when queued) on the open device. 0, or -1 when the device fails.
int pcm_wave_play(const int16_t* samples, long count);
// Waits for the buffer playing, if any, and closes the device.
void PcmWaveClose();

}  // namespace zelora::engine
