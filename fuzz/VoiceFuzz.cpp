// Voice files and phrase records against any bytes: the first byte picks the reader (a configuration text,
// a one-file image header, an SPR text, a whole instance loading a one-file image from memory, an occurrence
// file, a stem list, a phonegraph file, a speech file, a compressed waveform, a vector list, join statistics,
// a usage-statistics file, or the voice builder's diphone collection); the rest is the input. Nothing may
// crash, leak or hang.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "DiphoneGroup.h"
#include "GlobalMem.h"
#include "Param.h"
#include "SprScanner.h"
#include "VandrelInst.h"
#include "VandrelWrap.h"
#include "tts/utility.h"

using namespace zelora::engine;

namespace {

// The input as a file (one per process, rewritten each run).
const std::string& AsFile(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    char name[] = "/tmp/voicefuzz-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  FILE* f = fopen(path.c_str(), "wb");
  if (f) {
    if (size) fwrite(data, 1, size, f);
    fclose(f);
  }
  return path;
}

// An instance with a voice database of 5 leaves and 2 stems at 22050 Hz.
void Prepare(CVandrelInst& inst) {
  inst.sampleRate = 22050;
  inst.voiceArena.open(inst);
  inst.occInfo.init(inst.voiceArena, 2, "fuzz/occurrence_info");
  inst.init_leaf_array(5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  zelora::tts::Log::SetLevel(0);
  const uint8_t kind = data[0] % 13;
  ++data, --size;
  switch (kind) {
    case 0: {
      Param p;
      p.init(reinterpret_cast<const char*>(data), size);
      for (const char* stanza : {"SYNTH", "OFFSET", static_cast<const char*>(nullptr)}) {
        if (!p.selectStanza(stanza)) continue;
        for (const char* key : {"language", "sample_rate", "f0_range", "x", ""}) p.getItem(key);
      }
      p.appendText("  added = 1");
      break;
    }
    case 1: {
      OfflHeader h;
      ParseOfflImage(data, size, &h);
      break;
    }
    case 2: {
      std::string text(reinterpret_cast<const char*>(data), size);
      druSprPhrase phrase;
      SprScanner::Scan(text.c_str(), text.size() + 1, &phrase);
      break;
    }
    case 4: {
      CVandrelInst inst;
      Prepare(inst);
      if (inst.load_occ_file(1, AsFile(data, size), 0) == 0 && inst.set_base_leaf_occs() == 0) inst.compute_leaf_stats();
      break;
    }
    case 5: {
      CVandrelInst inst;
      inst.load_stems(AsFile(data, size));
      break;
    }
    case 6: {
      CVandrelInst inst;
      inst.load_phonegraphs(AsFile(data, size), 6, {"-1", "|", "D$", "X", "a"});
      break;
    }
    case 7:
    case 8: {
      CVandrelInst inst;
      if (kind == 7) {
        inst.read_speech_file(AsFile(data, size), 1);
      } else {
        inst.read_Cwaveform(AsFile(data, size), 1);
      }
      break;
    }
    case 9:
    case 10: {
      CVandrelInst inst;
      const std::string& file = AsFile(data, size);
      inst.largestVector = 3;
      inst.load_vector_list(file, kind == 10);
      inst.setDatasetText("SYNTH\n  join_matrix = " + file + "\n  join_means = " + file + "\n  join_stdevs = " + file + "\n");
      inst.phonegraph.numPhones = 2;
      inst.joinInternals = 1;
      inst.vectors.dimension = 2;
      inst.load_join_stats();
      break;
    }
    case 11: {
      CVandrelInst inst;
      Prepare(inst);
      inst.sort_base_leaf_occs(AsFile(data, size));
      break;
    }
    case 12: {
      zelora::engine::voicebuild::CDiphoneGroup group;
      if (!group.openBytes(std::string(reinterpret_cast<const char*>(data), size))) break;
      for (size_t i = 0; i < group.index().size() && i < 4; ++i) {
        zelora::engine::voicebuild::Diphone d;
        if (group.read(group.index()[i], &d) && d.residual.size() < 100000) zelora::engine::voicebuild::Resynthesise(d);
      }
      break;
    }
    default: {
      // An image as the runtime hands it over: its total is its size.
      if (size < 4) break;
      std::vector<uint8_t> image(data, data + size);
      const uint32_t total = static_cast<uint32_t>(size);
      memcpy(image.data(), &total, 4);
      VandrelWrap wrap;
      int language = 0, rate = 0;
      wrap.setDatasetLanguage(image.data(), &language, &rate);
      CVandrelInst inst;
      inst.tts_init(nullptr, image.data());
      break;
    }
  }
  return 0;
}
