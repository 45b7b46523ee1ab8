// Vekpch: the speech-output library. One plain speech interface over the outside text-to-speech runtime for
// every process of the system: open an instance, queue text and index marks, start and stop talking, ask
// whether it talks, set voice levels and two switches, and hear index marks and a preemption notice back
// through a listener. Only one process of a station talks at a time: when another process starts talking,
// this one stops within one poll of its monitor thread (56 ms) and its current listener hears
// speechPreempted once.
//
// Instances. vekInit hands out an instance id (a positive int, counted from 1 in each process and never
// reused). All instances of a process share one runtime engine; one of them is *current* and the engine
// speaks for it. An export that names another instance first stops the speech and makes that instance
// current (vekSendText, vekSendIndex, vekTalk, vekSetVoice, vekGetVoiceLevel, vekClose; vekStop always
// stops; vekSetIndexListener switches without stopping; vekSpeaking and vekSetParameter never switch).
// An id that names no open instance (never handed out, already closed, or 0) gives VEK_E_NOT_READY and
// changes nothing. Every export may be called at any time: before the first vekInit and after the last
// vekClose they give VEK_E_NOT_READY (vekSpeaking 0).
//
// Results: 0 for success, one of the VEK_E_ codes below, or the runtime's own error status (a small
// positive bit set) when a runtime call failed; the runtime's errors are cleared then.
//
// Threads. The exports are serialised by one process-wide re-entrant lock; they may be called from any
// thread. The library runs an engine thread and a monitor thread per process. Listener calls come on the
// monitor thread, one at a time, with none of the library's locks held, so a listener may take its own locks
// and call the exports (including vekStop and vekSetIndexListener), while other threads holding those same
// locks call the exports too. Removing or replacing a listener (vekSetIndexListener, vekClose) waits until a
// call to it that is in progress on the monitor thread has returned (at most 8 seconds), so the caller may
// delete it afterwards; the caller must not hold a lock then that the listener's operations take.
// A mark whose delivery began before a stop still completes; no mark discarded by a stop is delivered
// after the stop returns.
#pragma once

#include "zelora/export.h"

ZELORA_API_BEGIN

// The library's own failure codes.
#define VEK_OK 0
#define VEK_E_NOT_READY (static_cast<int>(0x80000001u))     // no runtime, no current instance, unknown id
#define VEK_E_NO_ENGINE (static_cast<int>(0x80000003u))     // the runtime did not create an engine
#define VEK_E_INVALID_ARG (static_cast<int>(0x80000004u))   // an argument out of range, or refused
#define VEK_E_NO_LISTENER (static_cast<int>(0x80000005u))   // an index mark while no listener is set
#define VEK_E_NO_RUNTIME (static_cast<int>(0x80000007u))    // the runtime cannot be found or loaded
#define VEK_E_LANGUAGE (static_cast<int>(0x80000008u))      // the language is not available or was refused

// Voice levels of vekSetVoice and vekGetVoiceLevel: 0 to 7 the runtime's voice parameters of the active
// voice, 8 the preset voice last loaded, 9 the language index below.
#define VEK_LEVEL_COUNT 10
#define VEK_LEVEL_PRESET 8
#define VEK_LEVEL_LANGUAGE 9
// Language indices of level 9: 1 English (US), 2 English (UK), 3 Spanish, 4 Spanish (Mexico), 5 French,
// 6 French (Canada), 7 German, 8 Italian, 9 Chinese (Mandarin), 10 Chinese (Mandarin, PRC), 11 Portuguese
// (Brazil), 12 Japanese, 13 Finnish, 14 Korean, 15 Cantonese, 16 Dutch, 17 Norwegian, 18 Swedish,
// 19 Danish, 20 Thai. A language the runtime reports that is not in this list reads as its runtime value.
#define VEK_LANGUAGE_FIRST 1
#define VEK_LANGUAGE_LAST 20

// Switches of vekSetParameter.
#define VEK_PARAM_INLINE_COMMANDS 0  // non-zero: inline commands in the text take effect
#define VEK_PARAM_DIGITS 1           // non-zero: digit strings are read digit by digit

// The listener of an instance. The library never owns or deletes it.
class IMarkerListener {
 public:
  // An index mark queued with vekSendIndex has been reached in the speech: the 32-bit value as queued.
  virtual void markerReached(int mark) = 0;
  // This process's speech was stopped because another process started talking.
  virtual void speechPreempted() = 0;

 protected:
  ~IMarkerListener() = default;
};

extern "C" {

// Opens an instance and stores its id. The first call of a process loads the runtime (the folder named by
// HKEY_LOCAL_MACHINE "Software\Orv\Marlune TTS" value "Path"), creates the engine and starts the threads.
// VEK_E_NO_RUNTIME, VEK_E_NO_ENGINE or VEK_E_INVALID_ARG (null id) store nothing.
int vekInit(int* id);
// Stops the speech, frees the id and forgets its listener. The last close of a process stops the threads
// (waiting at most 8 seconds for each), unmaps the shared memory and unloads the runtime.
int vekClose(int id);
// Queues NUL-terminated text in the process code page (inline commands, see vekGetCommandChars, pass through).
int vekSendText(int id, const char* text);
// Queues an index mark after the text sent so far; VEK_E_NO_LISTENER when the instance has no listener.
int vekSendIndex(int id, int mark);
// Starts speaking what is queued, and records this process as the one that talks. For an instance that is
// not current it only stops the current speech and makes the instance current.
int vekTalk(int id);
// Stops the speech at once, forgets every mark not yet delivered and makes the instance current.
int vekStop(int id);
// Non-zero while the engine talks for this instance (which must be the current one); else 0.
int vekSpeaking(int id);
// Sets one voice level (see above); a value equal to the one cached does nothing. VEK_E_INVALID_ARG for a
// level outside 0 to 9 or a language index outside 1 to 20; VEK_E_LANGUAGE for a language not available.
int vekSetVoice(int id, int level, unsigned int value);
// Sets a switch (VEK_PARAM_) of the current instance only (VEK_E_NOT_READY otherwise).
int vekSetParameter(int id, int which, int value);
// The cached voice level.
int vekGetVoiceLevel(int id, int level, unsigned int* value);
// The library's and the runtime's version text, NUL-terminated, cut to length - 1 characters
// (VEK_E_INVALID_ARG when cut). Needs an open instance.
int vekGetName(char* buffer, int length);
// The characters that begin inline commands ("`"), padded with NULs to length bytes.
int vekGetCommandChars(char* buffer, int length);
// Sets (null removes) the instance's listener and makes it current without stopping the speech.
int vekSetIndexListener(int id, IMarkerListener* listener);

}  // extern "C"

ZELORA_API_END
