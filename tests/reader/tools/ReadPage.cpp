// read-page <page> [--then "<commands>"]: loads a page through the real browser control and the component,
// wires the speech output manager, the reading cursor, the announcer and the page reader as the main frame does,
// reads the page from the top as on a page load, and prints what the outputs get:
//   pos <line> <offset> <word>   for each reading position the cursor's observers are given,
//   say <channel> <text>         for each announcement (channel speak, status or show); one made while the page
//                                is read is printed when the reading has ended, as it is heard.
// It ends once reading has ended and the last mark has come back. The commands, separated by ';', run after the
// reading: "jump next link" (also previous/first/last/current with item, link, heading, table, form, block),
// "whereami", "summary". With ZELORA_AUDIO_FILE set the speech goes to that WAV file. The program folder (texts,
// sounds, the speech runtime) is the build's unless ZELORA_PROGRAM_DIR names another; the station must have the
// runtime installed (tts/tsisetup).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "com/runtime.h"
#include "dax/com/OrvDaxLib.h"
#include "html/browser.h"
#include "speech_services/lines/LineListHold.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechManager.h"
#include "testsupport/QuietPorts.h"

namespace {

using Clock = std::chrono::steady_clock;

// Prints each position it is given as line index, byte offset and the word that starts there.
// The list it is given stays the cursor's: it holds it until the cursor lets it go, and an appended batch is the
// cursor's list's already.
class PositionPrinter : public ILineListOutput {
 public:
  void SetLines(CLineList* lines) override { lines_.Set(lines); }
  void AppendLines(CLineList*) override {}
  void ReleaseLines(CLineList* lines) override { lines_.Release(lines); }
  void Stop() override {}
  void SetPosition(CNodePosition position) override {
    IDispatch* node = position.GetNode();
    CLineList* lines = lines_.Get();
    const int line = lines && node ? lines->FindPacket(node, 0) : -1;
    if (node) node->Release();
    std::string word;
    if (const CLineRecord* r = line >= 0 ? lines->GetAt(line) : nullptr) {
      const std::string& text = r->GetText();
      size_t at = static_cast<size_t>(std::max(position.GetOffset(), 0));
      while (at < text.size() && text[at] != ' ') word += text[at++];
    }
    printf("pos %d %d %s\n", line, position.GetOffset(), word.c_str());
    fflush(stdout);
  }

 private:
  CLineListHold lines_;
};

// Prints each announcement of one channel. While the page is being read, an announcement is heard after the text
// the speech still has before it ("End of page." comes as the last lines are collected): it is printed once the
// reading has ended, as it is heard.
class SayPrinter : public ILineListOutput {
 public:
  explicit SayPrinter(const char* channel) : channel_(channel) {}
  void SetLines(CLineList* lines) override {
    for (int i = 0; lines && i < lines->GetCount(); ++i) {
      std::string line = std::string("say ") + channel_ + " " + lines->GetAt(i)->GetText();
      if (holding_)
        held_.push_back(std::move(line));
      else
        printf("%s\n", line.c_str());
    }
    fflush(stdout);
  }
  void Stop() override {}
  void Hold() { holding_ = true; }
  // Prints what was held, in the order it came.
  void Release() {
    holding_ = false;
    for (const std::string& line : held_) printf("%s\n", line.c_str());
    held_.clear();
    fflush(stdout);
  }

 private:
  const char* channel_;
  bool holding_ = false;
  std::vector<std::string> held_;
};

const std::map<std::string, DAXNAVDIRECTION> kDirections = {
    {"first", DAXNAV_FIRST}, {"previous", DAXNAV_PREVIOUS}, {"current", DAXNAV_CURRENT},
    {"next", DAXNAV_NEXT},   {"last", DAXNAV_LAST}};
const std::map<std::string, DAXUNIT> kUnits = {{"block", DAXUNIT_BLOCK}, {"heading", DAXUNIT_HEADING},
                                               {"item", DAXUNIT_ITEM},   {"link", DAXUNIT_LINK},
                                               {"table", DAXUNIT_TABLE}, {"form", DAXUNIT_FORMCONTROL}};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--then")) {
    fprintf(stderr, "usage: read-page <page> [--then \"<command>; ...\"]\n");
    return 2;
  }
  setenv("ZELORA_PROGRAM_DIR", ZELORA_READ_PAGE_PROGRAM_DIR, 0);
  std::string address = argv[1];
  if (address.find("://") == std::string::npos) {
    char real[4096];
    if (!realpath(address.c_str(), real)) {
      fprintf(stderr, "read-page: no such page %s\n", argv[1]);
      return 2;
    }
    address = std::string("file://") + real;
  }
  if (FAILED(CoInitialize(nullptr))) return 1;
  int result = 0;
  {
    zelora::com::ComPtr<IWebBrowser2> control;
    if (FAILED(zelora::html::CreateWebBrowser(nullptr, control.Out()))) {
      fprintf(stderr, "read-page: no browser control\n");
      return 1;
    }
    // The component as the browser makes it: by its ProgID, from the library registered in the station.
    CLSID clsid{};
    zelora::com::ComPtr<IDaxBrowser> dax;
    if (FAILED(CLSIDFromProgID(u"ORVDAX.CoDaxBrowser", &clsid)) || FAILED(zelora::com::Create(clsid, &dax)) ||
        FAILED(dax->put_WebBrowser(control.Get()))) {
      fprintf(stderr, "read-page: no component (is OrvDax.so registered in this station?)\n");
      return 1;
    }

    CSettings settings;
    // The sounds (the cues of headings and links, the wait cue) are looked for in the program folder, which for the
    // browser is the folder it runs from; this program runs from elsewhere.
    settings.SetString(StringSetting::kProgramFolder, std::string(getenv("ZELORA_PROGRAM_DIR")) + "/");
    zelora::reader_tools::QuietFrame frame;
    zelora::reader_tools::QuietGraphicsView view;
    zelora::reader_tools::QuietTextView textView;
    textView.reading = true;  // read on as the read-all commands do
    textView.settings = &settings;
    textView.browser = dax.Get();
    CLineCursor cursor;
    CAnnouncer announcer;
    CSpeechManager speech(&settings, &cursor);
    if (!speech.InstanceId()) {
      fprintf(stderr, "read-page: no speech output (is the runtime installed in this station?)\n");
      return 1;
    }
    PositionPrinter positions;
    SayPrinter spoken("speak"), status("status"), shown("show");
    cursor.SetTextView(&textView);
    cursor.AddObserver(&speech);
    cursor.AddObserver(&positions);
    announcer.AddSpeakOutput(&speech);
    announcer.AddSpeakOutput(&spoken);
    announcer.AddStatusOutput(&speech);
    announcer.AddStatusOutput(&status);
    announcer.AddShowOutput(&speech);
    announcer.AddShowOutput(&shown);
    CPageReader reader(&frame, &view, &textView, &announcer, &settings, &cursor, dax.Get());
    reader.SetSpeechManager(&speech);

    zelora::com::ComVariant url(std::u16string(address.begin(), address.end()));
    if (FAILED(control->Navigate2(&url, nullptr, nullptr, nullptr, nullptr)) ||
        !zelora::html::WaitForBrowser(control.Get(), 30000) || !view.newDocuments) {
      fprintf(stderr, "read-page: the page did not load\n");
      return 1;
    }

    // Runs the component and hears the marks until reading has ended and the last mark is back.
    auto settle = [&](bool playing) {
      const auto deadline = Clock::now() + std::chrono::minutes(5);
      auto lastHeard = Clock::now();
      while (Clock::now() < deadline) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
          if (msg.message == speech.MarkerMessage()) lastHeard = Clock::now();
          DispatchMessageA(&msg);
        }
        zelora::html::PumpBrowser(control.Get(), 0);
        if (view.timerSet && Clock::now() >= view.due) {
          view.timerSet = false;
          reader.Run();
        }
        VARIANT_BOOL busy = VARIANT_FALSE;
        dax->IsWorkInProgress(&busy);
        const bool reading = playing && (reader.GetFlags() & CPageReader::kPlaying);
        if (!reading && !busy && !view.timerSet && !speech.IsSpeaking() &&
            Clock::now() - lastHeard > std::chrono::milliseconds(500))
          return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    };
    for (SayPrinter* printer : {&spoken, &status, &shown}) printer->Hold();
    reader.PlayFrom(PLAY_FROM_CURSOR, /*noSync=*/false);
    settle(true);
    for (SayPrinter* printer : {&spoken, &status, &shown}) printer->Release();
    textView.reading = false;

    if (argc == 4) {
      std::stringstream commands(argv[3]);
      std::string command;
      while (std::getline(commands, command, ';')) {
        std::stringstream words(command);
        std::string verb, direction, unit;
        words >> verb >> direction >> unit;
        if (verb.empty()) continue;
        if (verb == "jump" && kDirections.count(direction) && kUnits.count(unit)) {
          reader.Jump(kDirections.at(direction), kUnits.at(unit));
        } else if (verb == "whereami") {
          reader.SpeakWhereAmI();
        } else if (verb == "summary") {
          reader.SpeakPageSummary();
        } else {
          fprintf(stderr, "read-page: unknown command \"%s\"\n", command.c_str());
          result = 2;
          break;
        }
        settle(false);
      }
    }
    // The outputs made after the cursor go before it: it lets go of them first.
    cursor.RemoveObserver(&positions);
    cursor.RemoveObserver(&speech);
  }
  CoUninitialize();
  return result;
}
