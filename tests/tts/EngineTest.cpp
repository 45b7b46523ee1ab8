#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "testsupport/Speech.h"
#include "media/Clock.h"
#include "testsupport/Support.h"
#include "tts/Engine.h"
#include "tts/Languages.h"

using namespace zelora;
using zelora::test::MarkLog;
using zelora::test::ReadWav;
using zelora::test::Wav;
using zelora::tts::Engine;
using zelora::tts::EngineOptions;

namespace {

const char kSentence[] = "The quick brown fox jumps over the lazy dog.";

// The engine's shut-down waits for a callback in progress (Stop does not), so a listener declared before its
// engine outlives every report made to it.
struct Listener {
  Engine* engine = nullptr;
  MarkLog log;
  // Called by the callback for a mark; may act on the engine (on the notification thread).
  std::function<void(int32_t)> onMark;
};

int OnMessage(TsiEngine, int message, int32_t value, void* data) {
  auto* l = static_cast<Listener*>(data);
  if (message == TSI_MSG_INDEX) {
    l->log.Add(value, l->engine->ReportedMarkPosition());
    if (l->onMark) l->onMark(value);
  }
  return 1;
}

class EngineTest : public testing::Test {
 protected:
  // An engine recording into <name>.wav of the test's folder; fast unless a clock is given.
  std::shared_ptr<Engine> Make(const std::string& name, Listener* listener, media::Clock* clock = nullptr) {
    EngineOptions o;
    o.audio.output = media::StreamOptions::Output::kFile;
    o.audio.file = Path(name);
    o.audio.fast = clock == nullptr;
    o.audio.clock = clock;
    auto e = Engine::Create(o);
    if (e && listener) {
      listener->engine = e.get();
      e->RegisterCallback(&OnMessage, listener);
    }
    return e;
  }
  std::string Path(const std::string& name) { return dir_ + "/" + name + ".wav"; }

  // Speaks one text to its own file and answers the recording.
  Wav SpeakAlone(const std::string& name, const std::string& text, int param = -1, int value = 0) {
    auto e = Make(name, nullptr);
    if (param >= 0) e->SetParam(param, value);
    EXPECT_TRUE(e->AddText(text.c_str()));
    EXPECT_TRUE(e->Synthesize());
    EXPECT_TRUE(e->Synchronize(60000));
    e.reset();
    return ReadWav(Path(name));
  }

  std::string dir_ = zelora::test::TempDir("engine");
};

// Waits for a thread of the engine (not for the audio clock).
template <class Pred>
bool Eventually(Pred pred) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

// A sentence spoken in fast mode lands in the WAV file as speech of a plausible length; "speaking" covers
// exactly the time from the start to the end of the audio; no MIDI synthesiser is loaded for it.
TEST_F(EngineTest, SpeaksASentenceIntoTheRecording) {
  auto e = Make("sentence", nullptr);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->SinkKind(), media::SinkKind::kFile);
  EXPECT_TRUE(e->AddText(kSentence));
  EXPECT_FALSE(e->Speaking());  // queued, not started
  EXPECT_TRUE(e->Synthesize());
  EXPECT_TRUE(e->Speaking());
  ASSERT_TRUE(e->Synchronize(60000));
  EXPECT_FALSE(e->Speaking());
  EXPECT_EQ(e->ErrorStatus(), 0);
  e.reset();

  Wav w = ReadWav(Path("sentence"));
  EXPECT_EQ(w.rate, 22050u);
  EXPECT_GT(w.Seconds(), 1.5);  // nine words at 170 words a minute are about three seconds
  EXPECT_LT(w.Seconds(), 6.0);
  EXPECT_GT(w.Rms(), 500);
  EXPECT_GT(w.VoicedSeconds(), 1.0);
  // Speaking into a file loads neither the MIDI synthesiser nor the sound-device library: the media layer
  // loads them for the first MIDI device and the first sound device only.
  for (const char* soname : {"libfluidsynth.so.3", "libasound.so.2"}) {
    EXPECT_EQ(dlopen(soname, RTLD_NOW | RTLD_NOLOAD), nullptr) << soname;
  }
}

// Marks between texts come back once each, in order, at rising audio positions inside the recording, the
// last one at its end; a second utterance started while the first speaks continues the order.
TEST_F(EngineTest, MarksComeBackOnceInOrderAtRisingPositions) {
  Listener l;
  auto e = Make("marks", &l);
  const char* words[] = {"One ", "two ", "three ", "four ", "five."};
  std::vector<int32_t> expected;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(e->InsertIndex(100 + i));
    expected.push_back(100 + i);
    ASSERT_TRUE(e->AddText(words[i]));
  }
  ASSERT_TRUE(e->InsertIndex(0xB0000));
  expected.push_back(0xB0000);
  ASSERT_TRUE(e->Synthesize());
  ASSERT_TRUE(e->AddText("Six."));
  ASSERT_TRUE(e->InsertIndex(-7));  // any 32-bit value comes back unchanged
  expected.push_back(-7);
  ASSERT_TRUE(e->Synthesize());
  ASSERT_TRUE(e->Synchronize(60000));
  const uint64_t total = e->WrittenFrames();
  e.reset();

  EXPECT_EQ(l.log.Marks(), expected);
  std::vector<uint64_t> pos = l.log.Positions();
  ASSERT_EQ(pos.size(), expected.size());
  for (size_t i = 1; i < pos.size(); ++i) EXPECT_GT(pos[i], pos[i - 1]) << "mark " << i;
  EXPECT_LE(pos.back(), total);
  EXPECT_LT(total - pos.back(), 22050u / 10);  // the end mark is at the end of the audio
  Wav w = ReadWav(Path("marks"));
  EXPECT_EQ(w.samples.size(), total);
  // Each word's audio lies between its mark and the next one.
  for (size_t i = 0; i + 1 < 5; ++i) EXPECT_GT(w.Rms(pos[i] / 22050.0, pos[i + 1] / 22050.0), 300) << i;
}

// Stop silences at once: "speaking" ends, nothing more is heard or recorded, and no mark of the stopped
// speech is reported afterwards, even when the clock runs on; speech started later works.
TEST_F(EngineTest, StopIsImmediateAndDropsLaterMarks) {
  media::ManualClock clock;
  Listener l;
  auto e = Make("stop", &l, &clock);
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(e->AddText("This sentence is long enough to take a few seconds to say aloud."));
    ASSERT_TRUE(e->InsertIndex(i));
  }
  ASSERT_TRUE(e->Synthesize());
  ASSERT_TRUE(Eventually([&] { return e->DeliveredFrames() > 22050u * 5; }));
  clock.AdvanceMillis(1000);  // one second into the first sentence: no mark is due yet
  EXPECT_EQ(e->PlayedFrames(), 22050u);

  ASSERT_TRUE(e->Stop());
  EXPECT_FALSE(e->Speaking());
  EXPECT_EQ(e->PlayedFrames(), e->WrittenFrames());
  Wav heard = ReadWav(Path("stop"));
  EXPECT_EQ(heard.samples.size(), 22050u);  // the file holds what was heard, nothing after the stop

  clock.AdvanceMillis(60000);
  const uint64_t before = e->WrittenFrames();
  ASSERT_TRUE(e->AddText("Done."));
  ASSERT_TRUE(e->InsertIndex(777));
  ASSERT_TRUE(e->Synthesize());
  ASSERT_TRUE(Eventually([&] { return e->DeliveredFrames() > before + 22050u / 4; }));
  // The clock runs until the speech has ended, not merely until its mark: the sentence's audio goes on a
  // little past the mark, and on a loaded machine synthesis may still be writing that tail when the clock
  // moves. Audio that arrives after the clock has played everything written is heard from then on, so it
  // needs a further turn of the clock.
  for (int i = 0; i < 30 && !e->Synchronize(0); ++i) {
    clock.AdvanceMillis(2000);  // "Done." is far shorter; more turns only if synthesis was still going
    e->Synchronize(2000);
  }
  EXPECT_FALSE(e->Speaking());
  EXPECT_EQ(l.log.Marks(), std::vector<int32_t>{777});  // reported before the end of the speech
}

// A callback may stop its own engine: the marks after it never come, and the engine speaks again after.
TEST_F(EngineTest, StopFromTheCallback) {
  Listener l;
  auto e = Make("callbackstop", &l);
  l.onMark = [&](int32_t mark) {
    if (mark == 2) {
      EXPECT_TRUE(l.engine->Stop());
    }
  };
  for (int i = 1; i <= 5; ++i) {
    ASSERT_TRUE(e->InsertIndex(i));
    ASSERT_TRUE(e->AddText("Another short sentence."));
  }
  ASSERT_TRUE(e->Synthesize());
  ASSERT_TRUE(l.log.WaitFor(2));
  ASSERT_TRUE(e->Synchronize(30000));
  EXPECT_FALSE(e->Speaking());
  ASSERT_TRUE(e->InsertIndex(50));
  ASSERT_TRUE(e->Synthesize());
  ASSERT_TRUE(e->Synchronize(30000));
  EXPECT_EQ(l.log.Marks(), (std::vector<int32_t>{1, 2, 50}));
}

// A callback may shut its own engine down while another thread is shutting it down too: the callback's call
// does not wait for the callback, the other thread's call returns only after the callback has returned, and
// no further mark comes.
TEST_F(EngineTest, ShutdownFromTheCallbackWhileAnotherThreadShutsDown) {
  std::mutex mu;
  std::condition_variable cv;
  bool entered = false, release = false, ownShutdownReturned = false;
  std::atomic<bool> callbackReturned{false};
  Listener l;
  auto e = Make("twoshutdowns", &l);
  l.onMark = [&](int32_t mark) {
    if (mark != 1) return;
    std::unique_lock<std::mutex> lock(mu);
    entered = true;
    cv.notify_all();
    cv.wait_for(lock, std::chrono::seconds(60), [&] { return release; });
    lock.unlock();
    l.engine->Shutdown();
    lock.lock();
    ownShutdownReturned = true;
    callbackReturned = true;
  };
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(e->InsertIndex(i));
    ASSERT_TRUE(e->AddText("Word."));
  }
  ASSERT_TRUE(e->Synthesize());
  {
    std::unique_lock<std::mutex> lock(mu);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return entered; }));
  }
  bool sawCallbackReturned = false;
  std::thread other([&] {
    e->Shutdown();
    sawCallbackReturned = callbackReturned.load();
  });
  // The other thread has begun its shut-down once the engine refuses work.
  ASSERT_TRUE(Eventually([&] { return !e->InsertIndex(9); }));
  {
    std::lock_guard<std::mutex> lock(mu);
    release = true;
    cv.notify_all();
  }
  other.join();
  EXPECT_TRUE(sawCallbackReturned);
  std::lock_guard<std::mutex> lock(mu);
  EXPECT_TRUE(ownShutdownReturned);
  EXPECT_EQ(l.log.Marks(), std::vector<int32_t>{1});
}

// Parameters and voice parameters read back as set, with the documented defaults, refusals and scales;
// inline commands change the active voice as the calls do.
TEST_F(EngineTest, ParametersReadBack) {
  auto e = Make("params", nullptr);
  struct Default {
    int param, value;
  } defaults[] = {{TSI_PARAM_AUDIO_OUTPUT, 1}, {TSI_PARAM_INLINE_COMMANDS, 1}, {TSI_PARAM_PUNCTUATION, 0},
                  {TSI_PARAM_NUMBERS, 1},      {TSI_PARAM_TEXT_CODE_PAGE, 1},  {TSI_PARAM_UNITS, 0},
                  {TSI_PARAM_LANGUAGE, TSI_LANG_ENGLISH_US}, {TSI_PARAM_SAMPLE_RATE, 22050}};
  for (auto d : defaults) EXPECT_EQ(e->GetParam(d.param), d.value) << d.param;
  const int voiceDefaults[] = {0, 50, 50, 50, 0, 0, 50, 75};
  for (int p = 0; p < TSI_VOICE_PARAM_COUNT; ++p) EXPECT_EQ(e->GetVoiceParam(0, p), voiceDefaults[p]) << p;

  EXPECT_EQ(e->SetParam(TSI_PARAM_PUNCTUATION, 1), 0);
  EXPECT_EQ(e->GetParam(TSI_PARAM_PUNCTUATION), 1);
  EXPECT_EQ(e->SetParam(TSI_PARAM_LANGUAGE, TSI_LANG_GERMAN), TSI_LANG_ENGLISH_US);
  EXPECT_EQ(e->GetParam(TSI_PARAM_LANGUAGE), TSI_LANG_GERMAN);
  EXPECT_EQ(e->SetVoiceParam(0, TSI_VOICE_PITCH, 80), 50);
  EXPECT_EQ(e->GetVoiceParam(0, TSI_VOICE_PITCH), 80);
  EXPECT_EQ(e->ErrorStatus(), 0);

  struct Refusal {
    int param, value, error;
  } refusals[] = {{TSI_PARAM_PUNCTUATION, 2, TSI_ERR_PARAMETER},
                  {TSI_PARAM_SAMPLE_RATE, 8000, TSI_ERR_PARAMETER},
                  {TSI_PARAM_TEXT_CODE_PAGE, 3, TSI_ERR_PARAMETER},
                  {4, 0, TSI_ERR_PARAMETER},
                  {TSI_PARAM_LANGUAGE, 0x10005, TSI_ERR_LANGUAGE},
                  {TSI_PARAM_LANGUAGE, TSI_LANG_FRENCH_CANADA, TSI_ERR_LANGUAGE}};
  for (auto r : refusals) {
    e->ClearErrors();
    EXPECT_EQ(e->SetParam(r.param, r.value), -1) << r.param;
    EXPECT_EQ(e->ErrorStatus(), r.error) << r.param;
  }
  EXPECT_EQ(e->GetParam(TSI_PARAM_LANGUAGE), TSI_LANG_GERMAN);  // refusals change nothing
  e->ClearErrors();
  EXPECT_EQ(e->SetVoiceParam(0, TSI_VOICE_SPEED, 251), -1);
  EXPECT_EQ(e->SetVoiceParam(0, TSI_VOICE_GENDER, 2), -1);
  EXPECT_EQ(e->GetVoiceParam(3, TSI_VOICE_SPEED), -1);  // presets hold parameters 0 to 5
  EXPECT_EQ(e->ErrorStatus(), TSI_ERR_PARAMETER);
  e->ClearErrors();
  EXPECT_EQ(e->GetVoiceParam(9, 0), -1);
  EXPECT_FALSE(e->CopyVoice(0, 0));
  EXPECT_EQ(e->ErrorStatus(), TSI_ERR_VOICE);

  // Words per minute with real-world units.
  EXPECT_EQ(e->SetParam(TSI_PARAM_UNITS, 1), 0);
  EXPECT_EQ(e->GetVoiceParam(0, TSI_VOICE_SPEED), 170);
  EXPECT_EQ(e->SetVoiceParam(0, TSI_VOICE_SPEED, 300), 170);
  e->SetParam(TSI_PARAM_UNITS, 0);
  EXPECT_EQ(e->GetVoiceParam(0, TSI_VOICE_SPEED), 115);

  // Presets: loading one changes the voice's character, not its speed and volume.
  ASSERT_TRUE(e->CopyVoice(2, 0));
  EXPECT_EQ(e->GetVoiceParam(0, TSI_VOICE_GENDER), 1);
  EXPECT_EQ(e->GetVoiceParam(0, TSI_VOICE_SPEED), 115);
  EXPECT_EQ(e->SetVoiceParam(5, TSI_VOICE_PITCH, 99), 40);
  ASSERT_TRUE(e->CopyVoice(5, 0));
  EXPECT_EQ(e->GetVoiceParam(0, TSI_VOICE_PITCH), 99);

  // Inline commands take effect as the text is queued, and read back; values are clipped; an unavailable
  // language and unknown commands change nothing; with inline commands off nothing changes.
  ASSERT_TRUE(e->AddText("`v1`vs240`vv300`vb7`l1.1 `l3.1`xx5 hello"));
  EXPECT_EQ(e->GetVoiceParam(0, TSI_VOICE_GENDER), 0);
  EXPECT_EQ(e->GetVoiceParam(0, TSI_VOICE_SPEED), 240);
  EXPECT_EQ(e->GetVoiceParam(0, TSI_VOICE_VOLUME), 100);
  EXPECT_EQ(e->GetVoiceParam(0, TSI_VOICE_PITCH), 7);
  EXPECT_EQ(e->GetParam(TSI_PARAM_LANGUAGE), TSI_LANG_ENGLISH_UK);
  e->SetParam(TSI_PARAM_INLINE_COMMANDS, 0);
  ASSERT_TRUE(e->AddText("`vs10`l4 hello"));
  EXPECT_EQ(e->GetVoiceParam(0, TSI_VOICE_SPEED), 240);
  EXPECT_EQ(e->GetParam(TSI_PARAM_LANGUAGE), TSI_LANG_ENGLISH_UK);
}

// The languages available are exactly the runtime's languages that have an espeak-ng voice here (all but
// Canadian French with espeak-ng 1.51), and each of them speaks.
TEST_F(EngineTest, LanguagesAreTheAvailableVoices) {
  auto e = Make("languages", nullptr);
  std::vector<uint32_t> expected;
  for (const auto& l : tts::LanguageTable()) {
    if (l.value != TSI_LANG_FRENCH_CANADA) expected.push_back(l.value);
  }
  EXPECT_EQ(e->AvailableLanguages(), expected);
  e.reset();
  for (uint32_t value : expected) {
    char name[32];
    snprintf(name, sizeof name, "lang-%x", value);
    Wav w = SpeakAlone(name, "1 2 3", TSI_PARAM_LANGUAGE, static_cast<int>(value));
    EXPECT_GT(w.VoicedSeconds(), 0.3) << std::hex << value;
  }
}

// Two engines in one process speak at the same time, each with its own voice, recording, marks and stop.
TEST_F(EngineTest, TwoEnginesWorkIndependently) {
  Listener la, lb;
  auto a = Make("a", &la);
  auto b = Make("b", &lb);
  a->SetVoiceParam(0, TSI_VOICE_SPEED, 200);
  b->SetVoiceParam(0, TSI_VOICE_SPEED, 10);
  b->SetParam(TSI_PARAM_LANGUAGE, TSI_LANG_GERMAN);
  for (int i = 1; i <= 3; ++i) {
    a->AddText(kSentence);
    a->InsertIndex(i);
    b->AddText("Der schnelle braune Fuchs springt.");
    b->InsertIndex(10 + i);
  }
  std::thread ta([&] { a->Synthesize(); });
  std::thread tb([&] { b->Synthesize(); });
  ta.join();
  tb.join();
  ASSERT_TRUE(a->Synchronize(60000));
  ASSERT_TRUE(b->Synchronize(60000));
  EXPECT_EQ(la.log.Marks(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(lb.log.Marks(), (std::vector<int32_t>{11, 12, 13}));
  EXPECT_EQ(b->GetParam(TSI_PARAM_LANGUAGE), TSI_LANG_GERMAN);
  EXPECT_EQ(a->GetParam(TSI_PARAM_LANGUAGE), TSI_LANG_ENGLISH_US);

  // Stopping one leaves the other speaking.
  b->AddText(kSentence);
  b->InsertIndex(99);
  a->AddText(kSentence);
  a->Synthesize();
  b->Synthesize();
  a->Stop();
  ASSERT_TRUE(b->Synchronize(60000));
  EXPECT_EQ(lb.log.Marks(), (std::vector<int32_t>{11, 12, 13, 99}));
  a.reset();
  b.reset();
  Wav wa = ReadWav(Path("a")), wb = ReadWav(Path("b"));
  EXPECT_GT(wa.VoicedSeconds(), 1.0);
  EXPECT_GT(wb.VoicedSeconds(), 2 * wa.VoicedSeconds());  // much slower
}

// A mark between two texts that run on without a blank ("<b>Plant</b>ing" on a page) keeps the word whole: the
// recording is as long as the one of the text without the mark, and the mark comes back once, at the end of
// the word. A
// mark beside a blank stays between the words.
TEST_F(EngineTest, AMarkInsideAWordKeepsItWhole) {
  struct Case {
    const char* name;
    std::vector<const char*> parts;  // texts with a mark between each two
    const char* whole;               // the same text without the marks
  } cases[] = {
      {"word", {"Plant", "ing grows."}, "Planting grows."},
      {"twice", {"Plant", "ing", "s grow."}, "Plantings grow."},
      {"end", {"The kelp", "s."}, "The kelps."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Wav plain = SpeakAlone(std::string(c.name) + "-plain", c.whole);
    Listener l;
    auto e = Make(c.name, &l);
    for (size_t i = 0; i < c.parts.size(); ++i) {
      if (i > 0) {
        ASSERT_TRUE(e->InsertIndex(static_cast<int32_t>(i)));
      }
      ASSERT_TRUE(e->AddText(c.parts[i]));
    }
    ASSERT_TRUE(e->Synthesize());
    ASSERT_TRUE(e->Synchronize(60000));
    e.reset();
    const Wav marked = ReadWav(Path(c.name));
    // The mark at the word's end moves the audio after it by a few samples at most; a word broken in two
    // is longer by a pause and a second stress (tenths of a second).
    EXPECT_NEAR(marked.Seconds(), plain.Seconds(), 0.005);
    EXPECT_NEAR(marked.VoicedSeconds(), plain.VoicedSeconds(), 0.015);
    std::vector<int32_t> expected;
    for (size_t i = 1; i < c.parts.size(); ++i) expected.push_back(static_cast<int32_t>(i));
    EXPECT_EQ(l.log.Marks(), expected);
  }
  // Beside a blank the mark stays where it was sent: it comes back before the second word is spoken.
  Listener l;
  auto e = Make("blank", &l);
  ASSERT_TRUE(e->AddText("Plant "));
  ASSERT_TRUE(e->InsertIndex(1));
  ASSERT_TRUE(e->AddText("kelp."));
  ASSERT_TRUE(e->Synthesize());
  ASSERT_TRUE(e->Synchronize(60000));
  const uint64_t total = e->WrittenFrames();
  e.reset();
  ASSERT_EQ(l.log.Marks(), std::vector<int32_t>{1});
  const Wav blank = ReadWav(Path("blank"));
  const double at = static_cast<double>(l.log.Positions()[0]) / blank.rate;
  EXPECT_LT(l.log.Positions()[0], total * 3 / 4);
  EXPECT_GT(blank.Rms(at, blank.Seconds()), 300);  // "kelp" is heard after the mark
}

// Inline commands are never spoken: an unknown command, a lone backquote, known commands, and any command
// with inline commands switched off leave the speech as it is without them; a pause adds silence only.
TEST_F(EngineTest, InlineCommandsAreNeverSpoken) {
  const Wav plain = SpeakAlone("plain", "Hello there world.");
  ASSERT_GT(plain.VoicedSeconds(), 0.5);
  struct Case {
    const char* name;
    const char* text;
    int param, value;
  } cases[] = {
      {"unknown", "Hello `zork42 there `qq world.", -1, 0},
      {"lone", "Hello ` there `` world.", -1, 0},
      {"known", "Hello `vv75 there `v1`vs50 world.", -1, 0},  // the values in force already
      {"off", "Hello `vs250 there `zork world.", TSI_PARAM_INLINE_COMMANDS, 0},
  };
  for (const Case& c : cases) {
    Wav w = SpeakAlone(c.name, c.text, c.param, c.value);
    EXPECT_NEAR(w.Seconds(), plain.Seconds(), plain.Seconds() * 0.05) << c.text;
    EXPECT_NEAR(w.VoicedSeconds(), plain.VoicedSeconds(), plain.VoicedSeconds() * 0.05) << c.text;
  }
  const Wav noPause = SpeakAlone("nopause", "Hello there `p0 world.");
  const Wav pause = SpeakAlone("pause", "Hello there `p1500 world.");
  EXPECT_NEAR(pause.Seconds(), noPause.Seconds() + 1.5, 0.05);
  EXPECT_NEAR(pause.VoicedSeconds(), noPause.VoicedSeconds(), noPause.VoicedSeconds() * 0.05);
}

// Text is only ever text: markup the synthesizer could take for its own commands, control characters, and
// bytes that are no character of the text's code page add no pause and no sound of their own, and nothing
// after them is lost.
TEST_F(EngineTest, MarkupControlsAndBrokenBytesAreOnlyText) {
  const Wav plain = SpeakAlone("plaintext", "Hello there world.");
  const double plainSilence = plain.Seconds() - plain.VoicedSeconds();
  struct Case {
    const char* name;
    const char* text;
    int codePage;
  } cases[] = {
      {"markup", "Hello <break time=\"6s\"/> there <audio src=\"file:///etc/hostname\"/> world.", 1},
      {"controls", "Hello \x01\x07\x1b[31m there \x7f\x08 world.", 1},
      {"broken", "Hello \x82 there \x81 world. \x82", 2},  // lead bytes of code page 932 without their trail
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Wav w = SpeakAlone(c.name, c.text, TSI_PARAM_TEXT_CODE_PAGE, c.codePage);
    EXPECT_LT(w.Seconds() - w.VoicedSeconds(), plainSilence + 2.0);
    EXPECT_GT(w.VoicedSeconds(), plain.VoicedSeconds() * 0.8);
  }
}

// The engine parameters and voice parameters change what is heard.
TEST_F(EngineTest, SettingsShapeTheSpeech) {
  auto voiced = [&](const char* name, const char* text, int param, int value) {
    return SpeakAlone(name, text, param, value).VoicedSeconds();
  };
  EXPECT_GT(voiced("digits", "1000000", TSI_PARAM_NUMBERS, 0), 1.5 * voiced("number", "1000000", TSI_PARAM_NUMBERS, 1));
  EXPECT_GT(voiced("punct", "a, b; c.", TSI_PARAM_PUNCTUATION, 1),
            1.5 * voiced("nopunct", "a, b; c.", TSI_PARAM_PUNCTUATION, 0));
  EXPECT_GT(voiced("slow", "`vs0 Hello there world.", -1, 0), 2 * voiced("fast", "`vs250 Hello there world.", -1, 0));
  EXPECT_LT(SpeakAlone("quiet", "`vv20 Hello there world.").Rms(), SpeakAlone("loud", "`vv100 Hello there world.").Rms() / 3);
}

// Without audio output the marks still come, at synthesis pace, and nothing is recorded.
TEST_F(EngineTest, MarksComeWithoutAudio) {
  Listener l;
  auto e = Make("silent", &l);
  e->SetParam(TSI_PARAM_AUDIO_OUTPUT, 0);
  e->AddText(kSentence);
  e->InsertIndex(5);
  e->Synthesize();
  ASSERT_TRUE(e->Synchronize(30000));
  EXPECT_EQ(l.log.Marks(), std::vector<int32_t>{5});
  e.reset();
  EXPECT_EQ(ReadWav(Path("silent")).samples.size(), 0u);
}

// Bad input is refused with a clear status and loses nothing already queued; text in the Japanese code page
// is spoken when asked for.
TEST_F(EngineTest, RefusesBadTextAndKeepsTheQueue) {
  Listener l;
  auto e = Make("bad", &l);
  EXPECT_FALSE(e->AddText(nullptr));
  EXPECT_EQ(e->ErrorStatus(), TSI_ERR_TEXT);
  e->ClearErrors();
  ASSERT_TRUE(e->InsertIndex(1));
  std::string huge(TSI_MAX_QUEUED_BYTES, 'a');
  EXPECT_FALSE(e->AddText(huge.c_str()));
  EXPECT_EQ(e->ErrorStatus(), TSI_ERR_TEXT);
  ASSERT_TRUE(e->AddText("Still here."));
  ASSERT_TRUE(e->InsertIndex(2));
  ASSERT_TRUE(e->Synthesize());
  ASSERT_TRUE(e->Synchronize(30000));
  EXPECT_EQ(l.log.Marks(), (std::vector<int32_t>{1, 2}));

  e->Shutdown();
  EXPECT_FALSE(e->AddText("late"));
  EXPECT_FALSE(e->Synthesize());
  EXPECT_TRUE(e->ErrorStatus() & TSI_ERR_STATE);

  auto j = Make("japanese", nullptr);
  j->SetParam(TSI_PARAM_LANGUAGE, TSI_LANG_JAPANESE);
  j->SetParam(TSI_PARAM_TEXT_CODE_PAGE, 2);
  ASSERT_TRUE(j->AddText("\x82\xa0\x82\xa2\x82\xa4"));  // a i u in Shift-JIS
  j->Synthesize();
  ASSERT_TRUE(j->Synchronize(30000));
  j.reset();
  EXPECT_GT(ReadWav(Path("japanese")).VoicedSeconds(), 0.2);
}

namespace {

// A synthesiser that prepares stretches ahead, as a plug-in voice does with its analysis: it records what was
// prepared and spoken, and can hold a stretch in the middle of its speech until the test lets it go on.
class PreparingSynth : public tts::Synthesizer {
 public:
  struct Prepared : tts::PreparedSpeech {
    std::string text;
    tts::SpeakWhen when = tts::SpeakWhen::kNext;
  };

  uint32_t SampleRate() const override { return 22050; }
  std::vector<uint32_t> Languages() const override { return {TSI_LANG_ENGLISH_US}; }
  std::string Version() const override { return "preparing"; }
  bool Speak(const tts::SpeechSettings& s, const std::vector<tts::SpeechPiece>& pieces,
             tts::SynthOutput& out) override {
    return SpeakPrepared(s, pieces, out, nullptr);
  }
  std::shared_ptr<tts::PreparedSpeech> Prepare(const tts::SpeechSettings&, const std::vector<tts::SpeechPiece>& pieces,
                                               tts::SpeakWhen when) override {
    auto p = std::make_shared<Prepared>();
    p->text = Text(pieces);
    p->when = when;
    std::lock_guard<std::mutex> lock(mu);
    prepared.push_back(p);
    return p;
  }
  bool SpeakPrepared(const tts::SpeechSettings&, const std::vector<tts::SpeechPiece>& pieces, tts::SynthOutput& out,
                     tts::PreparedSpeech* ahead) override {
    const std::string text = Text(pieces);
    {
      std::unique_lock<std::mutex> lock(mu);
      auto* p = dynamic_cast<Prepared*>(ahead);
      spoken.push_back({text, p ? p->text : std::string("(none)"), prepared.size(), p && p->when == tts::SpeakWhen::kNow});
      cv.notify_all();
      cv.wait(lock, [&] { return !hold; });
    }
    const std::vector<int16_t> block(220, 1000);
    for (int i = 0; i < 10; ++i) {
      if (!out.Audio(block.data(), block.size())) return false;
    }
    return true;
  }

  static std::string Text(const std::vector<tts::SpeechPiece>& pieces) {
    std::string text;
    for (const auto& p : pieces) text += p.text;
    return text;
  }

  struct Spoken {
    std::string text;
    std::string preparedFor;  // the text the stretch's prepared work was made for
    size_t preparedSoFar;     // stretches prepared when it began
    bool now;                 // prepared to be spoken at once
  };
  std::mutex mu;
  std::condition_variable cv;
  bool hold = false;
  std::vector<std::weak_ptr<Prepared>> prepared;
  std::vector<Spoken> spoken;
};

}  // namespace

// Each stretch is prepared before it is spoken, the next one while it is spoken, and is spoken with what was
// prepared for it, in order; only the first of a run is prepared to be spoken at once (the synthesiser may
// start on its first words before the rest is ready). A stop discards the stretch prepared ahead (it is never
// spoken, and what was prepared is let go), and speech queued after the stop is spoken, from its start at once.
TEST_F(EngineTest, StretchesArePreparedAheadAndAStopDiscardsThem) {
  PreparingSynth synth;
  EngineOptions o;
  o.synthesizer = &synth;
  o.audio.output = media::StreamOptions::Output::kFile;
  o.audio.file = Path("ahead");
  o.audio.fast = true;
  auto e = Engine::Create(o);
  ASSERT_TRUE(e);
  // Sentences long enough to be a stretch each.
  std::vector<std::string> sentences;
  for (int k = 0; k < 4; ++k) {
    std::string s;
    while (s.size() < 600) s += "Sentence " + std::to_string(k) + " goes on. ";
    sentences.push_back(s);
    ASSERT_TRUE(e->AddText(s.c_str()));
  }
  ASSERT_TRUE(e->Synthesize());
  ASSERT_TRUE(e->Synchronize(30000));
  {
    std::lock_guard<std::mutex> lock(synth.mu);
    ASSERT_EQ(synth.spoken.size(), sentences.size());
    for (size_t k = 0; k < sentences.size(); ++k) {
      EXPECT_EQ(synth.spoken[k].text, sentences[k]) << k;
      EXPECT_EQ(synth.spoken[k].preparedFor, sentences[k]) << k;
      EXPECT_EQ(synth.spoken[k].preparedSoFar, std::min(k + 2, sentences.size())) << k;
      EXPECT_EQ(synth.spoken[k].now, k == 0) << k;
    }
    synth.spoken.clear();
    synth.prepared.clear();
    synth.hold = true;
  }

  for (const std::string& s : sentences) ASSERT_TRUE(e->AddText(s.c_str()));
  ASSERT_TRUE(e->Synthesize());
  {
    std::unique_lock<std::mutex> lock(synth.mu);
    ASSERT_TRUE(synth.cv.wait_for(lock, std::chrono::seconds(30), [&] { return !synth.spoken.empty(); }));
    ASSERT_EQ(synth.prepared.size(), 2u);  // the stretch spoken and the next
  }
  ASSERT_TRUE(e->Stop());
  {
    std::lock_guard<std::mutex> lock(synth.mu);
    synth.hold = false;
    synth.cv.notify_all();
  }
  ASSERT_TRUE(Eventually([&] {
    std::lock_guard<std::mutex> lock(synth.mu);
    return synth.prepared[0].expired() && synth.prepared[1].expired();
  }));
  ASSERT_TRUE(e->AddText("Done."));
  ASSERT_TRUE(e->Synthesize());
  ASSERT_TRUE(e->Synchronize(30000));
  std::lock_guard<std::mutex> lock(synth.mu);
  ASSERT_EQ(synth.spoken.size(), 2u);
  EXPECT_EQ(synth.spoken[0].text, sentences[0]);
  EXPECT_EQ(synth.spoken[1].text, "Done.");
  EXPECT_TRUE(synth.spoken[1].now);
}
