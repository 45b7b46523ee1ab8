// A plug-in synthesis engine for the tests: it speaks each phone of the SPR it gets as a tone of the phone's
// duration (silence for pauses) and reports each word's index value when the word's audio has been handed
// over. It accepts only datasets whose folder is named "tone", and appends every SPR text it gets to the file
// that TONE_PLUGIN_LOG names.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SprScanner.h"
#include "tts/plugin.h"

namespace {

struct Tone : TsiPlugin {
  int refs = 1;
  bool active = false;
  TsiPluginAudioFn audio = nullptr;
  uint32_t audioUser = 0;
  TsiPluginIndexFn word = nullptr, character = nullptr;
  uint32_t wordUser = 0, charUser = 0;
};

Tone* T(TsiPlugin* p) { return static_cast<Tone*>(p); }

int Command(TsiPlugin* self, const char* text) {
  Tone* t = T(self);
  if (!t->active || !text || text[0] == '*') return 1;
  if (const char* log = getenv("TONE_PLUGIN_LOG")) {
    if (FILE* f = fopen(log, "a")) {
      fprintf(f, "%s\n", text);
      fclose(f);
    }
  }
  zelora::engine::druSprPhrase phrase;
  if (zelora::engine::SprScanner::Scan(text, strlen(text) + 1, &phrase) != 0) return 1;
  long ms = 0, sent = 0;
  std::vector<int32_t> block;
  int n = 0;
  for (const auto& w : phrase.words) {
    for (const auto& y : w.syllables) {
      for (const auto& ph : y.phones) {
        ms += ph.p + ph.b + ph.t;
        const long until = std::lround(ms * 22.05);
        block.clear();
        const double hz = w.label == "SIL" ? 0 : 180 + 20 * (n++ % 5);
        for (long i = sent; i < until; ++i) block.push_back(static_cast<int32_t>(8000 * std::sin(2 * M_PI * hz * i / 22050)));
        sent = until;
        if (t->audio && !block.empty()) t->audio(static_cast<int>(block.size()), block.data(), t->audioUser);
      }
    }
    if (w.length > 0) {
      if (w.endKind == 1 && t->character) t->character(w.length, t->charUser);
      if (w.endKind == 0 && t->word) t->word(w.length, t->wordUser);
    }
  }
  return 0;
}

const TsiPluginOps kOps = {
    [](TsiPlugin*, int id, int* out) {
      if (out) *out = 0;
      return id == TSI_PLUGIN_QUERY_ID ? 1 : 0;
    },
    [](TsiPlugin* s) { return ++T(s)->refs; },
    [](TsiPlugin* s) {
      int r = --T(s)->refs;
      if (r == 0) delete T(s);
      return r;
    },
    [](TsiPlugin* s, TsiPluginAudioFn f, uint32_t u) { T(s)->audio = f, T(s)->audioUser = u; },
    [](TsiPlugin* s, TsiPluginIndexFn f, uint32_t u) { T(s)->character = f, T(s)->charUser = u; },
    [](TsiPlugin* s, TsiPluginIndexFn f, uint32_t u) { T(s)->word = f, T(s)->wordUser = u; },
    [](TsiPlugin*, TsiPluginPhonemeFn, uint32_t) {},
    [](TsiPlugin*, TsiPluginUserIndexFn, uint32_t) {},
    [](TsiPlugin* s, const char* dataset, int, const void*, int) {
      const char* slash = dataset ? strrchr(dataset, '/') : nullptr;
      T(s)->active = slash && strcmp(slash, "/tone") == 0;
      return T(s)->active ? 0 : 1;
    },
    &Command,
    [](TsiPlugin*, int, double) { return 0; },
    [](TsiPlugin*, int) { return 0.0; },
    [](TsiPlugin*, const void*, int*, int*) { return 0; },
    [](TsiPlugin*, TsiPluginEndFn, uint32_t) {},
    [](TsiPlugin*, int, const char*) { return 0; },
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int getObject(int id, TsiPlugin** out) {
  if (!out || (id != TSI_PLUGIN_INTERFACE && id != TSI_PLUGIN_INTERFACE_ALT)) return 0;
  auto* t = new Tone();
  t->ops = &kOps;
  *out = t;
  return 1;
}
