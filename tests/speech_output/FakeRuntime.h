// A text-to-speech runtime that misbehaves on request, for the tests of the speech-output library that need
// a runtime to fail, hang or be watched call by call. It is built as "orvtsi" and "orvtsu" in a folder of
// its own (FakeRuntimeFolder) and exports the runtime's functions by ordinal, as the real one does. It
// speaks nothing: an engine only records what it is asked, and reports its marks on request.
//
// The test program that loads it defines the control block `fakeTsiControl` and exports it (the fake
// resolves it from the program when it is loaded).
#pragma once

#include <atomic>
#include <cstring>

#include "tts/runtime.h"

struct FakeTsiControl {
  // Calls of each ordinal.
  std::atomic<int> calls[64];
  // tsiNewEngine answers null.
  std::atomic<int> failNewEngine;
  // While set, tsiNewEngine, tsiDeleteEngine or tsiSpeaking do not return (at most 60 s).
  std::atomic<int> holdNewEngine;
  std::atomic<int> holdDeleteEngine;
  std::atomic<int> holdSpeaking;
  // Engines made and destroyed (counted when the call returns).
  std::atomic<int> enginesMade;
  std::atomic<int> enginesDeleted;
  // The value each engine parameter was last set to (by any engine).
  std::atomic<int> params[16];
  // What tsiSpeaking answers.
  std::atomic<int> speaking;
  // tsiSetParam of the language refuses, leaving this error status.
  std::atomic<int> refuseLanguage;
  std::atomic<int> refuseStatus;
  // tsiStop fails, leaving this error status.
  std::atomic<int> failStop;
  // While set, tsiSynthesize has the marks inserted before it reported through the registered callback, on
  // a thread of the engine's, as the runtime does: tsiStop discards those not yet begun, and tsiDeleteEngine
  // returns only after the report in progress has returned (never call it from the callback).
  std::atomic<int> reportMarks;
  // While set, a report that has begun waits before it calls the callback (at most 60 s).
  std::atomic<int> holdReport;
  // 1 from the beginning of a report until its callback has returned; callbacks returned so far.
  std::atomic<int> reporting;
  std::atomic<int> reportsDone;
  // The runtime's libraries in the process: loads minus unloads of the fake runtime module, and the number
  // of engines destroyed when it was last unloaded.
  std::atomic<int> loaded;
  std::atomic<int> unloads;
  std::atomic<int> deletedAtUnload;
  // The text tsiVersion writes (it may be longer than the runtime's promise).
  char version[128];
  // The languages tsiGetAvailableLanguages lists.
  int languages[40];
  int languageCount;
};

extern "C" FakeTsiControl fakeTsiControl;

// Back to a runtime that does what it is asked, with English (US and UK), German and Japanese.
inline void ResetFakeRuntime() {
  FakeTsiControl& c = fakeTsiControl;
  for (auto& n : c.calls) n = 0;
  for (auto& p : c.params) p = -1;
  c.failNewEngine = c.holdNewEngine = c.holdDeleteEngine = c.holdSpeaking = 0;
  c.speaking = c.refuseLanguage = c.refuseStatus = c.failStop = 0;
  c.reportMarks = c.holdReport = c.reporting = c.reportsDone = 0;
  c.enginesMade = c.enginesDeleted = c.deletedAtUnload = 0;
  strcpy(c.version, "6.1.0 fake");
  const int languages[] = {TSI_LANG_ENGLISH_US, TSI_LANG_ENGLISH_UK, TSI_LANG_GERMAN, TSI_LANG_JAPANESE};
  c.languageCount = 4;
  memcpy(c.languages, languages, sizeof languages);
}

// Every runtime call made so far but "speaking", which the monitor thread makes in every cycle.
inline int FakeCalls() {
  int total = 0;
  for (int i = 0; i < 64; ++i) {
    if (i != TSI_ORD_SPEAKING) total += fakeTsiControl.calls[i].load();
  }
  return total;
}
inline int FakeCalls(int ordinal) { return fakeTsiControl.calls[ordinal].load(); }
