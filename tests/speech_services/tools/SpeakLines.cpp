// speak-lines <file>: speaks a file of lines through the speech output manager, the real Vekpch and the
// runtime, and prints every call it makes of Vekpch (and every sound cue) as it sends it.
//
// Each line of the file: <kind> <LANGID in hex> <class> <text>, where kind is 1 (page text), 2 or 3
// (status) or 5 (spoken message) and class, for page text, one of text, link, visited, heading, list, meta,
// search. Empty lines and lines beginning with '#' are skipped. With ZELORA_AUDIO_FILE set the speech goes to
// that WAV file.
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/FakePackets.h"
#include "speech_services/lines/LineList.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechManager.h"
#include "win/text.h"

namespace {

template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

class PrintingCues : public ICuePlayer {
 public:
  bool Open(const std::string& path) override {
    printf("cue open %s\n", path.c_str());
    return true;
  }
  void Play() override { printf("cue play\n"); }
  void Close() override { printf("cue close\n"); }
};

}  // namespace

// The exports of Vekpch as this program sees them: printed, then passed on to the library.
extern "C" {
int vekInit(int* id) { return Next<int (*)(int*)>("vekInit")(id); }
int vekClose(int id) { return Next<int (*)(int)>("vekClose")(id); }
int vekSendText(int id, const char* text) {
  printf("text  %s\n", text);
  return Next<int (*)(int, const char*)>("vekSendText")(id, text);
}
int vekSendIndex(int id, int mark) {
  printf("mark  kind %d item %d\n", mark >> 16, mark & 0xFFFF);
  return Next<int (*)(int, int)>("vekSendIndex")(id, mark);
}
int vekTalk(int id) {
  printf("talk\n");
  return Next<int (*)(int)>("vekTalk")(id);
}
int vekStop(int id) { return Next<int (*)(int)>("vekStop")(id); }
int vekSpeaking(int id) { return Next<int (*)(int)>("vekSpeaking")(id); }
int vekSetVoice(int id, int level, unsigned value) {
  return Next<int (*)(int, int, unsigned)>("vekSetVoice")(id, level, value);
}
int vekSetParameter(int id, int which, int value) {
  printf("param %d = %d\n", which, value);
  return Next<int (*)(int, int, int)>("vekSetParameter")(id, which, value);
}
int vekGetVoiceLevel(int id, int level, unsigned* value) {
  return Next<int (*)(int, int, unsigned*)>("vekGetVoiceLevel")(id, level, value);
}
int vekGetName(char* buffer, int length) { return Next<int (*)(char*, int)>("vekGetName")(buffer, length); }
int vekGetCommandChars(char* buffer, int length) {
  return Next<int (*)(char*, int)>("vekGetCommandChars")(buffer, length);
}
int vekSetIndexListener(int id, IMarkerListener* listener) {
  return Next<int (*)(int, IMarkerListener*)>("vekSetIndexListener")(id, listener);
}
}  // extern "C"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: speak-lines <file of lines: kind LANGID class text>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    fprintf(stderr, "speak-lines: cannot read %s\n", argv[1]);
    return 2;
  }
  using zelora::test::Attributes;
  using zelora::test::Node;
  using zelora::test::Packet;
  CLineList lines;
  std::vector<zelora::com::ComPtr<Attributes>> keep;
  std::string row;
  while (std::getline(in, row)) {
    if (row.empty() || row[0] == '#') continue;
    std::istringstream fields(row);
    int kind = 0;
    std::string language, cls;
    fields >> kind >> language >> cls;
    std::string text;
    std::getline(fields, text);
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    int langId = static_cast<int>(strtol(language.c_str(), nullptr, 16));
    if (kind != LINE_PAGE) {
      lines.Add(new CLineRecord(kind, zelora::win::Utf8ToAnsi(text), langId));
      continue;
    }
    auto a = zelora::com::Make<Attributes>();
    a->link = cls == "link";
    a->visited = cls == "visited";
    a->header = cls == "heading";
    a->listItem = cls == "list";
    a->meta = cls == "meta";
    a->search = cls == "search";
    keep.push_back(a);
    auto packet = zelora::com::Make<Packet>(zelora::win::Utf8ToWide(text), langId, a.Get(),
                                            zelora::com::Make<Node>().Get());
    packet->renderStart_ = packet->renderEnd_ = 0;
    lines.Add(new CPacketLine(packet.Get(), langId));
  }

  CSettings settings;
  settings.SetInt(IntSetting::kCurrentLanguage, 0);  // follow each line's language
  SpeechManagerServices services;
  services.cues = std::make_unique<PrintingCues>();
  CSpeechManager manager(&settings, nullptr, std::move(services));
  if (!manager.InstanceId()) {
    fprintf(stderr, "speak-lines: no speech output (is the runtime installed in this station?)\n");
    return 1;
  }
  fflush(stdout);
  manager.Speak(&lines);
  // Hear the marks until the talk has ended and the last mark has come back (the library delivers one mark
  // per poll, so marks may still arrive after the talk).
  auto now = [] { return std::chrono::steady_clock::now(); };
  auto deadline = now() + std::chrono::minutes(5);
  auto lastHeard = now();
  bool started = false, ended = false;
  while (now() < deadline) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == manager.MarkerMessage()) {
        printf("heard kind %d item %d\n", static_cast<int>(msg.lParam >> 16), static_cast<int>(msg.lParam & 0xFFFF));
        lastHeard = now();
        if ((msg.lParam >> 16) == 11) ended = true;
      }
      DispatchMessageA(&msg);
    }
    bool speaking = manager.IsSpeaking() != 0;
    if (speaking) started = true;
    if ((ended || started) && !speaking && now() - lastHeard > std::chrono::milliseconds(500)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  fflush(stdout);
  return 0;
}
