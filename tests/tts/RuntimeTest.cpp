// The runtime as the speech-output library meets it: found through the registry value its set-up writes,
// loaded by full path with its utility library, and called by ordinal.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "testsupport/Speech.h"
#include "testsupport/Support.h"
#include "tts/runtime.h"
#include "tts/utility.h"
#include "win/files.h"
#include "win/module.h"
#include "win/registry.h"

extern char** environ;

using zelora::test::MarkLog;

namespace {

int RunProgram(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadRuntimePath() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, TSU_RUNTIME_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char value[TSU_MAX_PATH_VALUE] = {};
  DWORD size = sizeof value, type = 0;
  LONG rc = RegQueryValueExA(key, TSU_RUNTIME_VALUE, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_SZ ? std::string(value) : std::string();
}

std::string Real(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

// The runtime's functions, bound by ordinal as the speech-output library binds them.
struct Runtime {
  TsiEngine (*newEngine)();
  TsiEngine (*deleteEngine)(TsiEngine);
  void (*version)(char*);
  int (*errorStatus)(TsiEngine);
  void (*clearErrors)(TsiEngine);
  int (*getParam)(TsiEngine, int);
  int (*setParam)(TsiEngine, int, int);
  int (*copyVoice)(TsiEngine, int, int);
  int (*getVoiceParam)(TsiEngine, int, int);
  int (*setVoiceParam)(TsiEngine, int, int, int);
  int (*addText)(TsiEngine, const char*);
  int (*insertIndex)(TsiEngine, int32_t);
  int (*synthesize)(TsiEngine);
  int (*stop)(TsiEngine);
  int (*speaking)(TsiEngine);
  int (*synchronize)(TsiEngine, int);
  void (*registerCallback)(TsiEngine, TsiCallback, void*);
  int (*availableLanguages)(int*, int*);

  template <class F>
  static bool Bind(HMODULE m, int ordinal, F& f) {
    f = reinterpret_cast<F>(GetProcAddress(m, MAKEINTRESOURCEA(ordinal)));
    return f != nullptr;
  }
  bool BindAll(HMODULE m) {
    return Bind(m, TSI_ORD_NEW_ENGINE, newEngine) && Bind(m, TSI_ORD_DELETE_ENGINE, deleteEngine) &&
           Bind(m, TSI_ORD_VERSION, version) && Bind(m, TSI_ORD_ERROR_STATUS, errorStatus) &&
           Bind(m, TSI_ORD_CLEAR_ERRORS, clearErrors) && Bind(m, TSI_ORD_GET_PARAM, getParam) &&
           Bind(m, TSI_ORD_SET_PARAM, setParam) && Bind(m, TSI_ORD_COPY_VOICE, copyVoice) &&
           Bind(m, TSI_ORD_GET_VOICE_PARAM, getVoiceParam) && Bind(m, TSI_ORD_SET_VOICE_PARAM, setVoiceParam) &&
           Bind(m, TSI_ORD_ADD_TEXT, addText) && Bind(m, TSI_ORD_INSERT_INDEX, insertIndex) &&
           Bind(m, TSI_ORD_SYNTHESIZE, synthesize) && Bind(m, TSI_ORD_STOP, stop) &&
           Bind(m, TSI_ORD_SPEAKING, speaking) && Bind(m, TSI_ORD_SYNCHRONIZE, synchronize) &&
           Bind(m, TSI_ORD_REGISTER_CALLBACK, registerCallback) &&
           Bind(m, TSI_ORD_AVAILABLE_LANGUAGES, availableLanguages);
  }
};

struct CallbackLog {
  MarkLog marks;
  TsiEngine engine = nullptr;
  int (*speaking)(TsiEngine) = nullptr;  // asked at every report when set
  std::atomic<int> wrongEngine{0};
  std::atomic<int> silentReports{0};
};

int OnMessage(TsiEngine engine, int message, int32_t value, void* data) {
  auto* log = static_cast<CallbackLog*>(data);
  if (engine != log->engine) ++log->wrongEngine;
  if (log->speaking && log->speaking(engine) != 1) ++log->silentReports;
  if (message == TSI_MSG_INDEX) log->marks.Add(value, 0);
  return 1;
}

class RuntimeTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("ZELORA_AUDIO_FAST", "1", 1);
    setenv("ZELORA_AUDIO_FILE", recording_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ZELORA_AUDIO_FAST");
    unsetenv("ZELORA_AUDIO_FILE");
  }
  std::string recording_ = zelora::test::TempDir("runtime") + "/speech.wav";
};

}  // namespace

// The set-up program records the runtime's folder; the runtime and its utility library load from it by full
// path, and every operation the speech-output library calls is there under its ordinal.
TEST_F(RuntimeTest, SetUpRecordsTheFolderAndTheRuntimeLoadsFromIt) {
  const std::string tts = zelora::test::ProgramDir() + "/tts/";
  ASSERT_EQ(RunProgram(tts + "tsisetup", {}), 0);
  const std::string path = ReadRuntimePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), '/');
  EXPECT_EQ(Real(path), Real(tts));

  HMODULE utility = LoadLibraryA((path + TSI_UTILITY_MODULE).c_str());
  ASSERT_TRUE(utility) << zelora::win::LastModuleError();
  HMODULE runtime = LoadLibraryA((path + "\\" + TSI_RUNTIME_MODULE).c_str());
  ASSERT_TRUE(runtime) << zelora::win::LastModuleError();
  Runtime rt{};
  ASSERT_TRUE(rt.BindAll(runtime));
  EXPECT_EQ(GetProcAddress(runtime, MAKEINTRESOURCEA(3)), nullptr);

  char version[TSI_VERSION_SIZE];
  memset(version, 'x', sizeof version);
  rt.version(version);
  EXPECT_EQ(std::string(version).rfind("6.1.0 espeak-ng 1.", 0), 0u) << version;

  int values[40] = {};
  int count = 40;
  EXPECT_EQ(rt.availableLanguages(values, &count), TSI_LANGUAGE_COUNT - 1);
  EXPECT_EQ(count, TSI_LANGUAGE_COUNT - 1);
  EXPECT_EQ(values[0], TSI_LANG_ENGLISH_US);
  count = 2;
  EXPECT_EQ(rt.availableLanguages(values, &count), TSI_LANGUAGE_COUNT - 1);
  EXPECT_EQ(count, 2);

  ASSERT_EQ(RunProgram(tts + "tsisetup", {"/u"}), 0);
  EXPECT_EQ(ReadRuntimePath(), "");
  EXPECT_TRUE(FreeLibrary(runtime));
  EXPECT_TRUE(FreeLibrary(utility));
}

// An engine driven the way the speech-output library drives it: the start-up parameters, text with inline
// commands, index marks through the callback with the engine's handle, speaking, stop, errors and deletion.
TEST_F(RuntimeTest, SpeaksThroughTheOrdinals) {
  HMODULE runtime = LoadLibraryA((zelora::test::ProgramDir() + "/tts/" + TSI_RUNTIME_MODULE).c_str());
  ASSERT_TRUE(runtime) << zelora::win::LastModuleError();
  Runtime rt{};
  ASSERT_TRUE(rt.BindAll(runtime));

  TsiEngine e = rt.newEngine();
  ASSERT_TRUE(e);
  EXPECT_GE(rt.setParam(e, 8, 0), 0);
  EXPECT_GE(rt.setParam(e, 3, 1), 0);
  EXPECT_GE(rt.setParam(e, 1, 0), 0);
  EXPECT_GE(rt.setParam(e, 0, 1), 0);
  EXPECT_EQ(rt.getParam(e, TSI_PARAM_LANGUAGE), TSI_LANG_ENGLISH_US);
  EXPECT_EQ(rt.copyVoice(e, 3, 0), 1);
  EXPECT_EQ(rt.getVoiceParam(e, 0, TSI_VOICE_PITCH), 90);
  EXPECT_EQ(rt.setVoiceParam(e, 0, TSI_VOICE_SPEED, 50), 50);
  CallbackLog log;
  log.engine = e;
  log.speaking = rt.speaking;
  rt.registerCallback(e, &OnMessage, &log);
  rt.setParam(e, TSI_PARAM_INLINE_COMMANDS, 1);

  ASSERT_EQ(rt.insertIndex(e, 0x30000), 1);
  ASSERT_EQ(rt.addText(e, "`v1`vv100`vs55"), 1);
  ASSERT_EQ(rt.addText(e, "`l1.1"), 1);
  ASSERT_EQ(rt.addText(e, "Good morning."), 1);
  ASSERT_EQ(rt.insertIndex(e, 0x10005), 1);
  ASSERT_EQ(rt.insertIndex(e, 0xB0000), 1);
  ASSERT_EQ(rt.synthesize(e), 1);
  ASSERT_EQ(rt.synchronize(e, 60000), 1);
  EXPECT_EQ(rt.speaking(e), 0);
  EXPECT_EQ(log.marks.Marks(), (std::vector<int32_t>{0x30000, 0x10005, 0xB0000}));
  EXPECT_EQ(log.wrongEngine.load(), 0);
  // Speaking from the start until after the last mark (asked inside each report, so no timing matters).
  EXPECT_EQ(log.silentReports.load(), 0);
  EXPECT_EQ(rt.getParam(e, TSI_PARAM_LANGUAGE), TSI_LANG_ENGLISH_UK);
  EXPECT_EQ(rt.getVoiceParam(e, 0, TSI_VOICE_SPEED), 55);
  EXPECT_EQ(rt.errorStatus(e), 0);
  const zelora::test::Wav heard = zelora::test::ReadWav(recording_);
  EXPECT_GT(heard.VoicedSeconds(), 0.4);  // "Good morning." in the recording ZELORA_AUDIO_FILE names
  EXPECT_LT(heard.Seconds(), 3.0);

  // A refusal answers negative and leaves its reason in the status until cleared.
  EXPECT_LT(rt.setParam(e, TSI_PARAM_LANGUAGE, 0x60100), 0);
  EXPECT_EQ(rt.errorStatus(e), TSI_ERR_LANGUAGE);
  rt.clearErrors(e);
  EXPECT_EQ(rt.errorStatus(e), 0);

  // A stop discards what is speaking and what waits for the next start: mark 42, queued after the start,
  // is never reported, however far the speech got before the stop.
  for (int i = 0; i < 20; ++i) rt.addText(e, "A long text that goes on and on.");
  rt.synthesize(e);
  rt.insertIndex(e, 42);
  EXPECT_EQ(rt.stop(e), 1);
  EXPECT_EQ(rt.speaking(e), 0);
  EXPECT_EQ(rt.synthesize(e), 1);  // nothing is left to start
  EXPECT_EQ(rt.speaking(e), 0);

  // The deletion returns once no callback runs any more: `log` may go after it.
  EXPECT_EQ(rt.deleteEngine(e), nullptr);
  // The handle is dead now: every call is refused without touching anything.
  EXPECT_EQ(rt.deleteEngine(e), e);
  EXPECT_EQ(rt.speaking(e), 0);
  EXPECT_EQ(rt.addText(e, "x"), 0);
  EXPECT_EQ(rt.getParam(e, TSI_PARAM_LANGUAGE), -1);
  EXPECT_EQ(rt.errorStatus(e), TSI_ERR_STATE);
  EXPECT_EQ(rt.speaking(reinterpret_cast<TsiEngine>(0x1234)), 0);
  EXPECT_FALSE(log.marks.WaitForMark(42, 0));
  EXPECT_TRUE(FreeLibrary(runtime));
}

struct DeletingCallback {
  Runtime* rt;
  TsiEngine engine;
  MarkLog marks;
};

int DeleteOnSecondMark(TsiEngine engine, int, int32_t value, void* data) {
  auto* d = static_cast<DeletingCallback*>(data);
  if (value == 2) {
    EXPECT_EQ(d->rt->deleteEngine(engine), nullptr);
  }
  d->marks.Add(value, 0);  // after the deletion, so the test sees its result
  return 1;
}

// A callback may delete its own engine: the deletion does not wait for that callback (which goes on with
// its own data after it), nothing of the engine is used after it, and no further mark comes.
TEST_F(RuntimeTest, CallbackDeletesItsEngine) {
  HMODULE runtime = LoadLibraryA((zelora::test::ProgramDir() + "/tts/" + TSI_RUNTIME_MODULE).c_str());
  ASSERT_TRUE(runtime);
  Runtime rt{};
  ASSERT_TRUE(rt.BindAll(runtime));
  TsiEngine e = rt.newEngine();
  ASSERT_TRUE(e);
  DeletingCallback d{&rt, e, {}};
  rt.registerCallback(e, &DeleteOnSecondMark, &d);
  for (int i = 1; i <= 4; ++i) {
    rt.insertIndex(e, i);
    rt.addText(e, "Word.");
  }
  rt.synthesize(e);
  ASSERT_TRUE(d.marks.WaitForMark(2));
  // The engine's handle died with the deletion.
  EXPECT_EQ(rt.deleteEngine(e), e);
  EXPECT_EQ(rt.errorStatus(e), TSI_ERR_STATE);
  EXPECT_EQ(d.marks.Marks(), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(FreeLibrary(runtime));
}

// A callback that holds its first report until the test lets it go.
struct HeldCallback {
  std::mutex mu;
  std::condition_variable cv;
  bool entered = false;
  bool released = false;
  std::atomic<bool> returning{false};
};

int HoldFirstReport(TsiEngine, int, int32_t, void* data) {
  auto* held = static_cast<HeldCallback*>(data);
  std::unique_lock<std::mutex> lock(held->mu);
  if (held->entered) return 1;
  held->entered = true;
  held->cv.notify_all();
  held->cv.wait_for(lock, std::chrono::seconds(60), [&] { return held->released; });
  held->returning = true;
  return 1;
}

// Deleting an engine from another thread while its callback runs: the deletion returns only after the
// callback has returned, so the caller may free the callback's data then; no further report comes.
TEST_F(RuntimeTest, DeletionWaitsForTheCallbackInProgress) {
  HMODULE runtime = LoadLibraryA((zelora::test::ProgramDir() + "/tts/" + TSI_RUNTIME_MODULE).c_str());
  ASSERT_TRUE(runtime);
  Runtime rt{};
  ASSERT_TRUE(rt.BindAll(runtime));
  TsiEngine e = rt.newEngine();
  ASSERT_TRUE(e);
  auto held = std::make_unique<HeldCallback>();
  rt.registerCallback(e, &HoldFirstReport, held.get());
  for (int i = 1; i <= 3; ++i) {
    rt.insertIndex(e, i);
    rt.addText(e, "Word.");
  }
  ASSERT_EQ(rt.synthesize(e), 1);
  {
    std::unique_lock<std::mutex> lock(held->mu);
    ASSERT_TRUE(held->cv.wait_for(lock, std::chrono::seconds(30), [&] { return held->entered; }));
  }

  std::atomic<bool> deleted{false};
  bool callbackHadReturned = false;
  std::thread deleter([&] {
    EXPECT_EQ(rt.deleteEngine(e), nullptr);
    callbackHadReturned = held->returning.load();
    deleted = true;
  });
  // The handle dies as the deletion begins; the deletion then waits. A runtime that did not wait would
  // return within this pause.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (rt.errorStatus(e) != TSI_ERR_STATE && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(rt.errorStatus(e), TSI_ERR_STATE);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(deleted.load());
  {
    std::lock_guard<std::mutex> lock(held->mu);
    held->released = true;
    held->cv.notify_all();
  }
  deleter.join();
  EXPECT_TRUE(callbackHadReturned);
  held.reset();  // freed at once: nothing of the engine calls back any more
  EXPECT_TRUE(FreeLibrary(runtime));
}

// The runtime's INI file takes the entries of plug-in engines (through the data folder, as every file the
// system writes beside its programs).
TEST_F(RuntimeTest, IniWriterWritesTheRuntimesOwnFile) {
  zelora::tts::IniWriter ini;
  EXPECT_EQ(ini.File(), zelora::tts::RuntimeIniFile());
  EXPECT_EQ(ini.File().substr(ini.File().size() - 15), "/tts/orvtsi.ini");
  ASSERT_TRUE(ini.WriteString("LanguageIndependent", "Path_Cat31", "/x/vandesk31.so"));
  char value[64] = {};
  GetPrivateProfileStringA("LanguageIndependent", "Path_Cat31", "", value, sizeof value, ini.File().c_str());
  EXPECT_STREQ(value, "/x/vandesk31.so");
  ASSERT_TRUE(ini.DeleteSection("LanguageIndependent"));
  GetPrivateProfileStringA("LanguageIndependent", "Path_Cat31", "gone", value, sizeof value, ini.File().c_str());
  EXPECT_STREQ(value, "gone");
}
