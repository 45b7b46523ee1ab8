// The page reader on the 1 MB ordinary page, loaded by the real browser control into the component, with the real
// speech output manager over the recording stand-in of the speech-output library. Goals:
// - BM_JumpToTalk: a jump to the next item reaches the library's talk in under 20 ms;
// - BM_PlayToFirstTalk: reading from the top (PlayFrom, then Run as the run timer would) reaches the first talk
//   in under 50 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchComponent.h"
#include "BenchPages.h"
#include "TemporaryStation.h"

#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "dax/com/CoDaxBrowser.h"
#include "html/browser.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechManager.h"
#include "testsupport/FakeVekpch.h"
#include "testsupport/QuietPorts.h"

namespace {

using zelora::com::ComPtr;

bool Talked() {
  for (const std::string& call : zelora::test::Vek().Take())
    if (call == "talk") return true;
  return false;
}

// The page, the component and the reader wired as the main frame wires them.
struct Reading {
  std::filesystem::path file = std::filesystem::temp_directory_path() / "zelora-readerbench-page.html";
  ComPtr<IWebBrowser2> control;
  ComPtr<IDaxBrowser> dax;
  CSettings settings;
  zelora::reader_tools::QuietFrame frame;
  zelora::reader_tools::QuietGraphicsView view;
  zelora::reader_tools::QuietTextView textView;
  CLineCursor cursor;
  CAnnouncer announcer;
  std::unique_ptr<CSpeechManager> speech;
  std::unique_ptr<CPageReader> reader;

  bool Load() {
    if (!zelora::bench::MakeControlAndComponent(file, control, dax)) return false;
    textView.settings = &settings;
    textView.browser = dax.Get();
    speech = std::make_unique<CSpeechManager>(&settings, &cursor);
    cursor.SetTextView(&textView);
    cursor.AddObserver(speech.get());
    announcer.AddStatusOutput(speech.get());
    reader = std::make_unique<CPageReader>(&frame, &view, &textView, &announcer, &settings, &cursor, dax.Get());
    reader->SetSpeechManager(speech.get());
    return zelora::bench::NavigateToFile(control.Get(), file);
  }
  ~Reading() {
    reader.reset();
    speech.reset();
    dax = nullptr;
    control = nullptr;
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
};

void BM_PlayToFirstTalk(benchmark::State& state) {
  Reading r;
  if (!r.Load()) {
    state.SkipWithError("the page did not load");
    return;
  }
  for (auto _ : state) {
    r.dax->ResetPOR(DAXNAV_FIRST);
    r.cursor.ResetPositions();
    zelora::test::Vek().Take();
    r.reader->PlayFrom(PLAY_FROM_CURSOR, true);
    for (int i = 0; i < 1000 && !Talked(); ++i) {
      r.view.timerSet = false;
      r.reader->Run();
    }
    state.PauseTiming();
    r.cursor.Stop();
    r.dax->Run();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlayToFirstTalk)->Unit(benchmark::kMillisecond);

void BM_JumpToTalk(benchmark::State& state) {
  Reading r;
  if (!r.Load()) {
    state.SkipWithError("the page did not load");
    return;
  }
  r.dax->ResetPOR(DAXNAV_FIRST);
  for (auto _ : state) {
    zelora::test::Vek().Take();
    r.reader->Jump(DAXNAV_NEXT, DAXUNIT_ITEM);
    if (!Talked()) {
      state.SkipWithError("the jump was not spoken");
      break;
    }
    state.PauseTiming();
    r.reader->ResetRepeat();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_JumpToTalk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunInTemporaryStation(argc, argv); }
