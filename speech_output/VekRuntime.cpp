#include "speech_output/VekRuntime.h"

#include <algorithm>

#include "speech_output/CriticalLock.h"
#include "speech_output/LanguageTable.h"
#include "win/process.h"
#include "win/text.h"
#include "win/time.h"

namespace zelora::vek {

namespace {

// Runtime parameters and voice parameters the library uses.
constexpr int kParamAudio = 0;
constexpr int kParamInlineCommands = 1;
constexpr int kParamNumbers = 3;
constexpr int kParamTextCodePage = 5;
constexpr int kParamUnits = 8;
constexpr int kParamLanguage = 9;
constexpr int kVoiceSpeed = 6;
constexpr int kVoiceVolume = 7;
// The voice levels read back from the runtime after a change of preset voice or language.
constexpr int kVoiceLevelsRead = 6;
// Room for the runtime's list of languages.
constexpr int kLanguageRoom = 40;
// The language index whose text comes in the Japanese code page.
constexpr unsigned int kJapanese = 12;

HANDLE NewEvent(bool manualReset, bool initialState) {
  return CreateEventA(nullptr, manualReset ? TRUE : FALSE, initialState ? TRUE : FALSE, nullptr);
}

// Starts a thread that holds its own reference to the runtime.
HANDLE StartThread(LPTHREAD_START_ROUTINE proc, const std::shared_ptr<VekRuntime>& runtime, DWORD* id) {
  auto* reference = new std::shared_ptr<VekRuntime>(runtime);
  HANDLE thread = CreateThread(nullptr, 0, proc, reference, 0, id);
  if (!thread) delete reference;
  return thread;
}

std::shared_ptr<VekRuntime> TakeReference(LPVOID parameter) {
  auto* reference = static_cast<std::shared_ptr<VekRuntime>*>(parameter);
  std::shared_ptr<VekRuntime> runtime = std::move(*reference);
  delete reference;
  return runtime;
}

}  // namespace

CRITICAL_SECTION& VekRuntime::StateLock() {
  // Never destroyed: a thread still running at process exit, or an export after the last close, may use it.
  static CRITICAL_SECTION* section = [] {
    auto* s = new CRITICAL_SECTION;
    InitializeCriticalSection(s);
    return s;
  }();
  return *section;
}

VekRuntime::VekRuntime(std::unique_ptr<RuntimeBinding> binding, const VekLimits& limits)
    : limits_(limits), binding_(std::move(binding)) {
  InitializeCriticalSection(&listenerLock_);
}

VekRuntime::~VekRuntime() {
  // Every thread that used this object has ended: each held a reference until its last step.
  if (current_) {
    VekClient* client = current_->next;
    current_->next = nullptr;
    while (client) {
      VekClient* next = client->next;
      delete client;
      client = next;
    }
  }
  mapping_.reset();
  for (HANDLE h : {engineReady_, engineStop_, monitorStop_, listenerIdle_, engineThread_, monitorThread_}) {
    if (h) CloseHandle(h);
  }
  binding_.reset();
  DeleteCriticalSection(&listenerLock_);
}

int VekRuntime::Start(std::unique_ptr<RuntimeBinding> binding, const VekLimits& limits,
                      std::shared_ptr<VekRuntime>* runtime) {
  std::shared_ptr<VekRuntime> self(new VekRuntime(std::move(binding), limits));
  self->mapping_ = std::make_unique<SpeakerMapping>();
  self->ownProcess_ = GetCurrentProcessId();
  self->engineStop_ = NewEvent(/*manualReset=*/false, /*initialState=*/false);
  self->monitorStop_ = NewEvent(/*manualReset=*/false, /*initialState=*/false);
  self->engineReady_ = NewEvent(/*manualReset=*/false, /*initialState=*/false);
  self->listenerIdle_ = NewEvent(/*manualReset=*/true, /*initialState=*/true);
  if (!self->engineStop_ || !self->monitorStop_ || !self->engineReady_ || !self->listenerIdle_) {
    return VEK_E_NO_ENGINE;
  }

  self->engineThread_ = StartThread(&EngineThreadProc, self, nullptr);
  if (!self->engineThread_) return VEK_E_NO_ENGINE;
  const DWORD waited = WaitForSingleObject(self->engineReady_, limits.engineStartMs);
  const TsiEngine engine = self->engine_.load();
  if (waited != WAIT_OBJECT_0 || !engine) {
    // The engine thread destroys whatever it made, whenever it gets there, and frees this object then.
    self->closing_ = true;
    SetEvent(self->engineStop_);
    return VEK_E_NO_ENGINE;
  }

  const RuntimeBinding& rt = *self->binding_;
  rt.SetParam(engine, kParamUnits, 0);
  rt.SetParam(engine, kParamNumbers, 1);
  rt.SetParam(engine, kParamInlineCommands, 0);
  rt.SetParam(engine, kParamAudio, 1);
  rt.RegisterCallback(engine, &OnRuntimeMessage, self.get());

  DWORD monitorId = 0;
  self->monitorThread_ = StartThread(&MonitorThreadProc, self, &monitorId);
  if (!self->monitorThread_) {
    self->closing_ = true;
    SetEvent(self->engineStop_);
    return VEK_E_NO_ENGINE;
  }
  self->monitorThreadId_.store(monitorId);
  *runtime = std::move(self);
  return VEK_OK;
}

// ---- Threads ----

DWORD WINAPI VekRuntime::EngineThreadProc(LPVOID parameter) {
  std::shared_ptr<VekRuntime> self = TakeReference(parameter);
  const TsiEngine engine = self->binding_->NewEngine();
  self->engine_.store(engine);
  SetEvent(self->engineReady_);
  WaitForSingleObject(self->engineStop_, INFINITE);
  // With no lock held: the deletion waits for a report in progress, and the callback takes the state lock.
  // Only after it returns may this thread let go of the object the callback uses.
  if (engine) self->binding_->DeleteEngine(engine);
  self->engine_.store(nullptr);
  return 0;
}

DWORD WINAPI VekRuntime::MonitorThreadProc(LPVOID parameter) {
  std::shared_ptr<VekRuntime> self = TakeReference(parameter);
  self->monitorThreadId_.store(GetCurrentThreadId());
  while (WaitForSingleObject(self->monitorStop_, self->limits_.pollMs) == WAIT_TIMEOUT) self->MonitorCycle();
  return 0;
}

bool VekRuntime::OnMonitorThread() const { return GetCurrentThreadId() == monitorThreadId_.load(); }

int VekRuntime::OnRuntimeMessage(TsiEngine, int message, int32_t value, void* data) {
  if (message != TSI_MSG_INDEX) return 1;
  auto* self = static_cast<VekRuntime*>(data);
  // A stop that discards marks may run while this report waits for the lock; it is then dropped.
  const uint32_t epoch = self->markEpoch_.load();
  CriticalLock state(StateLock());
  if (!self->closing_ && self->current_ && self->current_->listener && epoch == self->markEpoch_.load()) {
    self->marks_.Push(value);
    self->transcript_.Reached(value);
  }
  return 1;
}

void VekRuntime::MonitorCycle() {
  // Preemption: another process has started talking since the last look.
  IMarkerListener* preempted = nullptr;
  {
    CriticalLock state(StateLock());
    if (closing_) return;
    // Read under the lock, which this process's vekTalk holds while it writes its own id.
    const uint32_t talker = mapping_->Talker();
    if (talker != 0 && talker != ownProcess_ && talker != lastTalker_) {
      lastTalker_ = talker;
      const TsiEngine engine = engine_.load();
      // An id left behind by a process that has died names nobody who talks now.
      if (current_ && engine && binding_->Speaking(engine) && SpeakerMapping::Alive(talker) &&
          StopAndSwitchClient(current_->id) == VEK_OK) {
        preempted = BeginListenerCall(current_->listener);
        state.Release();
        if (preempted) {
          preempted->speechPreempted();
          EndListenerCall();
        }
        return;
      }
    }
  }

  // The runtime is asked in every cycle, outside the locks; the answer is not needed.
  const TsiEngine engine = engine_.load();
  if (engine && !closing_.load()) binding_->Speaking(engine);

  // One mark for the current client's listener; without a listener the marks wait.
  IMarkerListener* listener = nullptr;
  int32_t mark = 0;
  {
    CriticalLock state(StateLock());
    if (closing_ || !current_ || !current_->listener || !marks_.Pop(&mark)) return;
    listener = BeginListenerCall(current_->listener);
  }
  listener->markerReached(mark);
  EndListenerCall();
}

IMarkerListener* VekRuntime::BeginListenerCall(IMarkerListener* listener) {
  if (!listener) return nullptr;
  CriticalLock hold(listenerLock_);
  calling_ = listener;
  callingThread_ = GetCurrentThreadId();
  ResetEvent(listenerIdle_);
  return listener;
}

void VekRuntime::EndListenerCall() {
  CriticalLock hold(listenerLock_);
  calling_ = nullptr;
  callingThread_ = 0;
  SetEvent(listenerIdle_);
}

void VekRuntime::WaitForListener(IMarkerListener* listener) {
  if (!listener) return;
  const DWORD start = GetTickCount();
  for (;;) {
    {
      CriticalLock hold(listenerLock_);
      if (calling_ != listener || callingThread_ == GetCurrentThreadId()) return;
    }
    const DWORD elapsed = zelora::win::TickElapsed(GetTickCount(), start);
    if (elapsed >= limits_.threadStopMs) return;
    if (WaitForSingleObject(listenerIdle_, limits_.threadStopMs - elapsed) != WAIT_OBJECT_0) return;
  }
}

void VekRuntime::BeginShutdown() { closing_ = true; }

void VekRuntime::Shutdown() {
  // Each wait is for the thread's end, after it has let go of this object: when both end in time, the
  // caller's reference is the last one and everything is freed before the last vekClose returns.
  SetEvent(monitorStop_);
  if (!OnMonitorThread()) WaitForSingleObject(monitorThread_, limits_.threadStopMs);
  SetEvent(engineStop_);
  WaitForSingleObject(engineThread_, limits_.threadStopMs);
}

// ---- Clients ----

VekClient* VekRuntime::Find(int id) const {
  if (id <= 0 || !current_) return nullptr;
  VekClient* client = current_;
  do {
    if (client->id == id) return client;
    client = client->next;
  } while (client != current_);
  return nullptr;
}

void VekRuntime::OpenClient(int id) {
  VekClient* client = nullptr;
  if (current_) {
    VekClient* c = current_;
    do {
      if (c->id == 0) {
        client = c;
        break;
      }
      c = c->next;
    } while (c != current_);
  }
  if (!client) {
    client = new VekClient;
    if (current_) {
      client->previous = current_;
      client->next = current_->next;
      current_->next->previous = client;
      current_->next = client;
    } else {
      client->previous = client->next = client;
    }
  }
  {
    CriticalLock hold(listenerLock_);
    client->listener = nullptr;
  }
  client->id = id;
  current_ = client;
  ++openCount_;

  const TsiEngine engine = engine_.load();
  std::fill(std::begin(client->levels), std::end(client->levels), 0u);
  client->levels[VEK_LEVEL_LANGUAGE] =
      LanguageTable::IndexOf(static_cast<uint32_t>(binding_->GetParam(engine, kParamLanguage)));
  client->levels[VEK_LEVEL_PRESET] = 1;
  ReadVoice(client);
  client->levels[kVoiceSpeed] = 50;
  client->levels[kVoiceVolume] = 75;
}

int VekRuntime::CloseClient(int id, IMarkerListener** removed) {
  if (!engine_.load() || !current_) return VEK_E_NOT_READY;
  VekClient* client = Find(id);
  if (!client) return VEK_E_NOT_READY;
  // The instance's speech ends with it (and an instance that is not current is switched to first).
  if (const int result = StopAndSwitchClient(id)) return result;
  client->id = 0;
  {
    CriticalLock hold(listenerLock_);
    *removed = client->listener;
    client->listener = nullptr;
  }
  --openCount_;
  return VEK_OK;
}

int VekRuntime::SwitchTo(int id) {
  VekClient* client = Find(id);
  if (!client) return VEK_E_NOT_READY;
  if (client == current_) return VEK_OK;
  return StopAndSwitchClient(id);
}

int VekRuntime::StopAndSwitchClient(int id) {
  const TsiEngine engine = engine_.load();
  if (!engine || !current_) return VEK_E_NOT_READY;
  int result = VEK_OK;
  if (binding_->Stop(engine)) {
    DiscardMarks();
    transcript_.Stopped();
  } else {
    result = Failure(engine);
  }
  if (current_->id != id) {
    if (VekClient* client = Find(id)) current_ = client;
  }
  return result;
}

void VekRuntime::DiscardMarks() {
  markEpoch_.fetch_add(1);
  marks_.Clear();
}

int VekRuntime::Failure(TsiEngine engine, int fallback) const {
  const int status = binding_->ErrorStatus(engine);
  binding_->ClearErrors(engine);
  // A failure must never read as success.
  return status != 0 ? status : fallback;
}

void VekRuntime::ReadVoice(VekClient* client) const {
  const TsiEngine engine = engine_.load();
  for (int level = 0; level < kVoiceLevelsRead; ++level) {
    client->levels[level] = static_cast<unsigned int>(binding_->GetVoiceParam(engine, level));
  }
}

void VekRuntime::ResendSpeedAndVolume(const VekClient* client) const {
  const TsiEngine engine = engine_.load();
  binding_->SetVoiceParam(engine, kVoiceSpeed, static_cast<int>(client->levels[kVoiceSpeed]));
  binding_->SetVoiceParam(engine, kVoiceVolume, static_cast<int>(client->levels[kVoiceVolume]));
}

// ---- Operations ----

int VekRuntime::SendText(int id, const char* text) {
  const TsiEngine engine = engine_.load();
  if (!engine || !current_) return VEK_E_NOT_READY;
  if (!Find(id)) return VEK_E_NOT_READY;
  if (!text) return VEK_E_INVALID_ARG;
  if (const int result = SwitchTo(id)) return result;
  if (!binding_->AddText(engine, text)) return Failure(engine);
  transcript_.Text(text);
  return VEK_OK;
}

int VekRuntime::SendIndex(int id, int mark) {
  const TsiEngine engine = engine_.load();
  if (!engine || !current_) return VEK_E_NOT_READY;
  if (const int result = SwitchTo(id)) return result;
  if (!current_->listener) return VEK_E_NO_LISTENER;
  if (!binding_->InsertIndex(engine, mark)) return Failure(engine);
  transcript_.Index(mark);
  return VEK_OK;
}

int VekRuntime::Talk(int id) {
  const TsiEngine engine = engine_.load();
  if (!engine || !current_) return VEK_E_NOT_READY;
  VekClient* client = Find(id);
  if (!client) return VEK_E_NOT_READY;
  if (client != current_) return StopAndSwitchClient(id);
  if (mapping_->Available()) {
    mapping_->SetTalker(ownProcess_);
    lastTalker_ = ownProcess_;
  }
  if (!binding_->Synthesize(engine)) return Failure(engine);
  transcript_.Talk();
  return VEK_OK;
}

int VekRuntime::Stop(int id) {
  if (!engine_.load() || !current_) return VEK_E_NOT_READY;
  if (!Find(id)) return VEK_E_NOT_READY;
  return StopAndSwitchClient(id);
}

int VekRuntime::Speaking(int id) {
  const TsiEngine engine = engine_.load();
  if (!engine || !current_ || id <= 0 || current_->id != id) return 0;
  return binding_->Speaking(engine);
}

int VekRuntime::SetVoice(int id, int level, unsigned int value) {
  const TsiEngine engine = engine_.load();
  if (!engine || !current_) return VEK_E_NOT_READY;
  if (const int result = SwitchTo(id)) return result;
  if (level < 0 || level >= VEK_LEVEL_COUNT) return VEK_E_INVALID_ARG;
  VekClient* client = current_;
  if (client->levels[level] == value) return VEK_OK;

  if (level < VEK_LEVEL_PRESET) {
    if (binding_->SetVoiceParam(engine, level, static_cast<int>(value)) < 0) return Failure(engine);
    client->levels[level] = value;
    return VEK_OK;
  }
  if (level == VEK_LEVEL_PRESET) {
    if (!binding_->CopyVoice(engine, static_cast<int>(value))) return Failure(engine);
    client->levels[level] = value;
    ReadVoice(client);
    ResendSpeedAndVolume(client);
    return VEK_OK;
  }

  const uint32_t language = LanguageTable::ValueOf(value);
  if (!language) return VEK_E_INVALID_ARG;
  int available[kLanguageRoom] = {};
  int count = kLanguageRoom;
  binding_->AvailableLanguages(available, &count);
  count = std::clamp(count, 0, kLanguageRoom);
  if (std::find(available, available + count, static_cast<int>(language)) == available + count) return VEK_E_LANGUAGE;
  if (binding_->SetParam(engine, kParamLanguage, static_cast<int>(language)) < 0) {
    return Failure(engine, VEK_E_LANGUAGE);
  }
  client->levels[level] = value;
  ReadVoice(client);
  ResendSpeedAndVolume(client);
  // A Japanese voice reads its text in the Japanese code page, unless the process's own code page is UTF-8,
  // which holds Japanese too.
  const bool japanesePage = value == kJapanese && GetACP() != CP_UTF8;
  binding_->SetParam(engine, kParamTextCodePage, japanesePage ? 2 : 1);
  transcript_.SetCodePage(japanesePage ? 932 : CP_ACP);
  return VEK_OK;
}

int VekRuntime::GetVoiceLevel(int id, int level, unsigned int* value) {
  if (!engine_.load() || !current_) return VEK_E_NOT_READY;
  if (!Find(id)) return VEK_E_NOT_READY;
  if (!value) return VEK_E_INVALID_ARG;
  if (const int result = SwitchTo(id)) return result;
  if (level < 0 || level >= VEK_LEVEL_COUNT) return VEK_E_INVALID_ARG;
  *value = current_->levels[level];
  return VEK_OK;
}

int VekRuntime::SetParameter(int id, int which, int value) {
  const TsiEngine engine = engine_.load();
  if (!engine || !current_ || id <= 0 || current_->id != id) return VEK_E_NOT_READY;
  int param = 0;
  int setting = 0;
  switch (which) {
    case VEK_PARAM_INLINE_COMMANDS:
      param = kParamInlineCommands;
      setting = value != 0 ? 1 : 0;
      break;
    case VEK_PARAM_DIGITS:
      param = kParamNumbers;
      setting = value == 0 ? 1 : 0;
      break;
    default:
      return VEK_E_INVALID_ARG;
  }
  if (binding_->SetParam(engine, param, setting) < 0) {
    binding_->ClearErrors(engine);
    return VEK_E_INVALID_ARG;
  }
  return VEK_OK;
}

int VekRuntime::SetIndexListener(int id, IMarkerListener* listener, IMarkerListener** removed) {
  VekClient* client = Find(id);
  if (!client) return VEK_E_NOT_READY;
  {
    CriticalLock hold(listenerLock_);
    if (client->listener != listener) *removed = client->listener;
    client->listener = listener;
  }
  current_ = client;
  return VEK_OK;
}

}  // namespace zelora::vek
