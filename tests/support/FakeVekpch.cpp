#include "testsupport/FakeVekpch.h"

#include <cstring>

namespace zelora::test {

FakeVek& Vek() {
  static FakeVek fake;
  return fake;
}

std::vector<std::string> FakeVek::Take() {
  std::lock_guard<std::mutex> guard(lock);
  std::vector<std::string> out;
  out.swap(calls);
  return out;
}

void FakeVek::Reset() {
  std::lock_guard<std::mutex> guard(lock);
  calls.clear();
  initResult = 0;
  speaking = 0;
  languages = {1, 2, 5, 7};
  listener = nullptr;
}

namespace {
void Record(const std::string& call) {
  std::lock_guard<std::mutex> guard(Vek().lock);
  Vek().calls.push_back(call);
}
}  // namespace

}  // namespace zelora::test

using zelora::test::Record;
using zelora::test::Vek;

extern "C" {

int vekInit(int* id) {
  if (!id) return VEK_E_INVALID_ARG;
  if (Vek().initResult != 0) return Vek().initResult;
  *id = Vek().nextId++;
  Record("init");
  return 0;
}
int vekClose(int) {
  Record("close");
  return 0;
}
int vekSendText(int, const char* text) {
  Record(std::string("text ") + (text ? text : ""));
  return 0;
}
int vekSendIndex(int, int mark) {
  Record("index " + std::to_string(mark));
  return 0;
}
int vekTalk(int) {
  Record("talk");
  return 0;
}
int vekStop(int) {
  Record("stop");
  return 0;
}
int vekSpeaking(int) { return Vek().speaking; }
int vekSetVoice(int, int level, unsigned int value) {
  Record("voice " + std::to_string(level) + "=" + std::to_string(value));
  if (level == VEK_LEVEL_LANGUAGE && !Vek().languages.count(value)) return VEK_E_LANGUAGE;
  return 0;
}
int vekSetParameter(int, int which, int value) {
  Record("param " + std::to_string(which) + "=" + std::to_string(value));
  return 0;
}
int vekGetVoiceLevel(int, int, unsigned int* value) {
  if (value) *value = 0;
  return 0;
}
int vekGetName(char* buffer, int length) {
  if (!buffer || length <= 0) return VEK_E_INVALID_ARG;
  strncpy(buffer, "fake", static_cast<size_t>(length - 1));
  buffer[length - 1] = 0;
  return 0;
}
int vekGetCommandChars(char* buffer, int length) {
  if (!buffer || length <= 0) return VEK_E_INVALID_ARG;
  memset(buffer, 0, static_cast<size_t>(length));
  buffer[0] = '`';
  return 0;
}
int vekSetIndexListener(int, IMarkerListener* listener) {
  Vek().listener = listener;
  Record(listener ? "listener set" : "listener removed");
  return 0;
}

}  // extern "C"
