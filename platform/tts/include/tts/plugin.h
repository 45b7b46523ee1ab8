// The interface between the runtime and a plug-in synthesis engine.
//
// A plug-in is a module recorded in the runtime's INI file (section "LanguageIndependent", key
// "Path_Cat<n>", the module's full path; the module's DllRegisterServer writes it). The runtime loads it with
// the layer's LoadLibrary, so its DllMain learns its path, and calls its export
//     int getObject(int interfaceId, TsiPlugin** out)
// with id 1. The object answers the operations below through its table, in this slot order, each taking the
// object first. Callbacks carry a 32-bit user value that the runtime chooses (an index, never a pointer).
//
// Calls into one module come one at a time (the runtime holds a lock per module around each call); a
// plug-in creates no thread and calls its callbacks only from inside `command`.
//
// Voices: each folder of tts/voices/ holding "synthInfo" or "OFFLImage" is a dataset of the plug-in;
// setDatasetLanguage reads the language and sample rate of a one-file image in memory. A voice image passed
// to setActiveInstance is a read-only mapping of a one-file image whose size equals the total in its header.
#pragma once

#include <stdint.h>
#include "zelora/export.h"

ZELORA_API_BEGIN

#ifdef __cplusplus
extern "C" {
#endif

// Interface ids of getObject.
#define TSI_PLUGIN_INTERFACE 1
#define TSI_PLUGIN_INTERFACE_ALT 5
// The query id a plug-in answers 1 for.
#define TSI_PLUGIN_QUERY_ID 6

// Parameter ids of setParameter (a double) and setParameterText (a change string).
#define TSI_PLUGIN_GAIN 12        // output gain, 1.0 for the voice's own loudness
#define TSI_PLUGIN_SPEED 15       // the runtime's speed value 0..250
#define TSI_PLUGIN_PITCH 16       // the runtime's pitch value
#define TSI_PLUGIN_CACHE 17       // text: a folder for a voice cache
#define TSI_PLUGIN_RESET 19       // a one-shot prosody reset for the next utterance
#define TSI_PLUGIN_SPEED_TEXT 21  // text: a speed change ("%+10", "wpm+20", "med")
#define TSI_PLUGIN_PITCH_TEXT 22  // text: a pitch change ("hz120", "hz+10", "st-2", "%5", "med")
#define TSI_PLUGIN_RANGE_TEXT 23  // text: a pitch fluctuation change
// getParameter only: the active voice's own mean pitch in Hz (what the runtime's phrase records centre their
// pitch on), 0 when the engine does not say.
#define TSI_PLUGIN_MEAN_PITCH 24

// End codes of the end-of-utterance callback.
#define TSI_PLUGIN_END_FALLING 3
#define TSI_PLUGIN_END_OTHER 4

typedef struct TsiPlugin TsiPlugin;

// The audio callback answers 0 to go on, any other value to stop the utterance: the engine then hands over no
// more audio or marks and ends the utterance once the piece it is making is done.
typedef int (*TsiPluginAudioFn)(int count, const int32_t* samples, uint32_t user);
typedef void (*TsiPluginIndexFn)(int value, uint32_t user);
// The phone code packs the first four characters of the phone's name, first character lowest.
typedef void (*TsiPluginPhonemeFn)(uint32_t code, uint32_t user);
typedef void (*TsiPluginUserIndexFn)(uint32_t user);
typedef void (*TsiPluginEndFn)(int code, uint32_t user);

typedef struct TsiPluginOps {
  int (*query)(TsiPlugin* self, int id, int* out);
  int (*AddRef)(TsiPlugin* self);
  int (*Release)(TsiPlugin* self);
  void (*setAudioCallback)(TsiPlugin* self, TsiPluginAudioFn fn, uint32_t user);
  void (*setCharIndexCallback)(TsiPlugin* self, TsiPluginIndexFn fn, uint32_t user);
  void (*setWordIndexCallback)(TsiPlugin* self, TsiPluginIndexFn fn, uint32_t user);
  void (*setPhonemeCallback)(TsiPlugin* self, TsiPluginPhonemeFn fn, uint32_t user);
  void (*setUserIndexCallback)(TsiPlugin* self, TsiPluginUserIndexFn fn, uint32_t user);
  // 0 on success, 1 on failure.
  int (*setActiveInstance)(TsiPlugin* self, const char* dataset, int first, const void* image, int second);
  // A phrase buffer (the phrase's SPR text) or a '*' console command. 0, or 1 when the utterance failed
  // (its index callbacks are still delivered).
  int (*command)(TsiPlugin* self, const char* text);
  int (*setParameter)(TsiPlugin* self, int id, double value);
  double (*getParameter)(TsiPlugin* self, int id);
  // 1 when the image's language and sample rate were read.
  int (*setDatasetLanguage)(TsiPlugin* self, const void* image, int* language, int* sampleRate);
  void (*setSixthCallback)(TsiPlugin* self, TsiPluginEndFn fn, uint32_t user);
  // A parameter whose value is a text (ids 17, 21, 22, 23). 0.
  int (*setParameterText)(TsiPlugin* self, int id, const char* text);
} TsiPluginOps;

struct TsiPlugin {
  const TsiPluginOps* ops;
};

typedef int (*TsiPluginGetObject)(int interfaceId, TsiPlugin** out);

#ifdef __cplusplus
}
#endif

ZELORA_API_END
