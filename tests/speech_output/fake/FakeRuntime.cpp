// The misbehaving runtime of FakeRuntime.h.
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "FakeRuntime.h"
#include "tts/runtime.h"
#include "win/module.h"

namespace {

void HoldWhile(const std::atomic<int>& flag) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (flag.load() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

struct FakeEngine {
  int params[TSI_PARAM_COUNT] = {1, 1, 0, 1, 0, 1, 0, 0, 0, TSI_LANG_ENGLISH_US, 22050};
  int voice[TSI_VOICE_PARAM_COUNT] = {0, 50, 50, 50, 0, 0, 50, 75};
  int status = 0;

  // Reports (FakeTsiControl::reportMarks).
  std::mutex mu;
  TsiCallback callback = nullptr;
  void* data = nullptr;
  std::vector<int32_t> queued;  // inserted, not yet synthesised
  std::deque<int32_t> started;  // synthesised, not yet reported
  bool reporterRunning = false;
  bool deleting = false;
  std::thread reporter;

  void Synthesize() {
    std::lock_guard<std::mutex> lock(mu);
    started.insert(started.end(), queued.begin(), queued.end());
    queued.clear();
    if (reporterRunning || started.empty()) return;
    if (reporter.joinable()) reporter.join();  // it has left its loop
    reporterRunning = true;
    reporter = std::thread([this] { Report(); });
  }
  void Report() {
    std::unique_lock<std::mutex> lock(mu);
    while (!deleting && !started.empty()) {
      const int32_t mark = started.front();
      started.pop_front();
      const TsiCallback cb = callback;
      void* const cbData = data;
      fakeTsiControl.reporting = 1;
      lock.unlock();
      HoldWhile(fakeTsiControl.holdReport);
      if (cb) cb(reinterpret_cast<TsiEngine>(this), TSI_MSG_INDEX, mark, cbData);
      fakeTsiControl.reporting = 0;
      fakeTsiControl.reportsDone.fetch_add(1);
      lock.lock();
    }
    reporterRunning = false;
  }
  void Stop() {
    std::lock_guard<std::mutex> lock(mu);
    queued.clear();
    started.clear();
  }
  // Waits for the report in progress; no report begins after.
  void EndReports() {
    {
      std::lock_guard<std::mutex> lock(mu);
      deleting = true;
      started.clear();
    }
    if (reporter.joinable()) reporter.join();
  }
};

void Count(int ordinal) { fakeTsiControl.calls[ordinal].fetch_add(1); }

FakeEngine* E(TsiEngine engine) { return reinterpret_cast<FakeEngine*>(engine); }

}  // namespace

extern "C" {

ZELORA_API BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) fakeTsiControl.loaded.fetch_add(1);
  if (reason == DLL_PROCESS_DETACH) {
    fakeTsiControl.deletedAtUnload.store(fakeTsiControl.enginesDeleted.load());
    fakeTsiControl.loaded.fetch_sub(1);
    fakeTsiControl.unloads.fetch_add(1);
  }
  return TRUE;
}

TsiEngine tsiNewEngine(void) {
  Count(TSI_ORD_NEW_ENGINE);
  HoldWhile(fakeTsiControl.holdNewEngine);
  if (fakeTsiControl.failNewEngine.load()) return nullptr;
  fakeTsiControl.enginesMade.fetch_add(1);
  return reinterpret_cast<TsiEngine>(new FakeEngine);
}

TsiEngine tsiDeleteEngine(TsiEngine engine) {
  Count(TSI_ORD_DELETE_ENGINE);
  HoldWhile(fakeTsiControl.holdDeleteEngine);
  E(engine)->EndReports();
  delete E(engine);
  fakeTsiControl.enginesDeleted.fetch_add(1);
  return nullptr;
}

void tsiVersion(char* text) {
  Count(TSI_ORD_VERSION);
  strcpy(text, fakeTsiControl.version);
}

int tsiErrorStatus(TsiEngine engine) {
  Count(TSI_ORD_ERROR_STATUS);
  return E(engine)->status;
}

void tsiClearErrors(TsiEngine engine) {
  Count(TSI_ORD_CLEAR_ERRORS);
  E(engine)->status = 0;
}

int tsiGetParam(TsiEngine engine, int param) {
  Count(TSI_ORD_GET_PARAM);
  return param >= 0 && param < TSI_PARAM_COUNT ? E(engine)->params[param] : -1;
}

int tsiSetParam(TsiEngine engine, int param, int value) {
  Count(TSI_ORD_SET_PARAM);
  FakeEngine* e = E(engine);
  if (param < 0 || param >= TSI_PARAM_COUNT) {
    e->status |= TSI_ERR_PARAMETER;
    return -1;
  }
  if (param == TSI_PARAM_LANGUAGE && fakeTsiControl.refuseLanguage.load()) {
    e->status = fakeTsiControl.refuseStatus.load();
    return -1;
  }
  const int previous = e->params[param];
  e->params[param] = value;
  fakeTsiControl.params[param].store(value);
  return previous;
}

int tsiCopyVoice(TsiEngine engine, int from, int to) {
  Count(TSI_ORD_COPY_VOICE);
  if (from < 1 || from > TSI_PRESET_COUNT || to != 0) {
    E(engine)->status |= TSI_ERR_VOICE;
    return 0;
  }
  for (int i = 0; i < 6; ++i) E(engine)->voice[i] = from * 10 + i;
  return 1;
}

int tsiGetVoiceParam(TsiEngine engine, int voice, int param) {
  Count(TSI_ORD_GET_VOICE_PARAM);
  return voice == 0 && param >= 0 && param < TSI_VOICE_PARAM_COUNT ? E(engine)->voice[param] : -1;
}

int tsiSetVoiceParam(TsiEngine engine, int voice, int param, int value) {
  Count(TSI_ORD_SET_VOICE_PARAM);
  if (voice != 0 || param < 0 || param >= TSI_VOICE_PARAM_COUNT || value < 0 || value > 250) {
    E(engine)->status |= TSI_ERR_PARAMETER;
    return -1;
  }
  const int previous = E(engine)->voice[param];
  E(engine)->voice[param] = value;
  return previous;
}

int tsiAddText(TsiEngine, const char*) {
  Count(TSI_ORD_ADD_TEXT);
  return 1;
}

int tsiInsertIndex(TsiEngine engine, int32_t mark) {
  Count(TSI_ORD_INSERT_INDEX);
  if (fakeTsiControl.reportMarks.load()) {
    std::lock_guard<std::mutex> lock(E(engine)->mu);
    E(engine)->queued.push_back(mark);
  }
  return 1;
}

int tsiSynthesize(TsiEngine engine) {
  Count(TSI_ORD_SYNTHESIZE);
  if (fakeTsiControl.reportMarks.load()) E(engine)->Synthesize();
  return 1;
}

int tsiStop(TsiEngine engine) {
  Count(TSI_ORD_STOP);
  if (const int status = fakeTsiControl.failStop.load()) {
    E(engine)->status = status;
    return 0;
  }
  E(engine)->Stop();
  return 1;
}

int tsiSpeaking(TsiEngine) {
  Count(TSI_ORD_SPEAKING);
  HoldWhile(fakeTsiControl.holdSpeaking);
  return fakeTsiControl.speaking.load();
}

int tsiSynchronize(TsiEngine, int) {
  Count(TSI_ORD_SYNCHRONIZE);
  return 1;
}

void tsiRegisterCallback(TsiEngine engine, TsiCallback callback, void* data) {
  Count(TSI_ORD_REGISTER_CALLBACK);
  std::lock_guard<std::mutex> lock(E(engine)->mu);
  E(engine)->callback = callback;
  E(engine)->data = data;
}

int tsiGetAvailableLanguages(int* values, int* count) {
  Count(TSI_ORD_AVAILABLE_LANGUAGES);
  int written = 0;
  for (int i = 0; i < fakeTsiControl.languageCount && i < *count; ++i) values[written++] = fakeTsiControl.languages[i];
  *count = written;
  return fakeTsiControl.languageCount;
}

}  // extern "C"

TSI_EXPORT_ORDINALS;
