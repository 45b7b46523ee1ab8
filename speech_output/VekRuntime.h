// The running speech of a process: the runtime engine and the thread that owns it, the monitor thread, the
// ring of client records, the ring of marks, the listener calls and the arbitration between processes through
// the shared mapping. One exists from the first successful vekInit to the last vekClose of a process; the
// exports reach it through the process state (Exports.cpp) under the state lock.
//
// Locks. The state lock is process-wide and never destroyed, so an export that comes after the last close
// still finds it and answers VEK_E_NOT_READY. It guards the client records, the current client, the process
// ids and this object's closing flag; the exports hold it for their whole run, the runtime's callback and
// the monitor thread for their bookkeeping. The listener lock guards the listener pointers and the record of
// the listener call in progress; the ring lock guards the marks. Order: state lock, then the listener lock or
// the ring lock (these two are never held together). Listener calls run with no lock held, so a listener may
// take its own locks and call the exports while other threads that hold those locks call them too.
//
// Lifetime. The engine thread and the monitor thread each hold a reference to this object. The runtime's
// callback gets a pointer to it; the engine thread lets go only after tsiDeleteEngine has returned, which
// the runtime promises only once no callback of the engine is running and none will start. The engine
// thread deletes the engine with no lock held, since the callback takes the state lock; tsiStop, which the
// exports call under the state lock, never waits for the callback. A thread that misses its stop at the last
// vekClose therefore keeps everything it uses (a report in progress included): the object, its events, the
// mapping and the runtime libraries are freed when the last thread has ended.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "speech_output/MarkRing.h"
#include "speech_output/RuntimeBinding.h"
#include "speech_output/SpeakerMapping.h"
#include "speech_output/SpeechTranscript.h"
#include "speech_output/VekClient.h"
#include "speech_output/VekLimits.h"
#include "win/sync.h"

namespace zelora::vek {

class VekRuntime {
 public:
  // The process-wide state lock (re-entrant).
  static CRITICAL_SECTION& StateLock();

  // The set-up of a process's speech, under the state lock: the shared mapping, the events, the engine
  // thread (waited for at most limits.engineStartMs), the start-up parameters, the callback and the monitor
  // thread. VEK_OK with *runtime set, or VEK_E_NO_ENGINE.
  static int Start(std::unique_ptr<RuntimeBinding> binding, const VekLimits& limits,
                   std::shared_ptr<VekRuntime>* runtime);

  ~VekRuntime();
  VekRuntime(const VekRuntime&) = delete;
  VekRuntime& operator=(const VekRuntime&) = delete;

  // The operations of the exports, called with the state lock held. Those that remove or replace a listener
  // hand it back through `removed`, for WaitForListener once the state lock is released.
  void OpenClient(int id);
  int CloseClient(int id, IMarkerListener** removed);
  int OpenCount() const { return openCount_; }
  int SendText(int id, const char* text);
  int SendIndex(int id, int mark);
  int Talk(int id);
  int Stop(int id);
  int Speaking(int id);
  int SetVoice(int id, int level, unsigned int value);
  int GetVoiceLevel(int id, int level, unsigned int* value);
  int SetParameter(int id, int which, int value);
  int SetIndexListener(int id, IMarkerListener* listener, IMarkerListener** removed);
  std::string Version() const { return binding_->Version(); }

  // From the last vekClose, under the state lock: from now on the threads and the callback leave this
  // object alone, and the exports no longer reach it.
  void BeginShutdown();
  // Then, without the state lock: stops the monitor thread and the engine thread (which destroys the
  // engine), waiting for each to end at most the stop limit (not for the monitor thread when called on it,
  // from a listener).
  void Shutdown();
  // Without the state lock: returns once no call to `listener` is in progress on the monitor thread, at once
  // when called on the monitor thread itself, and at the latest after the stop limit.
  void WaitForListener(IMarkerListener* listener);

 private:
  VekRuntime(std::unique_ptr<RuntimeBinding> binding, const VekLimits& limits);

  static DWORD WINAPI EngineThreadProc(LPVOID parameter);
  static DWORD WINAPI MonitorThreadProc(LPVOID parameter);
  static int OnRuntimeMessage(TsiEngine engine, int message, int32_t value, void* data);
  void MonitorCycle();

  // An open client's record, or null (ids are positive; 0 marks a free record).
  VekClient* Find(int id) const;
  // The switch rule: VEK_OK with the id's client current, or the result the export returns.
  int SwitchTo(int id);
  int StopAndSwitchClient(int id);
  void DiscardMarks();
  // The runtime's error status after a failed call (errors cleared); `fallback` when the status reads 0.
  int Failure(TsiEngine engine, int fallback = VEK_E_INVALID_ARG) const;
  void ReadVoice(VekClient* client) const;
  void ResendSpeedAndVolume(const VekClient* client) const;
  IMarkerListener* BeginListenerCall(IMarkerListener* listener);
  void EndListenerCall();
  bool OnMonitorThread() const;

  const VekLimits limits_;
  std::unique_ptr<RuntimeBinding> binding_;
  std::atomic<TsiEngine> engine_{nullptr};  // written by the engine thread

  // Guarded by the state lock.
  VekClient* current_ = nullptr;
  int openCount_ = 0;
  std::atomic<bool> closing_{false};  // written under the state lock
  uint32_t ownProcess_ = 0;
  uint32_t lastTalker_ = 0;
  std::unique_ptr<SpeakerMapping> mapping_;

  MarkRing marks_;
  // Bumped by every stop that discards marks: a report that began before the stop is dropped.
  std::atomic<uint32_t> markEpoch_{0};
  SpeechTranscript transcript_;  // under the state lock

  // Guarded by the listener lock.
  CRITICAL_SECTION listenerLock_;
  IMarkerListener* calling_ = nullptr;
  DWORD callingThread_ = 0;
  HANDLE listenerIdle_ = nullptr;  // manual-reset, set while no listener call is in progress

  HANDLE engineReady_ = nullptr;
  HANDLE engineStop_ = nullptr;
  HANDLE monitorStop_ = nullptr;
  HANDLE engineThread_ = nullptr;
  HANDLE monitorThread_ = nullptr;
  std::atomic<DWORD> monitorThreadId_{0};
};

}  // namespace zelora::vek
