// The runtime module "orvtsi.dll": the exports of tts/runtime.h, by ordinal, over the engines of tts/Engine.h.
#include <cstring>
#include <string>

#include "tts/Engine.h"
#include "tts/PluginHost.h"
#include "tts/runtime.h"
#include "win/module.h"

using zelora::tts::Engine;

namespace {

std::shared_ptr<Engine> Find(TsiEngine engine) { return Engine::FromHandle(engine); }

}  // namespace

extern "C" {

TsiEngine tsiNewEngine(void) {
  std::shared_ptr<Engine> engine = Engine::Create();
  return engine ? Engine::Register(std::move(engine)) : nullptr;
}

TsiEngine tsiDeleteEngine(TsiEngine engine) { return Engine::Unregister(engine) ? nullptr : engine; }

void tsiVersion(char* text) {
  if (!text) return;
  std::string version = TSI_RUNTIME_VERSION;
  if (zelora::tts::Synthesizer* synth = zelora::tts::BuiltInSynthesizer()) version += " " + synth->Version();
  size_t n = std::min(version.size(), static_cast<size_t>(TSI_VERSION_SIZE - 1));
  memcpy(text, version.data(), n);
  text[n] = '\0';
}

int tsiErrorStatus(TsiEngine engine) {
  auto e = Find(engine);
  return e ? e->ErrorStatus() : TSI_ERR_STATE;
}

void tsiClearErrors(TsiEngine engine) {
  if (auto e = Find(engine)) e->ClearErrors();
}

int tsiGetParam(TsiEngine engine, int param) {
  auto e = Find(engine);
  return e ? e->GetParam(param) : -1;
}

int tsiSetParam(TsiEngine engine, int param, int value) {
  auto e = Find(engine);
  return e ? e->SetParam(param, value) : -1;
}

int tsiCopyVoice(TsiEngine engine, int from, int to) {
  auto e = Find(engine);
  return e && e->CopyVoice(from, to) ? 1 : 0;
}

int tsiGetVoiceParam(TsiEngine engine, int voice, int param) {
  auto e = Find(engine);
  return e ? e->GetVoiceParam(voice, param) : -1;
}

int tsiSetVoiceParam(TsiEngine engine, int voice, int param, int value) {
  auto e = Find(engine);
  return e ? e->SetVoiceParam(voice, param, value) : -1;
}

int tsiAddText(TsiEngine engine, const char* text) {
  auto e = Find(engine);
  return e && e->AddText(text) ? 1 : 0;
}

int tsiInsertIndex(TsiEngine engine, int32_t mark) {
  auto e = Find(engine);
  return e && e->InsertIndex(mark) ? 1 : 0;
}

int tsiSynthesize(TsiEngine engine) {
  auto e = Find(engine);
  return e && e->Synthesize() ? 1 : 0;
}

int tsiStop(TsiEngine engine) {
  auto e = Find(engine);
  return e && e->Stop() ? 1 : 0;
}

int tsiSpeaking(TsiEngine engine) {
  auto e = Find(engine);
  return e && e->Speaking() ? 1 : 0;
}

int tsiSynchronize(TsiEngine engine, int timeoutMs) {
  auto e = Find(engine);
  return e && e->Synchronize(timeoutMs) ? 1 : 0;
}

void tsiRegisterCallback(TsiEngine engine, TsiCallback callback, void* data) {
  if (auto e = Find(engine)) e->RegisterCallback(callback, data);
}

int tsiGetAvailableLanguages(int* values, int* count) {
  zelora::tts::Synthesizer* synth = zelora::tts::DefaultSynthesizer();
  std::vector<uint32_t> languages;
  if (synth) languages = synth->Languages();
  int room = count && *count > 0 ? *count : 0;
  int written = 0;
  if (values) {
    for (uint32_t v : languages) {
      if (written >= room) break;
      values[written++] = static_cast<int>(v);
    }
  }
  if (count) *count = written;
  return static_cast<int>(languages.size());
}

}  // extern "C"

TSI_EXPORT_ORDINALS;
