#include "LayerFile.h"

#include <cstdio>
#include <string>

#include "win/files.h"

namespace zelora::media {

LayerFileResult ReadLayerFile(std::u16string_view path, size_t maxBytes, std::vector<uint8_t>* out) {
  const std::u16string name(path);
  FILE* f = name.empty() ? nullptr : zelora::win::OpenFile(name.c_str(), u"rb");
  if (!f) return LayerFileResult::kMissing;
  std::vector<uint8_t> data;
  uint8_t chunk[16384];
  LayerFileResult result = LayerFileResult::kOk;
  while (size_t n = fread(chunk, 1, sizeof chunk, f)) {
    if (data.size() + n > maxBytes) {
      result = LayerFileResult::kTooBig;
      break;
    }
    data.insert(data.end(), chunk, chunk + n);
  }
  if (result == LayerFileResult::kOk && ferror(f)) result = LayerFileResult::kMissing;
  fclose(f);
  if (result == LayerFileResult::kOk) *out = std::move(data);
  return result;
}

}  // namespace zelora::media
