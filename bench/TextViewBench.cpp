// The text view on the 1 MB ordinary page, loaded by the real browser control into the component and collected
// whole by the page reader, offscreen. Goals:
// - BM_SetLines1MB: the page's collected lines shown by SetLines in under 200 ms;
// - BM_FollowPosition: following the reading position word by word, under 50 us a move; its peer
//   BM_FollowPositionSettingReads makes only the setting reads of a move (highlighting, reading mode, word
//   delimiters), so that the move without them is the difference;
// - BM_KeyToTalk: WM_KEYDOWN Right in reading mode 0, posted to the view through the layer's queue, reaches the
//   speech-output library's talk in under 50 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchComponent.h"
#include "BenchPages.h"
#include "TemporaryStation.h"

#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/TextView.h"
#include "dax/com/CoDaxBrowser.h"
#include "html/browser.h"
#include "speech_services/lines/LineRecord.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechManager.h"
#include "testsupport/FakeVekpch.h"
#include "win/user.h"
#include "testsupport/QuietPorts.h"

// After the component's headers: Qt's keywords are macros.
#include <QApplication>

namespace {

using zelora::com::ComPtr;

// The frame lends the settings to the view.
class BenchFrame : public zelora::reader_tools::QuietFrame {
 public:
  CSettings* settings = nullptr;
  ReaderParts GetReaderParts() override {
    ReaderParts parts;
    parts.settings = settings;
    return parts;
  }
};

// The text-view port keeps every collected line.
class CollectingTextView : public zelora::reader_tools::QuietTextView {
 public:
  CLineList lines;
  void Render(CLineList* batch) override { lines.Append(batch); }
};

struct Page {
  std::filesystem::path file = std::filesystem::temp_directory_path() / "zelora-textviewbench-page.html";
  ComPtr<IWebBrowser2> control;
  ComPtr<IDaxBrowser> dax;
  CSettings settings;
  BenchFrame frame;
  zelora::reader_tools::QuietGraphicsView graphics;
  CollectingTextView collected;
  CLineCursor cursor;
  CAnnouncer announcer;
  std::unique_ptr<CPageReader> reader;
  CWnd host;
  CTextView* view = nullptr;

  bool Load() {
    if (!zelora::bench::MakeControlAndComponent(file, control, dax)) return false;
    collected.settings = &settings;
    collected.browser = dax.Get();
    cursor.SetTextView(&collected);
    reader = std::make_unique<CPageReader>(&frame, &graphics, &collected, &announcer, &settings, &cursor, dax.Get());
    const std::string path = file.string();
    zelora::com::ComVariant url(u"file://" + std::u16string(path.begin(), path.end()));
    control->Navigate2(&url, nullptr, nullptr, nullptr, nullptr);
    if (!zelora::html::WaitForBrowser(control.Get(), 60000)) return false;
    if (reader->CollectAllForSelectAll() != 0) return false;
    for (int i = 0; i < 100000; ++i) {
      dax->Run();
      VARIANT_BOOL busy = VARIANT_FALSE;
      if (FAILED(dax->IsWorkInProgress(&busy)) || !busy) break;
    }
    if (collected.lines.GetCount() == 0) return false;
    settings.SetBool(BoolSetting::kHighlighting, 1);
    settings.SetInt(IntSetting::kReadingMode, 0);
    frame.settings = &settings;
    host.CreateEx(0, AfxRegisterWndClass(0), "Text", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 820, 620, nullptr,
                  nullptr);
    view = new CTextView;
    view->AttachFrame(&frame);
    if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &host, AFX_IDW_PANE_FIRST))
      return false;
    static_cast<CView*>(view)->OnInitialUpdate();
    return true;
  }
  ~Page() {
    if (host.m_hWnd) host.DestroyWindow();
    reader.reset();
    dax = nullptr;
    control = nullptr;
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
};

Page* gPage = nullptr;

Page* ThePage(benchmark::State& state) {
  if (!gPage) {
    gPage = new Page;  // shared by both benchmarks, freed at the end
    if (!gPage->Load()) state.SkipWithError("the page did not load");
  }
  return gPage;
}

void BM_SetLines1MB(benchmark::State& state) {
  Page* page = ThePage(state);
  if (!page->view) return;
  for (auto _ : state) page->view->SetLines(&page->collected.lines);
  state.counters["lines"] = page->collected.lines.GetCount();
  state.counters["bytes"] = page->view->GetShownText().GetLength();
}
BENCHMARK(BM_SetLines1MB)->Unit(benchmark::kMillisecond);

void BM_FollowPosition(benchmark::State& state) {
  Page* page = ThePage(state);
  if (!page->view) return;
  page->view->SetLines(&page->collected.lines);
  // Every word start of every line, in reading order.
  std::vector<CNodePosition> positions;
  CLineList& lines = page->collected.lines;
  for (int i = 0; i < lines.GetCount(); ++i) {
    auto* line = dynamic_cast<CPacketLine*>(lines.GetAt(i));
    if (!line || !line->Packet()) continue;
    IDispatch* node = nullptr;
    line->Packet()->get_Node(&node);
    const std::string& text = line->GetText();
    for (size_t p = 0; p < text.size(); ++p)
      if (text[p] != ' ' && (p == 0 || text[p - 1] == ' ')) positions.emplace_back(node, static_cast<int>(p), 0, 0);
    if (node) node->Release();
  }
  if (positions.empty()) {
    state.SkipWithError("no positions");
    return;
  }
  size_t at = 0;
  for (auto _ : state) {
    page->view->SetPosition(positions[at]);
    if (++at == positions.size()) at = 0;
  }
  state.counters["positions"] = static_cast<double>(positions.size());
}
BENCHMARK(BM_FollowPosition)->Unit(benchmark::kMicrosecond);

void BM_FollowPositionSettingReads(benchmark::State& state) {
  Page* page = ThePage(state);
  if (!page->view) return;
  for (auto _ : state) {
    benchmark::DoNotOptimize(page->settings.GetBool(BoolSetting::kHighlighting));
    benchmark::DoNotOptimize(page->settings.GetInt(IntSetting::kReadingMode));
    benchmark::DoNotOptimize(page->settings.GetString(StringSetting::kWordDelimiters));
  }
}
BENCHMARK(BM_FollowPositionSettingReads)->Unit(benchmark::kMicrosecond);

// ---- Keys ----

bool TalkRecorded() {
  for (const std::string& call : zelora::test::Vek().Take())
    if (call == "talk") return true;
  return false;
}

// The frame lends the view every part a key needs: the reader, the cursor and the real speech output manager.
class KeyFrame : public zelora::reader_tools::QuietFrame {
 public:
  ReaderParts parts;
  ReaderParts GetReaderParts() override { return parts; }
};

// The page, the component, the reader and the speech output manager over the recording stand-in of the
// speech-output library, wired as the main frame wires them, with a text view taking the keys.
struct Keyed {
  std::filesystem::path file = std::filesystem::temp_directory_path() / "zelora-textviewbench-keys.html";
  ComPtr<IWebBrowser2> control;
  ComPtr<IDaxBrowser> dax;
  CSettings settings;
  KeyFrame frame;
  zelora::reader_tools::QuietGraphicsView graphics;
  CLineCursor cursor;
  CAnnouncer announcer;
  std::unique_ptr<CSpeechManager> speech;
  std::unique_ptr<CPageReader> reader;
  CWnd host;
  CTextView* view = nullptr;

  bool Load() {
    if (!zelora::bench::MakeControlAndComponent(file, control, dax)) return false;
    settings.SetInt(IntSetting::kReadingMode, 0);
    host.CreateEx(0, AfxRegisterWndClass(0), "Keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 820, 620, nullptr,
                  nullptr);
    view = new CTextView;
    view->AttachFrame(&frame);
    if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &host, AFX_IDW_PANE_FIRST))
      return false;
    speech = std::make_unique<CSpeechManager>(&settings, &cursor);
    cursor.SetTextView(view);
    cursor.AddObserver(speech.get());
    announcer.AddStatusOutput(speech.get());
    reader = std::make_unique<CPageReader>(&frame, &graphics, view, &announcer, &settings, &cursor, dax.Get());
    reader->SetSpeechManager(speech.get());
    frame.parts = ReaderParts{&settings, dax.Get(), reader.get(), &cursor, &announcer, speech.get(), &graphics,
                              nullptr};
    return zelora::bench::NavigateToFile(control.Get(), file);
  }
  ~Keyed() {
    cursor.SetTextView(nullptr);
    if (host.m_hWnd) host.DestroyWindow();
    reader.reset();
    speech.reset();
    dax = nullptr;
    control = nullptr;
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
};

// WM_KEYDOWN Right in reading mode 0, posted to the view through the layer's queue, until the library's talk.
void BM_KeyToTalk(benchmark::State& state) {
  Keyed k;
  if (!k.Load()) {
    state.SkipWithError("the page did not load");
    return;
  }
  k.dax->ResetPOR(DAXNAV_FIRST);
  const LPARAM down = 0x014D0001, up = static_cast<LPARAM>(0xC14D0001u);  // the main keyboard's Right
  for (auto _ : state) {
    zelora::test::Vek().Take();
    k.view->PostMessage(WM_KEYDOWN, VK_RIGHT, down);
    bool talked = false;
    for (int i = 0; i < 1000 && !talked; ++i) {
      int code = 0;
      zelora::win::user::ProcessPendingMessages(50, &code);
      talked = TalkRecorded();
    }
    if (!talked) {
      state.SkipWithError("the key was not spoken");
      break;
    }
    state.PauseTiming();
    k.view->PostMessage(WM_KEYUP, VK_RIGHT, up);
    int code = 0;
    zelora::win::user::ProcessPendingMessages(50, &code);
    k.reader->ResetRepeat();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_KeyToTalk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  static int qtArgc = 1;
  static char name[] = "TextViewBench";
  static char* qtArgv[] = {name, nullptr};
  QApplication app(qtArgc, qtArgv);
  const int result = RunInTemporaryStation(argc, argv);
  delete gPage;
  return result;
}
