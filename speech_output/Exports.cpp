// The exports of the speech-output library, with C linkage, over the process's running speech (VekRuntime).
#include <cstdio>
#include <cstring>
#include <memory>

#include "speech_output/CriticalLock.h"
#include "speech_output/RuntimeBinding.h"
#include "speech_output/VekLimits.h"
#include "speech_output/VekRuntime.h"
#include "speech_output/Vekpch.h"

using zelora::vek::CriticalLock;
using zelora::vek::RuntimeBinding;
using zelora::vek::VekLimits;
using zelora::vek::VekRuntime;

namespace {

const char kLibraryVersion[] = "01.00.00.20040229[win]";
const char kCommandChars[] = "`";

// What the process keeps between the set-ups of its speech, guarded by the state lock. Never destroyed, so
// that nothing is torn down under threads still running when the process exits.
struct ProcessState {
  static ProcessState& The();

  std::shared_ptr<VekRuntime> runtime;  // null while no speech is set up
  int lastId = 0;                       // ids are never reused in a process
};

ProcessState& ProcessState::The() {
  static ProcessState* state = new ProcessState;
  return *state;
}

// The running speech, for an export that holds the state lock.
VekRuntime* Running() { return ProcessState::The().runtime.get(); }

}  // namespace

// The host program's limits when it defines them (VekLimits.h): a weak reference, so that a program without them
// loads the library as well and gets the defaults.
extern "C" __attribute__((weak)) VekLimits zeloraVekLimits;

namespace {

// The limits of the next set-up of the process's speech.
VekLimits CurrentLimits() { return &zeloraVekLimits ? zeloraVekLimits : VekLimits(); }

}  // namespace

extern "C" {

int vekInit(int* id) {
  if (!id) return VEK_E_INVALID_ARG;
  CriticalLock state(VekRuntime::StateLock());
  // The runtime is looked for on every call. While speech is set up, the libraries just loaded are given
  // back at the end of this call and the running binding is kept.
  std::unique_ptr<RuntimeBinding> binding = RuntimeBinding::Load();
  if (!binding) return VEK_E_NO_RUNTIME;
  ProcessState& process = ProcessState::The();
  if (!process.runtime) {
    if (const int result = VekRuntime::Start(std::move(binding), CurrentLimits(), &process.runtime)) return result;
  }
  *id = ++process.lastId;
  process.runtime->OpenClient(*id);
  return VEK_OK;
}

int vekClose(int id) {
  std::shared_ptr<VekRuntime> runtime;
  IMarkerListener* removed = nullptr;
  bool last = false;
  {
    CriticalLock state(VekRuntime::StateLock());
    runtime = ProcessState::The().runtime;
    if (!runtime) return VEK_E_NOT_READY;
    if (const int result = runtime->CloseClient(id, &removed)) return result;
    if (runtime->OpenCount() == 0) {
      runtime->BeginShutdown();
      ProcessState::The().runtime.reset();
      last = true;
    }
  }
  // Without the lock: the threads' last steps and a listener call in progress may need it.
  if (last) {
    runtime->Shutdown();
  } else {
    runtime->WaitForListener(removed);
  }
  return VEK_OK;
}

int vekSendText(int id, const char* text) {
  CriticalLock state(VekRuntime::StateLock());
  VekRuntime* runtime = Running();
  return runtime ? runtime->SendText(id, text) : VEK_E_NOT_READY;
}

int vekSendIndex(int id, int mark) {
  CriticalLock state(VekRuntime::StateLock());
  VekRuntime* runtime = Running();
  return runtime ? runtime->SendIndex(id, mark) : VEK_E_NOT_READY;
}

int vekTalk(int id) {
  CriticalLock state(VekRuntime::StateLock());
  VekRuntime* runtime = Running();
  return runtime ? runtime->Talk(id) : VEK_E_NOT_READY;
}

int vekStop(int id) {
  CriticalLock state(VekRuntime::StateLock());
  VekRuntime* runtime = Running();
  return runtime ? runtime->Stop(id) : VEK_E_NOT_READY;
}

int vekSpeaking(int id) {
  CriticalLock state(VekRuntime::StateLock());
  VekRuntime* runtime = Running();
  return runtime ? runtime->Speaking(id) : 0;
}

int vekSetVoice(int id, int level, unsigned int value) {
  CriticalLock state(VekRuntime::StateLock());
  VekRuntime* runtime = Running();
  return runtime ? runtime->SetVoice(id, level, value) : VEK_E_NOT_READY;
}

int vekSetParameter(int id, int which, int value) {
  CriticalLock state(VekRuntime::StateLock());
  VekRuntime* runtime = Running();
  return runtime ? runtime->SetParameter(id, which, value) : VEK_E_NOT_READY;
}

int vekGetVoiceLevel(int id, int level, unsigned int* value) {
  CriticalLock state(VekRuntime::StateLock());
  VekRuntime* runtime = Running();
  return runtime ? runtime->GetVoiceLevel(id, level, value) : VEK_E_NOT_READY;
}

int vekSetIndexListener(int id, IMarkerListener* listener) {
  std::shared_ptr<VekRuntime> runtime;
  IMarkerListener* removed = nullptr;
  {
    CriticalLock state(VekRuntime::StateLock());
    runtime = ProcessState::The().runtime;
    if (!runtime) return VEK_E_NOT_READY;
    if (const int result = runtime->SetIndexListener(id, listener, &removed)) return result;
  }
  runtime->WaitForListener(removed);
  return VEK_OK;
}

int vekGetName(char* buffer, int length) {
  if (!buffer || length < 1) return VEK_E_INVALID_ARG;
  std::string version;
  {
    // Held only to keep the runtime loaded while it is asked.
    CriticalLock state(VekRuntime::StateLock());
    VekRuntime* runtime = Running();
    if (!runtime) {
      buffer[0] = '\0';
      return VEK_E_NOT_READY;
    }
    version = runtime->Version();
  }
  const int needed =
      snprintf(buffer, static_cast<size_t>(length), "%s, tsiVersion(%s)", kLibraryVersion, version.c_str());
  return needed > length - 1 ? VEK_E_INVALID_ARG : VEK_OK;
}

int vekGetCommandChars(char* buffer, int length) {
  if (length < 0 || (!buffer && length > 0)) return VEK_E_INVALID_ARG;
  if (length > 0) strncpy(buffer, kCommandChars, static_cast<size_t>(length));
  return VEK_OK;
}

}  // extern "C"
