// The audio-device library espeak-ng is linked against, as the runtime needs it: without a device.
//
// The runtime plays espeak-ng's samples itself (they come back through the synthesis callback), yet espeak-ng
// opens an audio device whenever it starts, whatever its output mode: the real library loads the sound-server
// client with its codecs and X, about twenty-five libraries, and tries to reach a sound server. Loaded (by its
// path) before espeak-ng, this library answers to the same name, so espeak-ng links to it instead and starts as
// it does on a machine with no audio device: it never asks for the device again in synchronous mode, and what
// it synthesises does not change.
#include <cstddef>
#include <cstdint>

#include "zelora/export.h"

struct audio_object;

extern "C" {

ZELORA_API audio_object* create_audio_device_object(const char*, const char*, const char*) { return nullptr; }

ZELORA_API int audio_object_open(audio_object*, int, uint32_t, uint8_t) { return -1; }

ZELORA_API void audio_object_close(audio_object*) {}

ZELORA_API void audio_object_destroy(audio_object*) {}

ZELORA_API int audio_object_write(audio_object*, const void*, size_t) { return -1; }

ZELORA_API int audio_object_drain(audio_object*) { return 0; }

ZELORA_API int audio_object_flush(audio_object*) { return 0; }

ZELORA_API const char* audio_object_strerror(audio_object*, int) { return "no audio device"; }

}  // extern "C"
