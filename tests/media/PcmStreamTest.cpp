#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/Clock.h"
#include "media/PcmStream.h"
#include "testsupport/Support.h"

using namespace zelora::media;

namespace {

// Collects cue cookies as the stream reports them.
class CueLog {
 public:
  PcmStream::CueHandler Handler() {
    return [this](uint64_t cookie) {
      std::lock_guard<std::mutex> lock(mu_);
      cookies_.push_back(cookie);
      cv_.notify_all();
    };
  }
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return cookies_.size() >= count; });
  }
  std::vector<uint64_t> Cookies() {
    std::lock_guard<std::mutex> lock(mu_);
    return cookies_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<uint64_t> cookies_;
};

// Waits (generously) for the stream's own thread to get somewhere; the audio clock is not involved.
template <class Pred>
bool Eventually(Pred pred) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::vector<int16_t> Ramp(size_t n, int16_t start = 0) {
  std::vector<int16_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<int16_t>(start + static_cast<int16_t>(i % 1000));
  return v;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

StreamOptions FileOptions(const std::string& path, bool fast, Clock* clock = nullptr) {
  StreamOptions o;
  o.output = StreamOptions::Output::kFile;
  o.file = path;
  o.fast = fast;
  o.clock = clock;
  return o;
}

}  // namespace

// Fast mode into a WAV file: the data lands unchanged behind a valid header, cues come back in order once
// everything before them is written, and the header is valid while the stream is still open.
TEST(PcmStream, FastWavFileHoldsExactlyWhatWasWritten) {
  const std::string path = zelora::test::TempDir() + "/out.wav";
  CueLog cues;
  PcmFormat fmt{16000, 1, 16};
  auto stream = PcmStream::Open(fmt, FileOptions(path, true), cues.Handler());
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->Kind(), SinkKind::kFile);
  auto a = Ramp(1000), b = Ramp(500, 7);
  stream->Cue(1);
  EXPECT_EQ(stream->Write(a.data(), a.size() * 2), 1000u);
  stream->Cue(2);
  EXPECT_EQ(stream->Write(b.data(), b.size() * 2 + 1), 1500u);  // a stray byte is not a frame
  stream->Cue(3);
  ASSERT_TRUE(cues.WaitFor(3));
  EXPECT_EQ(cues.Cookies(), (std::vector<uint64_t>{1, 2, 3}));
  ASSERT_TRUE(stream->Drain(20000));
  EXPECT_FALSE(stream->Busy());
  EXPECT_EQ(stream->PlayedFrames(), 1500u);

  auto bytes = ReadFile(path);  // still open: the header is already right
  ASSERT_EQ(bytes.size(), 44u + 3000u);
  EXPECT_EQ(memcmp(bytes.data(), "RIFF", 4), 0);
  EXPECT_EQ(Le32(bytes, 4), 36u + 3000u);
  EXPECT_EQ(memcmp(bytes.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(Le32(bytes, 24), 16000u);
  EXPECT_EQ(Le32(bytes, 40), 3000u);
  EXPECT_EQ(memcmp(bytes.data() + 44, a.data(), 2000), 0);
  EXPECT_EQ(memcmp(bytes.data() + 44 + 2000, b.data(), 1000), 0);
}

// A child holds a stream on args[0] until args[1] exists.
ZELORA_CHILD(HoldWavFile) {
  auto stream = PcmStream::Open(PcmFormat{22050, 1, 16}, FileOptions(args[0], true));
  if (!stream) return 1;
  std::ofstream(args[0] + ".ready") << "1";
  return Eventually([&] { return std::ifstream(args[1]).good(); }) ? 0 : 2;
}

// A file that another process records into is not taken over: this stream writes the next name.
TEST(PcmStream, FileInUseByAnotherProcessIsLeftAlone) {
  const std::string dir = zelora::test::TempDir();
  const std::string path = dir + "/shared.wav";
  pid_t child = zelora::test::SpawnChild("HoldWavFile", {path, dir + "/release"});
  ASSERT_TRUE(Eventually([&] { return std::ifstream(path + ".ready").good(); }));
  auto mine = PcmStream::Open(PcmFormat{22050, 1, 16}, FileOptions(path, true));
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->Target(), dir + "/shared-2.wav");
  std::ofstream(dir + "/release") << "1";
  EXPECT_EQ(zelora::test::WaitChild(child), 0);
}

// A child writes args[1] frames to args[0] in blocks of seven, as a synthesiser hands them over, says so in
// "<args[0]>.ready" and then waits to be killed, asking the stream nothing.
ZELORA_CHILD(WriteTinyBlocks) {
  auto stream = PcmStream::Open(PcmFormat{22050, 1, 16}, FileOptions(args[0], true));
  if (!stream) return 1;
  const auto ramp = Ramp(std::stoul(args[1]));
  for (size_t at = 0; at < ramp.size(); at += 7) {
    stream->Write(ramp.data() + at, std::min<size_t>(7, ramp.size() - at) * 2);
  }
  std::ofstream(args[0] + ".ready") << "1";
  std::this_thread::sleep_for(std::chrono::seconds(60));
  return 2;
}

// A recording made of many tiny blocks is written out in pieces, soon enough for another program watching the
// file, and a program killed meanwhile leaves a whole WAV file: its header's sizes match what the file holds.
TEST(PcmStream, RecordingOfTinyBlocksReachesTheFileAndSurvivesAKill) {
  const std::string path = zelora::test::TempDir() + "/tiny.wav";
  const size_t frames = 21000;
  pid_t child = zelora::test::SpawnChild("WriteTinyBlocks", {path, std::to_string(frames)});
  ASSERT_TRUE(Eventually([&] { return std::ifstream(path + ".ready").good(); }));
  EXPECT_TRUE(Eventually([&] {
    const auto b = ReadFile(path);
    return b.size() == 44 + 2 * frames && Le32(b, 40) == 2 * frames;
  }));
  kill(child, SIGKILL);
  EXPECT_EQ(zelora::test::WaitChild(child), 128 + SIGKILL);
  const auto bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 44 + 2 * frames);
  EXPECT_EQ(Le32(bytes, 4), 36 + 2 * frames);
  EXPECT_EQ(Le32(bytes, 40), 2 * frames);
  const auto ramp = Ramp(frames);
  EXPECT_EQ(memcmp(bytes.data() + 44, ramp.data(), 2 * frames), 0);
}

// Two streams open at once never share a file: the second writes "<name>-2.wav"; once both are closed the
// plain name is free again.
TEST(PcmStream, ConcurrentFileStreamsGetNumberedNames) {
  const std::string dir = zelora::test::TempDir();
  PcmFormat fmt{22050, 1, 16};
  auto first = PcmStream::Open(fmt, FileOptions(dir + "/speech.wav", true));
  auto second = PcmStream::Open(fmt, FileOptions(dir + "/speech.wav", true));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Target(), dir + "/speech.wav");
  EXPECT_EQ(second->Target(), dir + "/speech-2.wav");
  first.reset();
  second.reset();
  auto again = PcmStream::Open(fmt, FileOptions(dir + "/speech.wav", true));
  EXPECT_EQ(again->Target(), dir + "/speech.wav");

  EXPECT_FALSE(PcmStream::Open(fmt, FileOptions(dir + "/no/such/folder/x.wav", true)));
  EXPECT_FALSE(PcmStream::Open(PcmFormat{22050, 3, 16}, FileOptions(dir + "/bad.wav", true)));
}

// Without fast mode the null and file sinks keep time by their clock: audio is heard only as the clock
// moves, a cue fires when the audio before it has been heard, and Reset silences at once, drops the cues not
// reached and leaves in the file only what was heard.
TEST(PcmStream, PacedSinkKeepsTimeByTheClockAndResetSilencesAtOnce) {
  ManualClock clock;
  CueLog cues;
  const std::string path = zelora::test::TempDir() + "/paced.wav";
  PcmFormat fmt{10000, 1, 16};
  auto stream = PcmStream::Open(fmt, FileOptions(path, false, &clock), cues.Handler());
  ASSERT_TRUE(stream);

  auto half = Ramp(5000);  // 0.5 s
  for (uint64_t cue = 1; cue <= 3; ++cue) {
    stream->Write(half.data(), half.size() * 2);
    stream->Cue(cue);
  }
  ASSERT_TRUE(Eventually([&] { return stream->DeliveredFrames() == 15000; }));
  EXPECT_EQ(stream->PlayedFrames(), 0u);

  clock.AdvanceMillis(400);
  EXPECT_EQ(stream->PlayedFrames(), 4000u);
  clock.AdvanceMillis(200);
  ASSERT_TRUE(cues.WaitFor(1));
  EXPECT_EQ(cues.Cookies(), std::vector<uint64_t>{1});
  EXPECT_TRUE(stream->Busy());

  stream->Reset();
  EXPECT_FALSE(stream->Busy());
  EXPECT_EQ(stream->PlayedFrames(), 15000u);
  EXPECT_EQ(Le32(ReadFile(path), 40), 6000u * 2);  // 600 ms were heard

  // Audio written after the reset plays on; the dropped cues never come.
  stream->Write(half.data(), 2000);
  stream->Cue(4);
  ASSERT_TRUE(Eventually([&] { return stream->DeliveredFrames() == 16000; }));
  clock.AdvanceMillis(100);
  ASSERT_TRUE(cues.WaitFor(2));
  EXPECT_EQ(cues.Cookies(), (std::vector<uint64_t>{1, 4}));
  EXPECT_EQ(Le32(ReadFile(path), 40), 7000u * 2);
}

// Pause holds the audio and its cues until Resume, by the clock.
TEST(PcmStream, PauseHoldsTheAudio) {
  ManualClock clock;
  CueLog cues;
  StreamOptions o;
  o.output = StreamOptions::Output::kNull;
  o.clock = &clock;
  auto stream = PcmStream::Open(PcmFormat{1000, 1, 16}, o, cues.Handler());
  auto tenth = Ramp(100);  // 100 ms
  stream->Write(tenth.data(), tenth.size() * 2);
  stream->Cue(1);
  ASSERT_TRUE(Eventually([&] { return stream->DeliveredFrames() == 100; }));
  stream->Pause();
  clock.AdvanceMillis(1000);
  EXPECT_EQ(stream->PlayedFrames(), 0u);
  EXPECT_TRUE(cues.Cookies().empty());
  stream->Resume();
  clock.AdvanceMillis(150);
  ASSERT_TRUE(cues.WaitFor(1));
  EXPECT_EQ(stream->PlayedFrames(), 100u);
}

// The stream's and the process's volumes scale what reaches the sink.
TEST(PcmStream, VolumeScalesSamples) {
  const std::string path = zelora::test::TempDir() + "/vol.wav";
  auto stream = PcmStream::Open(PcmFormat{8000, 2, 16}, FileOptions(path, true));
  stream->SetVolume(0xFFFF, 0);
  PcmStream::SetProcessVolume(0x8000, 0xFFFF);
  int16_t frames[4] = {20000, 20000, -20000, -20000};
  stream->Write(frames, sizeof frames);
  ASSERT_TRUE(stream->Drain(20000));
  PcmStream::SetProcessVolume(0xFFFF, 0xFFFF);
  auto bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 44u + sizeof frames);
  int16_t out[4];
  memcpy(out, bytes.data() + 44, sizeof out);
  EXPECT_NEAR(out[0], 10000, 2);
  EXPECT_EQ(out[1], 0);
  EXPECT_NEAR(out[2], -10000, 2);
  EXPECT_EQ(out[3], 0);
}

// ZELORA_AUDIO_STAMP: the first block that is not silence stamps its time, once; silence before it stamps nothing,
// 8-bit silence being 0x80; and without the variable no file appears.
TEST(PcmStream, AudioStampMarksTheFirstAudibleBlockOnce) {
  const std::string dir = zelora::test::TempDir("stamp");
  const std::string stamp = dir + "/stamp";
  auto readStamp = [&] {
    std::ifstream in(stamp);
    double seconds = -1;
    in >> seconds;
    return seconds;
  };
  auto monotonic = [] {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  };
  StreamOptions options;
  options.output = StreamOptions::Output::kNull;
  options.fast = true;

  setenv("ZELORA_AUDIO_STAMP", stamp.c_str(), 1);
  auto wide = PcmStream::Open(PcmFormat{}, options);
  auto narrow = PcmStream::Open(PcmFormat{8000, 1, 8}, options);
  unsetenv("ZELORA_AUDIO_STAMP");
  auto unstamped = PcmStream::Open(PcmFormat{}, options);
  ASSERT_TRUE(wide && narrow && unstamped);

  const std::vector<int16_t> silence(512, 0);
  const std::vector<uint8_t> narrowSilence(512, 0x80);
  wide->Write(silence.data(), silence.size() * 2);
  narrow->Write(narrowSilence.data(), narrowSilence.size());
  unstamped->Write(Ramp(512, 1).data(), 1024);
  EXPECT_EQ(readStamp(), -1) << "silence and an unstamped stream write nothing";

  const double before = monotonic();
  std::vector<int16_t> audible(512, 0);
  audible[300] = -1;
  wide->Write(audible.data(), audible.size() * 2);
  const double first = readStamp();
  EXPECT_GE(first, before - 0.001);
  EXPECT_LE(first, monotonic() + 0.001);

  std::remove(stamp.c_str());
  wide->Write(audible.data(), audible.size() * 2);
  EXPECT_EQ(readStamp(), -1) << "the stamp is written once";
  std::vector<uint8_t> narrowAudible(narrowSilence);
  narrowAudible[7] = 0x81;
  narrow->Write(narrowAudible.data(), narrowAudible.size());
  EXPECT_GT(readStamp(), first) << "each stream stamps its own first audible block";
}

// ZELORA_SOUND_TRACE: one line per change from silence to sound. Audible blocks queued behind sound add none,
// silent blocks add none, and the stream turns silent again once all it was given has been heard or after Reset.
// A stream opened with a trace of its own writes its changes there as well, and only its own.
TEST(PcmStream, SoundTraceMarksEachChangeFromSilenceToSound) {
  const std::string dir = zelora::test::TempDir("trace");
  const std::string trace = dir + "/trace", ownTrace = dir + "/own";
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    std::vector<double> times;
    for (double t; in >> t;) times.push_back(t);
    return times;
  };
  auto lines = [&] { return read(trace); };
  ManualClock clock;
  StreamOptions options;
  options.output = StreamOptions::Output::kNull;
  options.clock = &clock;
  StreamOptions ownOptions = options;
  ownOptions.ownTrace = ownTrace;
  setenv("ZELORA_SOUND_TRACE", trace.c_str(), 1);
  auto stream = PcmStream::Open(PcmFormat{10000, 1, 16}, options);
  auto other = PcmStream::Open(PcmFormat{8000, 1, 8}, options);
  auto own = PcmStream::Open(PcmFormat{10000, 1, 16}, ownOptions);
  unsetenv("ZELORA_SOUND_TRACE");
  ASSERT_TRUE(stream && other && own);

  const std::vector<int16_t> silence(1000, 0);
  const auto sound = Ramp(1000, 1);  // 0.1 s each
  struct Step {
    const char* what;
    std::function<void()> act;
    size_t lines;
  };
  const Step steps[] = {
      {"silence only", [&] { stream->Write(silence.data(), 2000); }, 0},
      {"first sound", [&] { stream->Write(sound.data(), 2000); }, 1},
      {"sound queued behind sound", [&] { stream->Write(sound.data(), 2000); }, 1},
      {"silence behind sound", [&] { stream->Write(silence.data(), 2000); }, 1},
      {"all heard, then sound", [&] {
         ASSERT_TRUE(Eventually([&] { return stream->DeliveredFrames() == stream->WrittenFrames(); }));
         clock.AdvanceMillis(1000);
         ASSERT_TRUE(Eventually([&] { return !stream->Busy(); }));
         stream->Write(sound.data(), 2000);
       }, 2},
      {"reset, then sound", [&] {
         stream->Reset();
         stream->Write(sound.data(), 2000);
       }, 3},
      {"a second stream's own change", [&] {
         std::vector<uint8_t> narrow(800, 0x80);
         narrow[5] = 0x7F;
         other->Write(narrow.data(), narrow.size());
       }, 4},
      {"the change of a stream with its own trace", [&] { own->Write(sound.data(), 2000); }, 5},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(lines().size(), step.lines) << step.what;
  }
  const auto ownTimes = read(ownTrace);
  ASSERT_EQ(ownTimes.size(), 1u) << "the own trace holds that stream's change alone";
  const auto times = lines();
  for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i], times[i - 1]);
}
