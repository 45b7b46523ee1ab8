// tsisay: speaks its arguments through the runtime with an index mark after each word, and prints who spoke
// ("plug-in <module> <voice>" or "espeak-ng <version>") and, for every mark reached, "mark <k> frame <n>"
// (k counts the words from 1; n is the audio frame the mark was reached at). The audio goes where the
// runtime sends it (ZELORA_AUDIO_FILE records a WAV file). Exit code 0 when everything was spoken.
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "tts/Engine.h"
#include "tts/PluginHost.h"

namespace {

struct Marks {
  std::mutex mu;
  std::vector<std::string> lines;
  zelora::tts::Engine* engine = nullptr;
};

int OnMark(TsiEngine, int message, int32_t value, void* data) {
  auto* marks = static_cast<Marks*>(data);
  if (message != TSI_MSG_INDEX) return 1;
  std::lock_guard<std::mutex> lock(marks->mu);
  marks->lines.push_back("mark " + std::to_string(value) + " frame " +
                         std::to_string(marks->engine->ReportedMarkPosition()));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: tsisay <words...>\n");
    return 2;
  }
  auto engine = zelora::tts::Engine::Create();
  if (!engine) {
    fprintf(stderr, "tsisay: the runtime cannot start\n");
    return 1;
  }
  Marks marks;
  marks.engine = engine.get();
  engine->RegisterCallback(&OnMark, &marks);
  const auto language = static_cast<uint32_t>(engine->GetParam(TSI_PARAM_LANGUAGE));
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (i + 1 < argc) word.push_back(' ');
    engine->AddText(word.c_str());
    engine->InsertIndex(i);
  }
  engine->Synthesize();
  bool done = engine->Synchronize(-1);
  engine->Shutdown();
  // Who spoke is asked once the words are said: the plug-in voices start while the first words are analysed.
  printf("%s\n", zelora::tts::SynthesizerName(language).c_str());
  for (const std::string& line : marks.lines) printf("%s\n", line.c_str());
  return done && engine->ErrorStatus() == 0 ? 0 : 1;
}
