// The text-to-speech runtime "orvtsi.dll" (orvtsi.so in the program folder's tts/ sub-folder): engines that
// speak text with inline commands and report index marks, on espeak-ng.
//
// The speech-output library loads the runtime by its full path (from HKEY_LOCAL_MACHINE
// "Software\Orv\Marlune TTS" value "Path", written by the runtime's set-up, see tts/utility.h) after the
// runtime's utility library "orvtsu.dll", and calls the functions below by ordinal (TSI_ORD_...), exported
// under the layer's convention for exports by ordinal (win/module.h). The functions have C linkage.
//
// Engines. tsiNewEngine makes an independent engine; a process may hold several. Every function may be
// called from any thread; an engine serialises its own state, and tsiSpeaking never blocks (it is called
// every 56 ms by a monitor thread, and with and without the caller's own locks). A handle that is not a live
// engine is refused (failure result, nothing touched). The synthesiser itself (espeak-ng) keeps process-wide
// state, so the runtime synthesises for one engine at a time (at least 100 times faster than real time) and
// applies each engine's voice anew for every stretch of text.
//
// Speaking. tsiAddText and tsiInsertIndex queue text and index marks; tsiSynthesize starts speaking
// everything queued so far (text queued later waits for the next tsiSynthesize) and returns at once. The
// audio plays on the engine's own thread through the media layer (media/PcmStream.h): the sound device
// (ALSA) when it opens, else a null sink keeping real time; ZELORA_AUDIO_FILE records a WAV file instead
// (a second engine open at the same time records "<name>-2.wav"), ZELORA_AUDIO_FAST=1 does not wait for real
// time. Beside a recording "<name>.wav" the engine keeps its transcript "<name>.txt": every tsiSynthesize that
// starts text appends one line, the text it started without its inline commands, blanks run together, so that
// what was said can be read back as text. Each engine keeps its audio stream from tsiNewEngine to tsiDeleteEngine. tsiSpeaking answers 1 from
// tsiSynthesize until the last audio of what was started has been heard and every index mark before it has
// been reported. tsiStop discards at once the queued and started text, the audio not yet heard, and every
// mark not yet reported; the sound stops before tsiStop returns.
//
// Index marks. A mark inserted between texts is reported through the registered callback with message
// TSI_MSG_INDEX and the mark as value, once, in the order inserted, when the audio before it has been heard.
// The callback runs on the engine's notification thread, without any lock of the runtime held: it may call
// the runtime, tsiStop and tsiDeleteEngine of its own engine included (tsiSynchronize of its own engine
// answers 0 there).
//   Stopping never waits for a callback: a report that has begun before tsiStop is called completes and may
// still be running when tsiStop returns; no report of a discarded mark begins after tsiStop returns. So
// tsiStop may be called while holding a lock that the callback waits for. It frees nothing the callback uses.
//   Deleting waits: tsiDeleteEngine returns only once no callback of the engine is running and none will
// start, so the caller may free the callback's data as soon as it returns. It must therefore not be called
// while holding a lock that the callback waits for (nor from the callbacks of two engines deleting each
// other): that would never return. Called from inside the engine's own callback it does not wait for that
// callback, which goes on and returns into the runtime; nothing of the engine is used after, and no further
// callback comes. Only the call that deletes the engine waits; another tsiDeleteEngine of the same handle
// is refused at once.
//   tsiRegisterCallback does not wait: a callback removed or replaced may still be finishing a report that
// began before the call. Only tsiDeleteEngine ends every use of the callback's data.
// Marks are reported whatever TSI_PARAM_AUDIO_OUTPUT says; without audio they are reported as synthesis
// reaches them.
//
// Text. tsiAddText takes NUL-terminated text in the process code page (TSI_PARAM_TEXT_CODE_PAGE 1) or in
// the Japanese code page 932 (value 2). Inline commands begin with the backquote "`": the backquote, a run of
// ASCII letters and an optional number (digits, optionally "." and digits). They are never spoken. While
// TSI_PARAM_INLINE_COMMANDS is 1 the known ones take effect at their place in the text and stay in effect
// for later text (they change the active voice as tsiSetVoiceParam would); unknown or malformed commands,
// and every command while the parameter is 0, are skipped. A command never spans two tsiAddText calls.
//
//   `v1 ... `v8     load preset voice 1 to 8 into the active voice (as tsiCopyVoice(n, 0))
//   `vg<n>          gender            (TSI_VOICE_GENDER)
//   `vh<n>          head size         (TSI_VOICE_HEAD_SIZE)
//   `vb<n>          pitch baseline    (TSI_VOICE_PITCH)
//   `vf<n>          pitch fluctuation (TSI_VOICE_PITCH_FLUCTUATION)
//   `vw<n>          word gap          (TSI_VOICE_WORD_GAP)
//   `vy<n>          breathiness       (TSI_VOICE_BREATHINESS)
//   `vs<n>          speed             (TSI_VOICE_SPEED, always in the runtime's scale 0..250)
//   `vv<n>          volume            (TSI_VOICE_VOLUME)
//   `l<a>[.<b>]     language (a << 16) | b, e.g. `l1.1 British English, `l7.0 Brazilian Portuguese; a
//                   language that is not available leaves the language as it is
//   `p<n>           a pause of n milliseconds (at most 10000)
// Values beyond a voice parameter's range are clipped to it.
//
// Settings. The language, punctuation, numbers and voice parameters (set by call or inline command) apply to
// text queued after they change; text already queued keeps what it was queued with. The text code page
// applies to the next tsiAddText, TSI_PARAM_AUDIO_OUTPUT to the next stretch synthesised.
//
// Errors. A failing call sets bits in the engine's error status (TSI_ERR_...), which tsiErrorStatus reads
// and tsiClearErrors clears; the status is never 0 after a failure.
#pragma once

#include <stdint.h>

#include "zelora/export.h"

ZELORA_API_BEGIN

#ifdef __cplusplus
extern "C" {
#endif

// The file names the speech-output library loads from the runtime's folder.
#define TSI_RUNTIME_MODULE "orvtsi.dll"
#define TSI_UTILITY_MODULE "orvtsu.dll"

// Ordinals of the exports.
#define TSI_ORD_NEW_ENGINE 1
#define TSI_ORD_DELETE_ENGINE 2
#define TSI_ORD_VERSION 4
#define TSI_ORD_ERROR_STATUS 5
#define TSI_ORD_CLEAR_ERRORS 7
#define TSI_ORD_GET_PARAM 10
#define TSI_ORD_SET_PARAM 11
#define TSI_ORD_COPY_VOICE 12
#define TSI_ORD_GET_VOICE_PARAM 15
#define TSI_ORD_SET_VOICE_PARAM 16
#define TSI_ORD_ADD_TEXT 17
#define TSI_ORD_INSERT_INDEX 18
#define TSI_ORD_SYNTHESIZE 19
#define TSI_ORD_STOP 24
#define TSI_ORD_SPEAKING 25
#define TSI_ORD_SYNCHRONIZE 26
#define TSI_ORD_REGISTER_CALLBACK 32
#define TSI_ORD_AVAILABLE_LANGUAGES 57

// The table by which a runtime module exports the functions above by ordinal (see win/module.h); a module that
// defines every function writes `TSI_EXPORT_ORDINALS;` at file scope.
#define TSI_EXPORT_ORDINALS                                                         \
  ZELORA_ORDINAL_TABLE = {                                                          \
      {TSI_ORD_NEW_ENGINE, ZELORA_ORDINAL_ENTRY(tsiNewEngine)},                     \
      {TSI_ORD_DELETE_ENGINE, ZELORA_ORDINAL_ENTRY(tsiDeleteEngine)},               \
      {TSI_ORD_VERSION, ZELORA_ORDINAL_ENTRY(tsiVersion)},                          \
      {TSI_ORD_ERROR_STATUS, ZELORA_ORDINAL_ENTRY(tsiErrorStatus)},                 \
      {TSI_ORD_CLEAR_ERRORS, ZELORA_ORDINAL_ENTRY(tsiClearErrors)},                 \
      {TSI_ORD_GET_PARAM, ZELORA_ORDINAL_ENTRY(tsiGetParam)},                       \
      {TSI_ORD_SET_PARAM, ZELORA_ORDINAL_ENTRY(tsiSetParam)},                       \
      {TSI_ORD_COPY_VOICE, ZELORA_ORDINAL_ENTRY(tsiCopyVoice)},                     \
      {TSI_ORD_GET_VOICE_PARAM, ZELORA_ORDINAL_ENTRY(tsiGetVoiceParam)},            \
      {TSI_ORD_SET_VOICE_PARAM, ZELORA_ORDINAL_ENTRY(tsiSetVoiceParam)},            \
      {TSI_ORD_ADD_TEXT, ZELORA_ORDINAL_ENTRY(tsiAddText)},                         \
      {TSI_ORD_INSERT_INDEX, ZELORA_ORDINAL_ENTRY(tsiInsertIndex)},                 \
      {TSI_ORD_SYNTHESIZE, ZELORA_ORDINAL_ENTRY(tsiSynthesize)},                    \
      {TSI_ORD_STOP, ZELORA_ORDINAL_ENTRY(tsiStop)},                                \
      {TSI_ORD_SPEAKING, ZELORA_ORDINAL_ENTRY(tsiSpeaking)},                        \
      {TSI_ORD_SYNCHRONIZE, ZELORA_ORDINAL_ENTRY(tsiSynchronize)},                  \
      {TSI_ORD_REGISTER_CALLBACK, ZELORA_ORDINAL_ENTRY(tsiRegisterCallback)},       \
      {TSI_ORD_AVAILABLE_LANGUAGES, ZELORA_ORDINAL_ENTRY(tsiGetAvailableLanguages)}, \
      {0, nullptr},                                                                 \
  }

// Engine parameters (tsiGetParam, tsiSetParam). Defaults in brackets.
#define TSI_PARAM_AUDIO_OUTPUT 0      // [1] 1: the engine plays its speech; 0: no audio (marks still come)
#define TSI_PARAM_INLINE_COMMANDS 1   // [1] 1: inline commands take effect; 0: they are skipped
#define TSI_PARAM_PUNCTUATION 2       // [0] 1: punctuation is spoken by name; 0: it only shapes the speech
#define TSI_PARAM_NUMBERS 3           // [1] 1: digit strings are read as numbers; 0: digit by digit
#define TSI_PARAM_TEXT_CODE_PAGE 5    // [1] 1: text in the process code page; 2: text in code page 932
#define TSI_PARAM_UNITS 8             // [0] 0: TSI_VOICE_SPEED in the runtime's scale 0..250;
                                      //     1: TSI_VOICE_SPEED in words per minute 70..570
#define TSI_PARAM_LANGUAGE 9          // [English (US), else the first available] a TSI_LANG_ value
#define TSI_PARAM_SAMPLE_RATE 10      // read only: samples per second of the engine's audio (22050)
#define TSI_PARAM_COUNT 11

// Voice parameters (tsiGetVoiceParam, tsiSetVoiceParam) of voice 0, the active voice, and of the preset
// voices 1 to 8 (parameters 0 to 5 only). Ranges and, for the active voice of a new engine, defaults:
#define TSI_VOICE_GENDER 0             // 0 male, 1 female                              [0]
#define TSI_VOICE_HEAD_SIZE 1          // 0..100: small (0-33), medium, large (67-100)  [50]
#define TSI_VOICE_PITCH 2              // 0..100 pitch baseline                         [50]
#define TSI_VOICE_PITCH_FLUCTUATION 3  // 0..100 intonation; 0 is monotone              [50]
#define TSI_VOICE_WORD_GAP 4           // 0..100 extra pause between words, 10 ms steps [0]
#define TSI_VOICE_BREATHINESS 5        // 0..100; 50 and above whisper                  [0]
#define TSI_VOICE_SPEED 6              // 0..250: 70 + 2 x value words per minute       [50]
#define TSI_VOICE_VOLUME 7             // 0..100 percent of full loudness, 0 silent     [75]
#define TSI_VOICE_PARAM_COUNT 8
#define TSI_PRESET_COUNT 8

// Preset voices (parameters 0 to 5: gender, head size, pitch, fluctuation, word gap, breathiness). Loading
// a preset into the active voice (tsiCopyVoice(n, 0), `vn) changes those six; speed and volume stay.
//   1 adult male      0, 50, 50, 50, 0, 0        5 elderly female  1, 75, 40, 35, 0, 0
//   2 adult female    1, 50, 60, 55, 0, 0        6 elderly male    0, 75, 30, 35, 0, 0
//   3 child           1, 10, 90, 70, 0, 0        7 bright female   1, 30, 75, 70, 0, 0
//   4 young male      0, 30, 62, 55, 0, 0        8 deep male       0, 90, 15, 40, 0, 0

// Language values: (language << 16) | dialect. A value is available when espeak-ng has a voice for it on
// this machine; tsiGetAvailableLanguages lists exactly the available ones. The espeak-ng language tag each
// value is matched with is given in brackets (the voice whose language list holds the tag; mbrola voices
// are not used).
#define TSI_LANG_ENGLISH_US 0x10000          // [en-us]
#define TSI_LANG_ENGLISH_UK 0x10001          // [en-gb]
#define TSI_LANG_SPANISH_SPAIN 0x20000       // [es]
#define TSI_LANG_SPANISH_MEXICO 0x20001      // [es-mx]
#define TSI_LANG_FRENCH_FRANCE 0x30000       // [fr-fr]
#define TSI_LANG_FRENCH_CANADA 0x30001       // [fr-ca] (no such voice in espeak-ng 1.51)
#define TSI_LANG_GERMAN 0x40000              // [de]
#define TSI_LANG_ITALIAN 0x50000             // [it]
#define TSI_LANG_CHINESE_MANDARIN 0x60000    // [cmn]
#define TSI_LANG_CHINESE_MANDARIN_PRC 0x60001  // [cmn]
#define TSI_LANG_PORTUGUESE_BRAZIL 0x70000   // [pt-br]
#define TSI_LANG_JAPANESE 0x80000            // [ja]
#define TSI_LANG_FINNISH 0x90000             // [fi]
#define TSI_LANG_KOREAN 0xA0000              // [ko]
#define TSI_LANG_CANTONESE_HONG_KONG 0xB0001 // [yue]
#define TSI_LANG_DUTCH 0xC0000               // [nl]
#define TSI_LANG_NORWEGIAN 0xD0000           // [nb]
#define TSI_LANG_SWEDISH 0xE0000             // [sv]
#define TSI_LANG_DANISH 0xF0000              // [da]
#define TSI_LANG_THAI 0x110000               // [th]
#define TSI_LANGUAGE_COUNT 20

// Callback messages.
#define TSI_MSG_INDEX 2  // an index mark was reached; value: the mark

// Error status bits.
#define TSI_ERR_SYSTEM 0x0001     // out of memory, or the synthesiser failed
#define TSI_ERR_PARAMETER 0x0002  // parameter number unknown, value out of range, or read only
#define TSI_ERR_LANGUAGE 0x0004   // language value unknown or not available
#define TSI_ERR_VOICE 0x0008      // voice or preset number out of range
#define TSI_ERR_TEXT 0x0010       // null text, or more than TSI_MAX_QUEUED_BYTES queued
#define TSI_ERR_AUDIO 0x0020      // the recording file could not be written; the engine plays to the null sink
#define TSI_ERR_STATE 0x0040      // not allowed now (tsiSynchronize on the notification thread, a deleted engine)

// At most this much text (in bytes, after conversion, with 16 bytes for each mark) waits in an engine.
#define TSI_MAX_QUEUED_BYTES (16 * 1024 * 1024)

// The version text: "<runtime version> espeak-ng <version>", at most TSI_VERSION_SIZE - 1 characters.
#define TSI_VERSION_SIZE 28
#define TSI_RUNTIME_VERSION "6.1.0"

typedef struct TsiEngine__* TsiEngine;
// Answer 1 (processed); the runtime does not use the answer for index messages.
typedef int (*TsiCallback)(TsiEngine engine, int message, int32_t value, void* data);

// 1. A new engine, or null when the synthesiser cannot start (no espeak-ng data) or resources run out.
TsiEngine tsiNewEngine(void);
// 2. Stops and destroys the engine, waiting for a callback in progress (see above); null on success, the
// handle when it was not a live engine.
TsiEngine tsiDeleteEngine(TsiEngine engine);
// 4. Writes the version text and its NUL into `text`, which must hold TSI_VERSION_SIZE bytes.
void tsiVersion(char* text);
// 5. The error status (0 when there were no errors since the last clear; TSI_ERR_STATE for a bad handle).
int tsiErrorStatus(TsiEngine engine);
// 7.
void tsiClearErrors(TsiEngine engine);
// 10. The parameter's value, or -1 when the parameter number is unknown.
int tsiGetParam(TsiEngine engine, int param);
// 11. Sets a parameter; answers its previous value, or -1 when refused (unknown, out of range, read only).
int tsiSetParam(TsiEngine engine, int param, int value);
// 12. Copies voice `from` into voice `to` (0 the active voice, 1..8 presets): parameters 0 to 5. 1 on
// success, 0 when a number is out of range or from equals to.
int tsiCopyVoice(TsiEngine engine, int from, int to);
// 15. A voice parameter, or -1 when refused.
int tsiGetVoiceParam(TsiEngine engine, int voice, int param);
// 16. Sets a voice parameter for text queued from now on; answers the previous value, or -1 when refused.
int tsiSetVoiceParam(TsiEngine engine, int voice, int param, int value);
// 17. Queues NUL-terminated text; 1 on success.
int tsiAddText(TsiEngine engine, const char* text);
// 18. Queues an index mark; 1 on success.
int tsiInsertIndex(TsiEngine engine, int32_t mark);
// 19. Starts speaking everything queued; 1 on success (also when nothing was queued).
int tsiSynthesize(TsiEngine engine);
// 24. Stops at once, without waiting for a callback in progress (see above); 1 on success.
int tsiStop(TsiEngine engine);
// 25. 1 while speaking, else 0 (also for a bad handle).
int tsiSpeaking(TsiEngine engine);
// 26. Waits until the engine has finished speaking what was started, at most timeoutMs (-1: no limit);
// 1 when finished, 0 on time-out or when called on the engine's notification thread.
int tsiSynchronize(TsiEngine engine, int timeoutMs);
// 32. Registers the callback for index marks (null removes it). Marks reached while no callback is
// registered are dropped.
void tsiRegisterCallback(TsiEngine engine, TsiCallback callback, void* data);
// 57. Fills `values` with up to *count available language values and sets *count to the number written;
// answers the number of available languages (values may be null to ask only that).
int tsiGetAvailableLanguages(int* values, int* count);

#ifdef __cplusplus
}
#endif

ZELORA_API_END
