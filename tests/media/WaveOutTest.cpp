#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "media/wave.h"
#include "win/user.h"
#include "testsupport/Support.h"

namespace {

struct Done {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<UINT> messages;
  std::vector<LPWAVEHDR> headers;
  std::vector<DWORD> flagsSeen;
  DWORD_PTR instance = 0;
};

void CALLBACK OnWave(HWAVEOUT, UINT msg, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR) {
  auto* d = reinterpret_cast<Done*>(instance);
  std::lock_guard<std::mutex> lock(d->mu);
  d->messages.push_back(msg);
  if (msg == WOM_DONE) {
    auto* h = reinterpret_cast<LPWAVEHDR>(p1);
    d->headers.push_back(h);
    d->flagsSeen.push_back(h->dwFlags);
  }
  d->cv.notify_all();
}

bool WaitDone(Done& d, size_t count) {
  std::unique_lock<std::mutex> lock(d.mu);
  return d.cv.wait_for(lock, std::chrono::seconds(20), [&] { return d.headers.size() >= count; });
}

WAVEFORMATEX Mono16(DWORD rate) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 1;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = 16;
  f.nBlockAlign = 2;
  f.nAvgBytesPerSec = rate * 2;
  return f;
}

class WaveOutTest : public testing::Test {
 protected:
  void SetUp() override {
    file_ = zelora::test::TempDir() + "/wave.wav";
    setenv("ZELORA_AUDIO_FILE", file_.c_str(), 1);
    setenv("ZELORA_AUDIO_FAST", "1", 1);
  }
  void TearDown() override {
    unsetenv("ZELORA_AUDIO_FILE");
    unsetenv("ZELORA_AUDIO_FAST");
  }
  std::string file_;
};

}  // namespace

// Buffers play in order, each comes back once as done (flag set before the notification), the data reach
// the sink, and the position counts what was played.
TEST_F(WaveOutTest, BuffersPlayInOrderAndComeBackDone) {
  Done d;
  WAVEFORMATEX fmt = Mono16(8000);
  HWAVEOUT hwo = nullptr;
  ASSERT_EQ(waveOutOpen(&hwo, WAVE_MAPPER, &fmt, reinterpret_cast<DWORD_PTR>(&OnWave),
                        reinterpret_cast<DWORD_PTR>(&d), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  std::vector<int16_t> a(800, 1000), b(400, -1000);
  WAVEHDR ha{}, hb{};
  ha.lpData = reinterpret_cast<LPSTR>(a.data());
  ha.dwBufferLength = static_cast<DWORD>(a.size() * 2);
  hb.lpData = reinterpret_cast<LPSTR>(b.data());
  hb.dwBufferLength = static_cast<DWORD>(b.size() * 2);
  EXPECT_EQ(waveOutWrite(hwo, &ha, sizeof ha), WAVERR_UNPREPARED);
  ASSERT_EQ(waveOutPrepareHeader(hwo, &ha, sizeof ha), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutPrepareHeader(hwo, &hb, sizeof hb), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(hwo, &ha, sizeof ha), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(hwo, &hb, sizeof hb), MMSYSERR_NOERROR);
  ASSERT_TRUE(WaitDone(d, 2));
  {
    std::lock_guard<std::mutex> lock(d.mu);
    EXPECT_EQ(d.messages.front(), static_cast<UINT>(WOM_OPEN));
    EXPECT_EQ(d.headers, (std::vector<LPWAVEHDR>{&ha, &hb}));
    for (DWORD f : d.flagsSeen) EXPECT_EQ(f & (WHDR_DONE | WHDR_INQUEUE), static_cast<DWORD>(WHDR_DONE));
  }
  MMTIME t{};
  t.wType = TIME_SAMPLES;
  ASSERT_EQ(waveOutGetPosition(hwo, &t, sizeof t), MMSYSERR_NOERROR);
  EXPECT_EQ(t.u.sample, 1200u);
  t.wType = TIME_MS;
  ASSERT_EQ(waveOutGetPosition(hwo, &t, sizeof t), MMSYSERR_NOERROR);
  EXPECT_EQ(t.u.ms, 150u);

  EXPECT_EQ(waveOutUnprepareHeader(hwo, &ha, sizeof ha), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutUnprepareHeader(hwo, &hb, sizeof hb), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutClose(hwo), MMSYSERR_NOERROR);
  EXPECT_EQ(d.messages.back(), static_cast<UINT>(WOM_CLOSE));
  EXPECT_EQ(waveOutClose(hwo), MMSYSERR_INVALHANDLE);

  std::ifstream in(file_, std::ios::binary | std::ios::ate);
  EXPECT_EQ(static_cast<size_t>(in.tellg()), 44u + 2400u);
}

// Reset hands every queued buffer back as done at once; Close refuses while buffers are queued.
TEST_F(WaveOutTest, ResetReturnsQueuedBuffersAndCloseWaitsForThem) {
  unsetenv("ZELORA_AUDIO_FAST");  // keep real time, so that the buffers are still queued
  setenv("ZELORA_AUDIO_DEVICE", "none", 1);
  unsetenv("ZELORA_AUDIO_FILE");
  Done d;
  WAVEFORMATEX fmt = Mono16(8000);
  HWAVEOUT hwo = nullptr;
  ASSERT_EQ(waveOutOpen(&hwo, 0, &fmt, reinterpret_cast<DWORD_PTR>(&OnWave), reinterpret_cast<DWORD_PTR>(&d),
                        CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  std::vector<int16_t> longBuffer(8000 * 30);  // 30 s
  WAVEHDR h1{}, h2{};
  for (WAVEHDR* h : {&h1, &h2}) {
    h->lpData = reinterpret_cast<LPSTR>(longBuffer.data());
    h->dwBufferLength = static_cast<DWORD>(longBuffer.size() * 2);
    ASSERT_EQ(waveOutPrepareHeader(hwo, h, sizeof *h), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(hwo, h, sizeof *h), MMSYSERR_NOERROR);
  }
  EXPECT_TRUE(h1.dwFlags & WHDR_INQUEUE);
  EXPECT_EQ(waveOutWrite(hwo, &h1, sizeof h1), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutUnprepareHeader(hwo, &h1, sizeof h1), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutClose(hwo), WAVERR_STILLPLAYING);
  ASSERT_EQ(waveOutReset(hwo), MMSYSERR_NOERROR);
  EXPECT_EQ(d.headers, (std::vector<LPWAVEHDR>{&h1, &h2}));  // delivered before Reset returned
  EXPECT_EQ(h2.dwFlags & (WHDR_DONE | WHDR_INQUEUE), static_cast<DWORD>(WHDR_DONE));
  MMTIME t{};
  t.wType = TIME_BYTES;
  ASSERT_EQ(waveOutGetPosition(hwo, &t, sizeof t), MMSYSERR_NOERROR);
  EXPECT_EQ(t.u.cb, 0u);
  EXPECT_EQ(waveOutClose(hwo), MMSYSERR_NOERROR);
  unsetenv("ZELORA_AUDIO_DEVICE");
}

// Bad handles, formats and arguments are refused with the documented codes; the volume is the process's.
TEST_F(WaveOutTest, RefusesBadArgumentsAndKeepsTheProcessVolume) {
  WAVEFORMATEX fmt = Mono16(22050);
  HWAVEOUT hwo = nullptr;
  EXPECT_EQ(waveOutOpen(&hwo, 5, &fmt, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
  WAVEFORMATEX bad = fmt;
  bad.wBitsPerSample = 24;
  EXPECT_EQ(waveOutOpen(&hwo, 0, &bad, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
  bad = fmt;
  bad.nBlockAlign = 4;
  EXPECT_EQ(waveOutOpen(&hwo, 0, &bad, 0, 0, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);
  EXPECT_EQ(waveOutOpen(nullptr, 0, &fmt, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutOpen(&hwo, 0, &fmt, 0x1234, 0, CALLBACK_WINDOW), MMSYSERR_INVALPARAM);  // not a window
  EXPECT_EQ(waveOutOpen(&hwo, 0, &fmt, 0, 0, CALLBACK_THREAD), MMSYSERR_NOTSUPPORTED);
  EXPECT_EQ(waveOutWrite(reinterpret_cast<HWAVEOUT>(0x1234), nullptr, 0), MMSYSERR_INVALHANDLE);

  ASSERT_EQ(waveOutOpen(&hwo, 0, &fmt, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutWrite(hwo, nullptr, sizeof(WAVEHDR)), MMSYSERR_INVALPARAM);
  WAVEOUTCAPS caps{};
  EXPECT_EQ(waveOutGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_TRUE(caps.dwSupport & WAVECAPS_VOLUME);
  EXPECT_EQ(waveOutGetNumDevs(), 1u);

  DWORD vol = 0;
  EXPECT_EQ(waveOutSetVolume(hwo, 0x80004000), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutGetVolume(nullptr, &vol), MMSYSERR_NOERROR);
  EXPECT_EQ(vol, 0x80004000u);
  EXPECT_EQ(waveOutGetVolume(hwo, nullptr), MMSYSERR_INVALPARAM);
  EXPECT_EQ(waveOutSetVolume(reinterpret_cast<HWAVEOUT>(0x1234), 0), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveOutSetVolume(nullptr, 0xFFFFFFFF), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(hwo), MMSYSERR_NOERROR);

  char text[16];
  EXPECT_EQ(waveOutGetErrorText(WAVERR_STILLPLAYING, text, sizeof text), MMSYSERR_NOERROR);
  EXPECT_EQ(strlen(text), sizeof text - 1);
  EXPECT_EQ(waveOutGetErrorText(999, text, sizeof text), MMSYSERR_BADERRNUM);
}

// The engine's direct player: a hidden window gets MM_WOM_OPEN, MM_WOM_DONE (the handle and the header) and
// MM_WOM_CLOSE in its procedure, and unprepares and closes the device from there; a second playback at
// another rate opens it again.
namespace {

struct WindowPlayer {
  std::vector<UINT> messages;
  HWAVEOUT device = nullptr;
  LPWAVEHDR doneHeader = nullptr;
  bool closed = false;
};
WindowPlayer gPlayer;

LRESULT CALLBACK PlayerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == MM_WOM_OPEN || msg == MM_WOM_DONE || msg == MM_WOM_CLOSE) {
    gPlayer.messages.push_back(msg);
    EXPECT_EQ(reinterpret_cast<HWAVEOUT>(wParam), gPlayer.device);
  }
  if (msg == MM_WOM_DONE) {
    gPlayer.doneHeader = reinterpret_cast<LPWAVEHDR>(lParam);
    EXPECT_EQ(waveOutUnprepareHeader(gPlayer.device, gPlayer.doneHeader, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(gPlayer.device), MMSYSERR_NOERROR);
    gPlayer.closed = true;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

TEST_F(WaveOutTest, WindowCallbackClosesFromItsProcedure) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlayerProc;
  wc.lpszClassName = "WavePlayerTestClass";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND hwnd = CreateWindowExA(0, "WavePlayerTestClass", "Play", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  for (DWORD rate : {16000u, 22050u}) {
    gPlayer = WindowPlayer{};
    WAVEFORMATEX fmt = Mono16(rate);
    ASSERT_EQ(waveOutOpen(&gPlayer.device, WAVE_MAPPER, &fmt, reinterpret_cast<DWORD_PTR>(hwnd), 0, CALLBACK_WINDOW),
              MMSYSERR_NOERROR);
    std::vector<int16_t> samples(rate / 10, 500);
    WAVEHDR h{};
    h.lpData = reinterpret_cast<LPSTR>(samples.data());
    h.dwBufferLength = static_cast<DWORD>(samples.size() * 2);
    ASSERT_EQ(waveOutPrepareHeader(gPlayer.device, &h, sizeof h), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(gPlayer.device, &h, sizeof h), MMSYSERR_NOERROR);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    MSG msg;
    while (gPlayer.messages.size() < 3 && std::chrono::steady_clock::now() < end) {
      if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&msg);
      } else {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
      }
    }
    EXPECT_EQ(gPlayer.messages, (std::vector<UINT>{MM_WOM_OPEN, MM_WOM_DONE, MM_WOM_CLOSE})) << rate;
    EXPECT_EQ(gPlayer.doneHeader, &h);
    EXPECT_TRUE(gPlayer.closed);
    EXPECT_FALSE(h.dwFlags & WHDR_PREPARED);
  }
  std::ifstream in(file_, std::ios::binary | std::ios::ate);
  EXPECT_EQ(static_cast<size_t>(in.tellg()), 44u + 22050u / 10 * 2);  // the second playback's recording
  DestroyWindow(hwnd);
}
