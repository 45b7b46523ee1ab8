// Voice files and phrase records against any bytes: the first byte picks the reader (a configuration text,
// a one-file image header, an SPR text, or a whole instance loading a one-file image from memory); the rest
// is the input. Nothing may crash, leak or hang.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "GlobalMem.h"
#include "Param.h"
#include "SprScanner.h"
#include "VandrelInst.h"
#include "VandrelWrap.h"
#include "tts/utility.h"

using namespace zelora::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  zelora::tts::Log::SetLevel(0);
  const uint8_t kind = data[0] % 4;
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
